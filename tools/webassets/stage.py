#!/usr/bin/env python3
"""The browser's copy of the game's assets: every file as it is, except that the clips are mono at
22.05 kHz in Ogg Vorbis (a tenth of the WAVE files' download) and the font is cut down to the
characters the game can show.

stage.py [--oggenc PATH] [--apart NAME=FILE]... ASSETS OUT FONT TEXT_DIR...
  --oggenc  the Vorbis encoder (Debian's vorbis-tools; "oggenc" from PATH by default)
  --apart   the clip NAME (as "Music/Marked") goes to FILE instead of OUT: the page fetches it later
  ASSETS    the built assets (text table, clips, music)
  OUT       the folder to fill; its Fonts/ui.ttf is the subset font
  FONT      a CJK font file (.ttf, or .ttc whose first face is used)
  TEXT_DIR  folders whose .txt, .cpp and .h files hold the texts the game shows
"""
import audioop
import os
import shutil
import subprocess
import sys
import tempfile
import wave

from fontTools import subset
from fontTools.ttLib import TTFont

RATE = 22050
# Vorbis quality (-1..10): the music a little lower than the short clicks, where artefacts would show.
QUALITY = {"Music": "2"}
DEFAULT_QUALITY = "3"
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


def encode_ogg(oggenc, src, dst, quality):
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "clip.wav")
        squeeze_wav(src, wav)
        try:
            subprocess.run([oggenc, "--quiet", "-q", quality, "-o", dst + ".part", wav], check=True)
        except FileNotFoundError:
            sys.exit("stage.py: oggenc is missing (Debian's vorbis-tools; scripts/setup web installs it)")
        except subprocess.CalledProcessError as e:
            sys.exit("stage.py: oggenc failed on " + src + " (exit " + str(e.returncode) + ")")
    os.replace(dst + ".part", dst)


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
    args = argv[1:]
    apart = {}
    oggenc = "oggenc"
    while args and args[0] in ("--apart", "--oggenc"):
        if len(args) < 2 or (args[0] == "--apart" and "=" not in args[1]):
            sys.exit(__doc__)
        if args[0] == "--oggenc":
            oggenc = args[1]
        else:
            name, dest = args[1].split("=", 1)
            apart[name] = dest
        args = args[2:]
    if len(args) < 3:
        sys.exit(__doc__)
    assets, out, font = args[:3]
    texts = args[3:]
    if os.path.isdir(out):
        shutil.rmtree(out)
    for root, _, files in os.walk(assets):
        rel = os.path.relpath(root, assets)
        os.makedirs(os.path.join(out, rel), exist_ok=True)
        for name in files:
            src, dst = os.path.join(root, name), os.path.join(out, rel, name)
            if name.endswith(".wav"):
                clip = os.path.normpath(os.path.join(rel, name[:-4]))
                dst = apart.pop(clip, dst[:-4] + ".ogg")
                encode_ogg(oggenc, src, dst, QUALITY.get(clip.split(os.sep)[0], DEFAULT_QUALITY))
            else:
                shutil.copyfile(src, dst)
    if apart:
        sys.exit("stage.py: no clip " + ", ".join(sorted(apart)) + " under " + assets)
    os.makedirs(os.path.join(out, "Fonts"), exist_ok=True)
    subset_font(font, os.path.join(out, "Fonts", "ui.ttf"), shown_characters([assets] + texts))


if __name__ == "__main__":
    import warnings

    warnings.simplefilter("ignore", DeprecationWarning)
    main(sys.argv)
