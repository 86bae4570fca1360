#!/usr/bin/env python3
"""The browser's copy of the game's assets: every file as it is, except that the clips are mono at
22.05 kHz (a quarter of the download) and the font is cut down to the characters the game can show.

stage.py ASSETS OUT FONT TEXT_DIR...
  ASSETS    the built assets (text table, clips, music)
  OUT       the folder to fill; its Fonts/ui.ttf is the subset font
  FONT      a CJK font file (.ttf, or .ttc whose first face is used)
  TEXT_DIR  folders whose .txt, .cpp and .h files hold the texts the game shows
"""
import audioop
import os
import shutil
import sys
import wave

from fontTools import subset
from fontTools.ttLib import TTFont

RATE = 22050
TEXT_SUFFIXES = (".txt", ".cpp", ".h")


def squeeze_wav(src, dst):
    with wave.open(src, "rb") as w:
        channels, width, rate = w.getnchannels(), w.getsampwidth(), w.getframerate()
        frames = w.readframes(w.getnframes())
    if channels == 2:
        frames = audioop.tomono(frames, width, 0.5, 0.5)
    if rate > RATE:
        frames, _ = audioop.ratecv(frames, width, 1, rate, RATE, None)
        rate = RATE
    with wave.open(dst, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(width)
        w.setframerate(rate)
        w.writeframes(frames)


def shown_characters(dirs):
    chars = {chr(c) for c in range(0x20, 0x7F)}
    chars |= set("，。！？、：；“”‘’（）《》「」…—·×÷→←↑↓●○■□")
    for d in dirs:
        for root, _, files in os.walk(d):
            for name in files:
                if name.endswith(TEXT_SUFFIXES):
                    with open(os.path.join(root, name), encoding="utf-8", errors="ignore") as f:
                        chars |= {c for c in f.read() if ord(c) >= 0x80}
    return chars


def subset_font(src, dst, chars):
    font = TTFont(src, fontNumber=0, lazy=False)
    options = subset.Options()
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.notdef_outline = True
    options.hinting = False
    sub = subset.Subsetter(options)
    sub.populate(unicodes=[ord(c) for c in chars])
    sub.subset(font)
    font.save(dst)


def main(argv):
    if len(argv) < 4:
        sys.exit(__doc__)
    assets, out, font = argv[1:4]
    texts = argv[4:]
    if os.path.isdir(out):
        shutil.rmtree(out)
    for root, _, files in os.walk(assets):
        rel = os.path.relpath(root, assets)
        os.makedirs(os.path.join(out, rel), exist_ok=True)
        for name in files:
            src, dst = os.path.join(root, name), os.path.join(out, rel, name)
            if name.endswith(".wav"):
                squeeze_wav(src, dst)
            else:
                shutil.copyfile(src, dst)
    os.makedirs(os.path.join(out, "Fonts"), exist_ok=True)
    subset_font(font, os.path.join(out, "Fonts", "ui.ttf"), shown_characters([assets] + texts))


if __name__ == "__main__":
    import warnings

    warnings.simplefilter("ignore", DeprecationWarning)
    main(sys.argv)
