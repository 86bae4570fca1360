// The browser platform. Sections: the page (log, save sync, audio, frame callback) - start-up -
// connecting an engine - input - frame time - drawing and screenshots.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <string_view>
#include <vector>

#include "eng/application.h"
#include "eng/audio/audio_system.h"
#include "eng/backend/gl/frame_presenter.h"
#include "eng/backend/web.h"
#include "eng/engine.h"
#include "eng/log.h"
#include "eng/resources.h"
#include "stb_fonts.h"
#include "web_a11y.h"

// ---- the page
// The page's own script: clang-format would split its operators (=>, ===) and break it.
// clang-format off

// Each log line into the console and window.rbLog, where a test reads it.
EM_JS(void, rb_page_log, (const char* line, int level), {
    const text = UTF8ToString(line);
    (window.rbLog = window.rbLog || []).push(text);
    (window.rbLogTimes = window.rbLogTimes || []).push(performance.now());
    (level == 0 ? console.log : level == 1 ? console.warn : console.error)(text);
});

// The browser's storage (shell/storage.js) keeps each of the program's files after it is written.
EM_JS(void, rb_page_store_write, (const char* name), { Module.rbStore.write(UTF8ToString(name)); });
EM_JS(void, rb_page_store_keep, (const char* name), { Module.rbStore.keep(UTF8ToString(name)); });
// The storage's lines waited for the program's log; from here on they go straight into it.
EM_JS(void, rb_page_store_log_ready, (), { Module.rbStore.logReady(); });

// Sound: an audio worklet plays what the mixer makes; the mixer runs on the page's thread, so the
// worklet asks for samples ahead and plays them from a short queue. A browser without worklets gets a
// script processor node instead. A looping clip held whole (the music) plays on the page's own graph
// instead, a buffer source through a gain, on an output of its own: while it sounds alone neither the
// mixer nor the worklet runs and the mixer's output rests. Browsers keep audio suspended until the
// player first touches, clicks or types; the first of those resumes it. Each output rests (suspended)
// while it has nothing to play and while the page is hidden.
EM_JS(int, rb_page_audio_open, (int frames), {
    const Ctx = window.AudioContext || window.webkitAudioContext;
    if (!Ctx) return 0;
    try {
        const ctx = new Ctx();
        const a = (Module.rbAudio = ctx);
        // The looping clips' output, made when the first one plays. Nothing on it answers a touch, so it
        // asks for a long latency: the browser's audio thread wakes for a tenth of a second of it at a
        // time, where the mixer's wakes every few milliseconds.
        let music = null;
        const musicOut = () => music || (music = a.rbMusic = new Ctx({latencyHint: 0.1}));
        a.rbMixed = 0;      // frames the mixer made, for a test
        a.rbHidden = false;
        a.rbWanted = false; // something sounds
        a.rbHere = true;    // something for the mixer to make (or silence counted until the output rests)
        let buf = 0, bufFrames = 0;
        // The mixer's next n frames in a view of the program's memory: the left channel, then the
        // right, so each is copied out whole.
        const mix = n => {
            if (n > bufFrames) {
                if (buf) Module._free(buf);
                buf = Module._malloc(n * 8);
                bufFrames = n;
            }
            Module._rb_audio_mix(buf, n, ctx.sampleRate);
            a.rbMixed += n;
            return HEAPF32.subarray(buf >> 2, (buf >> 2) + n * 2);
        };
        const scriptNode = () => {
            const node = ctx.createScriptProcessor(frames, 0, 2);
            node.onaudioprocess = e => {
                const out = e.outputBuffer, n = out.length, f = mix(n);
                out.getChannelData(0).set(f.subarray(0, n));
                out.getChannelData(1).set(f.subarray(n));
            };
            node.connect(ctx.destination);
            a.rbPath = 'script';
        };
        // The worklet keeps about three blocks queued and asks for what it lacks. A block holds its left
        // channel, then its right; the render quantum takes whole runs of each (no copy sample by sample
        // on the audio thread, which runs several hundred times a second). It starts with its first
        // blocks in hand, so a sound starting it is not held back by a round trip. Told to end, it plays
        // out what it holds, says so and returns false: the browser lets it go.
        const worklet = `class RbMixer extends AudioWorkletProcessor {
            constructor(options) {
                super();
                this.block = options.processorOptions.block;
                this.q = []; this.at = 0; this.queued = 0; this.asked = false; this.ending = false; this.ended = false;
                const first = options.processorOptions.first;
                if (first) { this.q.push(first); this.queued = first.length / 2; }
                this.port.onmessage = e => {
                    if (e.data === 'end' || e.data === 'go') { this.ending = e.data === 'end'; return; }
                    this.q.push(e.data); this.queued += e.data.length / 2; this.asked = false;
                };
            }
            process(inputs, outputs) {
                if (this.ended) return false;
                const l = outputs[0][0], r = outputs[0][1], n = l.length;
                let i = 0;
                while (i < n && this.q.length) {
                    const b = this.q[0], len = b.length / 2, k = Math.min(n - i, len - this.at);
                    l.set(b.subarray(this.at, this.at + k), i);
                    if (r) r.set(b.subarray(len + this.at, len + this.at + k), i);
                    i += k;
                    this.at += k;
                    if (this.at >= len) { this.q.shift(); this.at = 0; }
                }
                this.queued -= i;
                if (this.ending && !this.q.length && !this.asked) { this.ended = true; this.port.postMessage('done'); return false; }
                if (!this.ending && !this.asked && this.queued < 2 * this.block) { this.asked = true; this.port.postMessage(3 * this.block - this.queued); }
                return true;
            }
        }
        registerProcessor('rb-mixer', RbMixer);`;
        let node = null, ending = false, loaded = false;
        // The worklet runs while the mixer has something to make; the page's graph plays the rest.
        a.rbMixHere = here => {
            a.rbHere = here;
            if (!loaded) return;
            if (here && node && ending) {
                ending = false;
                node.port.postMessage('go');
            } else if (here && !node) {
                // An output still resting makes nothing yet: the worklet asks once it runs.
                const first = ctx.state == 'running' ? new Float32Array(mix(3 * frames)) : null;
                const n = (node = new AudioWorkletNode(ctx, 'rb-mixer', {numberOfInputs: 0, outputChannelCount: [2],
                                                                         processorOptions: {block: frames, first}}));
                ending = false;
                n.port.onmessage = e => {
                    if (e.data === 'done') {
                        n.disconnect();
                        if (node !== n) return;
                        node = null;
                        if (a.rbHere) a.rbMixHere(true);  // asked back just as it ended
                        a.rbUpdate(false);
                        return;
                    }
                    const out = new Float32Array(mix(e.data | 0));
                    n.port.postMessage(out, [out.buffer]);
                };
                n.connect(ctx.destination);
            } else if (!here && node && !ending) {
                ending = true;
                node.port.postMessage('end');
            }
            a.rbUpdate(false);
        };
        if (ctx.audioWorklet && window.AudioWorkletNode) {
            const url = URL.createObjectURL(new Blob([worklet], {type: 'application/javascript'}));
            ctx.audioWorklet.addModule(url).then(() => {
                loaded = true;
                a.rbPath = 'worklet';
                a.rbMixHere(a.rbHere);
            }).catch(e => {
                console.warn('no audio worklet (' + e + '): a script processor plays the sound');
                scriptNode();
            }).finally(() => URL.revokeObjectURL(url));
        } else {
            scriptNode();
        }
        // The looping clips on the page's graph, by voice, and the clips' samples as buffers, by clip.
        a.rbLoops = new Map();
        const buffers = new Map();
        a.rbLoopPlay = (voice, clip, samples, n, channels, rate, at, level) => {
            let b = buffers.get(clip);
            if (!b) {
                b = musicOut().createBuffer(channels, n, rate);
                const s = HEAP16.subarray(samples >> 1, (samples >> 1) + n * channels);
                for (let c = 0; c < channels; ++c) {
                    const d = b.getChannelData(c);
                    for (let i = 0; i < n; ++i) d[i] = s[i * channels + c] / 32768;
                }
                buffers.set(clip, b);
            }
            a.rbLoopStop(voice);
            const out = musicOut(), src = out.createBufferSource(), gain = out.createGain();
            src.buffer = b;
            src.loop = true;
            gain.gain.value = level;
            src.connect(gain).connect(out.destination);
            src.start(0, at % b.duration);
            a.rbLoops.set(voice, {src, gain});
            a.rbUpdate(false);
        };
        a.rbLoopLevel = (voice, level) => { const l = a.rbLoops.get(voice); if (l) l.gain.gain.value = level; };
        a.rbLoopStop = voice => {
            const l = a.rbLoops.get(voice);
            if (!l) return;
            l.src.stop();
            l.gain.disconnect();
            a.rbLoops.delete(voice);
            a.rbUpdate(false);
        };
        a.rbClipGone = clip => buffers.delete(clip);
        // Each output runs while the page is shown and something sounds on it (or the player just
        // touched it: browsers let audio start only then); rests otherwise. The mixer's runs while it has
        // something to make, its worklet plays out what it holds, or the silence before resting is counted.
        const run = (c, on) => {
            if (on && c.state != 'running') c.resume().catch(() => {});
            if (!on && c.state == 'running') c.suspend().catch(() => {});
        };
        let touchRest = 0;
        a.rbUpdate = touched => {
            const shown = !a.rbHidden;
            const mixing = a.rbHere || node || a.rbPath == 'script';
            run(ctx, shown && ((a.rbWanted && mixing) || touched));
            if (music) run(music, shown && ((a.rbWanted && a.rbLoops.size > 0) || touched));
            // A touch that starts nothing lets the outputs rest again after the same half second.
            if (touched) {
                clearTimeout(touchRest);
                touchRest = setTimeout(() => a.rbUpdate(false), 500);
            }
        };
        // Both outputs rest at once (a test's look at a page before its first touch).
        a.rbRest = () => Promise.all([ctx.suspend(), music && music.suspend()]);
        const touched = () => a.rbUpdate(true);
        for (const ev of ['touchend', 'pointerup', 'mousedown', 'keydown'])
            window.addEventListener(ev, touched, {capture: true});
        return ctx.sampleRate | 0;
    } catch (e) {
        console.warn('no audio: ' + e);
        return 0;
    }
});
EM_JS(int, rb_page_audio_running, (), { return Module.rbAudio && Module.rbAudio.state == 'running' ? 1 : 0; });
// Whether anything sounds, and whether the page is hidden: the output runs or rests to match.
EM_JS(void, rb_page_audio_want, (int sounding, int hidden), {
    const a = Module.rbAudio;
    if (!a) return;
    a.rbWanted = !!sounding;
    a.rbHidden = !!hidden;
    a.rbUpdate(false);
});
EM_JS(void, rb_page_audio_mix_here, (int here), { if (Module.rbAudio) Module.rbAudio.rbMixHere(!!here); });
// The outputs' clocks together in seconds (each stands while its output rests); -1 without sound.
EM_JS(double, rb_page_audio_clock, (), {
    const a = Module.rbAudio;
    return a ? a.currentTime + (a.rbMusic ? a.rbMusic.currentTime : 0) : -1;
});
// A looping clip on the page's graph: its 16-bit samples (interleaved), from `at` seconds on; 1 when
// it plays.
EM_JS(int, rb_page_loop_play, (double voice, int clip, const short* samples, int frames, int channels, int rate,
                                double at, float level), {
    try {
        Module.rbAudio.rbLoopPlay(voice, clip, samples, frames, channels, rate, at, level);
        return 1;
    } catch (e) {
        console.warn('a looping clip goes to the mixer (' + e + ')');
        return 0;
    }
});
EM_JS(void, rb_page_loop_level, (double voice, float level), { Module.rbAudio.rbLoopLevel(voice, level); });
EM_JS(void, rb_page_loop_stop, (double voice), { if (Module.rbAudio) Module.rbAudio.rbLoopStop(voice); });
EM_JS(void, rb_page_clip_gone, (int clip), { if (Module.rbAudio) Module.rbAudio.rbClipGone(clip); });

// The page's events that wake a sleeping loop: the canvas's box changing size (a window resize, a
// rotation, the page's own layout) and the page hidden or shown.
EM_JS(void, rb_page_watch, (), {
    const wake = () => Module._rb_page_wake(1);
    const canvas = document.getElementById('canvas');
    if (window.ResizeObserver && canvas) new ResizeObserver(wake).observe(canvas);
    window.addEventListener('resize', wake);
    document.addEventListener('fullscreenchange', wake);
    document.addEventListener('visibilitychange', () => Module._rb_page_visible(document.hidden ? 0 : 1));
});
EM_JS(int, rb_page_hidden, (), { return document.hidden ? 1 : 0; });
// A wake-up after `ms`, replacing any earlier one; a negative time only cancels it.
EM_JS(void, rb_page_wake_after, (double ms), {
    if (Module.rbWakeTimer) clearTimeout(Module.rbWakeTimer);
    Module.rbWakeTimer = ms >= 0 ? setTimeout(() => { Module.rbWakeTimer = 0; Module._rb_page_wake(0); }, ms) : 0;
});

EM_JS(void, rb_page_exit, (int code), { window.rbExit = code; });

// The page's cards (shell/cards.js): the one that asks to turn an upright phone shows while this says
// so; the end cards once the game is over.
EM_JS(int, rb_page_upright, (), { return window.rbCards && window.rbCards.upright() ? 1 : 0; });
EM_JS(void, rb_page_end_card, (const char* kind), { if (window.rbCards) window.rbCards.end(UTF8ToString(kind)); });

// Full screen is the page's: browsers grant it shortly after a touch or click, as a settings press is.
EM_JS(void, rb_page_set_fullscreen, (int on), {
    const el = document.documentElement;
    if (on && !document.fullscreenElement && el.requestFullscreen) el.requestFullscreen().catch(() => {});
    if (!on && document.fullscreenElement) document.exitFullscreen().catch(() => {});
});
EM_JS(int, rb_page_fullscreen, (), { return document.fullscreenElement ? 1 : 0; });
EM_JS(int, rb_page_prefers_reduced_motion, (), {
    return window.matchMedia && window.matchMedia("(prefers-reduced-motion: reduce)").matches ? 1 : 0;
});

EM_JS(double, rb_page_now, (), { return performance.now(); });

// The browser's language into out (at most size bytes with the end); empty when it names none.
EM_JS(void, rb_page_language, (char* out, int size), {
    var tag = (typeof navigator === 'object' && navigator.language) || '';
    stringToUTF8(String(tag), out, size);
});

// Animation frames the browser called back for (an idle page asks for none).
EM_JS(void, rb_page_animation_frame, (), { window.rbAnimationFrames = (window.rbAnimationFrames || 0) + 1; });

// The time each frame spent, the last few hundred, for the page's frame-time figures.
EM_JS(void, rb_page_frame_ms, (double ms), {
    const a = (window.rbFrameMs = window.rbFrameMs || []);
    a.push(ms);
    if (a.length > 600) a.splice(0, a.length - 600);
});

// The document's language follows the game's, for the browser's reading and translation offers.
EM_JS(void, rb_page_set_language, (const char* tag), {
    document.documentElement.lang = UTF8ToString(tag);
    if (Module.rbA11y) Module.rbA11y.language(document.documentElement.lang);
});

// Asks the browser to keep the page's storage (the save) when its disk runs short; the answer comes
// back as 1 kept, 0 refused, -1 no way to ask.
EM_JS(void, rb_page_keep_storage, (), {
    const answer = a => Module.ccall('rb_storage_kept', null, ['number'], [a]);
    if (!navigator.storage || !navigator.storage.persist) return answer(-1);
    // Once granted it stays so: a browser that would ask the player is not made to ask again.
    const persisted = navigator.storage.persisted ? navigator.storage.persisted() : Promise.resolve(false);
    persisted.then(was => was || navigator.storage.persist()).then(kept => answer(kept ? 1 : 0), () => answer(0));
});
// clang-format on

namespace {

std::shared_ptr<eng::SoftwareMixer>& pageMixer() {
    static std::shared_ptr<eng::SoftwareMixer> m;
    return m;
}

std::function<bool()>& frameFn() {
    static std::function<bool()> f;
    return f;
}
std::function<void()>& doneFn() {
    static std::function<void()> f;
    return f;
}

// The files of the save directory the browser's storage keeps, each with its merge (or none).
std::map<std::string, eng::WebPlatform::FileMerge, std::less<>>& keptFiles() {
    static std::map<std::string, eng::WebPlatform::FileMerge, std::less<>> files;
    return files;
}
std::string& mergedBytes() {
    static std::string bytes;
    return bytes;
}

// The page's loop between frame callbacks: asleep (no callbacks asked for) while nothing is due,
// paused while the page is hidden.
struct PageLoop {
    bool sleeping = false;  // the callbacks stopped until a wake
    bool woke = false;      // woken since; the next callback takes the time slept
    bool wokeByEvent = false;
    double sleepStart = 0;  // ms on the page's clock
    bool hidden = false;
    double hiddenSince = 0;
    double lastFrame = -1;          // ms on the page's clock
    bool redraw = false;            // a page event asks for a frame drawn
    unsigned long long frames = 0;  // frames presented (drawn or not)
    bool soundWanted = false;
    int silentFrames = 0;    // mixed in a row with nothing sounding
    bool mixHere = true;     // the worklet runs: something to mix, or silence counted until the output rests
    double audioClock = -1;  // the output's clock at the last look, s
};
PageLoop& pageLoop() {
    static PageLoop l;
    return l;
}

void updateAudio(bool wanted) {
    PageLoop& l = pageLoop();
    l.soundWanted = wanted;
    rb_page_audio_want(wanted ? 1 : 0, l.hidden ? 1 : 0);
}

// ---- looping clips on the page's graph
// Each playing looping main clip held whole plays on the page's own graph; the mixer leaves it out and
// the worklet runs only while something else sounds, or while the silence before the output rests is
// counted.
struct GraphLoop {
    eng::ClipPtr clip;
    std::uint64_t starts = 0;
    float level = 0;
};
std::map<eng::SoftwareMixer::VoiceId, GraphLoop>& graphLoops() {
    static std::map<eng::SoftwareMixer::VoiceId, GraphLoop> loops;
    return loops;
}
// The clips the page holds as buffers, kept alive so their addresses name them.
std::map<const eng::AudioClip*, eng::ClipPtr>& graphClips() {
    static std::map<const eng::AudioClip*, eng::ClipPtr> clips;
    return clips;
}

bool onGraph(const eng::SoftwareMixer::MainClip& c) {
    return c.loop && c.clip && !c.clip->stream && c.clip->channels > 0 && c.clip->frames() > 0 &&
           c.clip->sampleRate >= 8000 && c.clip->sampleRate <= 96000;
}

void setMixHere(bool here) {
    PageLoop& l = pageLoop();
    if (l.mixHere == here) return;
    l.mixHere = here;
    if (here) l.silentFrames = 0;
    rb_page_audio_mix_here(here ? 1 : 0);
}

// After each frame: the graph's loops follow the mixer's voices (started, restarted, stopped, their
// levels), and the worklet runs only while the mixer has something to make.
void syncGraphLoops() {
    auto& m = pageMixer();
    if (!m) return;
    auto& held = graphLoops();
    const auto playing = m->playingMainClips();
    for (auto it = held.begin(); it != held.end();) {
        auto p =
            std::find_if(playing.begin(), playing.end(), [&](const auto& c) { return c.voice == it->first; });
        if (p != playing.end() && onGraph(*p) && p->clip == it->second.clip &&
            p->starts == it->second.starts) {
            if (p->level != it->second.level) rb_page_loop_level(double(it->first), p->level);
            it->second.level = p->level;
            ++it;
            continue;
        }
        rb_page_loop_stop(double(it->first));
        m->setPlayedElsewhere(it->first, false);
        it = held.erase(it);
    }
    for (const auto& c : playing) {
        if (!onGraph(c) || held.count(c.voice)) continue;
        const eng::AudioClip* clip = c.clip.get();
        const bool buffered = graphClips().count(clip) != 0;
        if (!rb_page_loop_play(double(c.voice), int(reinterpret_cast<std::uintptr_t>(clip)),
                               clip->samples.data(), int(clip->frames()), clip->channels, clip->sampleRate,
                               c.seconds, c.level))
            continue;
        if (!buffered) graphClips()[clip] = c.clip;
        m->setPlayedElsewhere(c.voice, true);
        held[c.voice] = {c.clip, c.starts, c.level};
    }
    // A clip no voice holds any more lets its buffer go.
    for (auto it = graphClips().begin(); it != graphClips().end();) {
        if (it->second.use_count() > 1) {
            ++it;
            continue;
        }
        rb_page_clip_gone(int(reinterpret_cast<std::uintptr_t>(it->first)));
        it = graphClips().erase(it);
    }
    setMixHere(m->audibleHere() || !m->audible());
}

// One frame of the program; false once it has ended.
bool runFrame() {
    double start = rb_page_now();
    bool more = frameFn() && frameFn()();
    rb_page_frame_ms(rb_page_now() - start);
    if (more) return true;
    emscripten_cancel_main_loop();
    frameFn() = nullptr;
    if (auto done = std::move(doneFn())) done();
    return false;
}

void onAnimationFrame() {
    rb_page_animation_frame();
    if (runFrame() && (pageLoop().sleeping || pageLoop().hidden)) emscripten_pause_main_loop();
}

void wake(bool byEvent) {
    PageLoop& l = pageLoop();
    if (byEvent) l.redraw = true;
    if (!l.sleeping) return;
    l.sleeping = false;
    l.woke = true;
    l.wokeByEvent = byEvent;
    rb_page_wake_after(-1);
    if (l.hidden || !frameFn()) return;
    // The timer's frame runs at once: it mostly finds nothing to draw and sleeps on, and asks the
    // browser for no animation frame. Input waits for one, to be drawn with the display.
    if (!byEvent) {
        const unsigned long long shown = l.frames;
        if (!runFrame()) return;
        // That frame only took the time slept, the due step still ahead: once more, to sleep on.
        if (!l.sleeping && l.frames == shown && !runFrame()) return;
        if (l.sleeping) return;
    }
    emscripten_resume_main_loop();
}

}  // namespace

extern "C" {

// The page woke the loop: 1 an event (input, a resize), 0 the timer it slept to.
EMSCRIPTEN_KEEPALIVE void rb_page_wake(int byEvent) {
    wake(byEvent != 0);
}

// Hidden, the game stands still and is silent: no frames, no timers, the sound output suspended.
// Shown again it goes on from where it stood; the time away is no game time.
EMSCRIPTEN_KEEPALIVE void rb_page_visible(int shown) {
    PageLoop& l = pageLoop();
    if (l.hidden == !shown) return;
    l.hidden = !shown;
    updateAudio(l.soundWanted);
    if (l.hidden) {
        l.hiddenSince = rb_page_now();
        eng::Log::info("The page is hidden: the game pauses.");
        return;
    }
    eng::Log::info("The page is shown: the game goes on.");
    l.redraw = true;
    // The time hidden is neither frame time nor time slept.
    const double away = rb_page_now() - l.hiddenSince;
    if (l.lastFrame >= 0) l.lastFrame += away;
    if (l.sleeping || l.woke) l.sleepStart += away;
    if (l.sleeping) {
        rb_page_wake_after(0);  // looks at the clock again before sleeping on
    } else if (frameFn()) {
        emscripten_resume_main_loop();
    }
}

// Game seconds so far (tests: a hidden page's game stands still).
EMSCRIPTEN_KEEPALIVE double rb_page_game_time() {
    return eng::Engine::exists() ? eng::Engine::current().time() : 0.0;
}

EMSCRIPTEN_KEEPALIVE void rb_save_sync_failed(const char* why) {
    wake(true);  // the line over the game shows at once
    eng::Log::warning(std::string("The save could not be kept in the browser's storage (") + why +
                      "); play goes on.");
}

// A line of the page's storage into the log: 0 information, 1 warning, 2 error.
EMSCRIPTEN_KEEPALIVE void rb_page_note(int level, const char* text) {
    wake(true);
    if (level >= 2)
        eng::Log::error(text);
    else if (level == 1)
        eng::Log::warning(text);
    else
        eng::Log::info(text);
}

// What to store when `name` is written over the stored copy: 0 the written bytes as they are, 1 the
// merged bytes (rb_page_merged_data/size), 2 the written bytes with the damaged stored copy kept aside.
EMSCRIPTEN_KEEPALIVE int rb_page_merge(const char* name, const char* stored, int storedSize,
                                       const char* written, int writtenSize) {
    auto it = keptFiles().find(std::string_view(name));
    if (it == keptFiles().end() || !it->second) return 0;
    auto out = it->second(std::string_view(stored, std::size_t(storedSize)),
                          std::string_view(written, std::size_t(writtenSize)));
    if (!out.bytes) return out.storedDamaged ? 2 : 0;
    mergedBytes() = std::move(*out.bytes);
    wake(true);  // another tab's progress taken in shows at once
    return 1;
}
EMSCRIPTEN_KEEPALIVE const char* rb_page_merged_data() {
    return mergedBytes().data();
}
EMSCRIPTEN_KEEPALIVE int rb_page_merged_size() {
    return int(mergedBytes().size());
}

EMSCRIPTEN_KEEPALIVE void rb_storage_kept(int answer) {
    eng::Log::info(
        answer > 0 ? "Persistent storage granted: the browser keeps the save."
        : answer == 0
            ? "Persistent storage refused: the browser may clear the save when its disk runs short."
            : "No persistent storage in this browser: it may clear the save when its disk runs short.");
}

// A resource the page fetches after the start is in the file system now, or will not come (then it is
// missing, as any other).
EMSCRIPTEN_KEEPALIVE void rb_page_asset_arrived(const char* path) {
    eng::Resources::arrived(path);
}

// The next `frames` of sound into out: the left channel's, then the right's (the page copies each
// channel whole).
EMSCRIPTEN_KEEPALIVE void rb_audio_mix(float* out, int frames, int rate) {
    std::memset(out, 0, std::size_t(frames) * 2 * sizeof(float));
    auto& m = pageMixer();
    if (!m || !rb_page_audio_running()) return;
    static std::vector<float> mixed;  // interleaved, as the mixer makes it
    if (mixed.size() < std::size_t(frames) * 2) mixed.resize(std::size_t(frames) * 2);
    m->mix(mixed.data(), frames, 2, rate);
    for (int i = 0; i < frames; ++i) {
        out[i] = mixed[std::size_t(2 * i)];
        out[frames + i] = mixed[std::size_t(2 * i + 1)];
    }
    // Half a second of nothing, the last sound's tail played out: the output rests until a sound starts.
    PageLoop& l = pageLoop();
    l.silentFrames = m->audible() ? 0 : l.silentFrames + frames;
    if (l.silentFrames >= rate / 2) {
        l.silentFrames = 0;
        updateAudio(false);
    }
}

}  // extern "C"

namespace eng {

using gl::FramePresenter;

struct WebPlatform::Impl {
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
    web::StbFonts fonts;  // before the frames, which draw with them
    std::unique_ptr<FramePresenter> frames;
    Vec2 size{1, 1};  // canvas pixels
    float ratio = 1;  // canvas pixels per CSS pixel
    bool audio = false;
    bool deviceClock = false;
    bool upright = false;  // the turn card shows: the game stands still and takes no input
    bool drewLast = true;
    bool contextLost = false;
    int logSink = -1;

    // Input gathered by the page's callbacks between frames.
    std::vector<PointerEvent> pointers;
    std::vector<std::pair<Key, bool>> keys;
    std::map<long, int> fingers;  // touch identifier -> pointer id (1, 2, ...)
    Vec2 mouse{0, 0};

    ~Impl() {
        if (logSink >= 0) Log::removeSink(logSink);
        Application::setDataWrittenHook(nullptr);
        Application::setFullscreenControl(nullptr, nullptr);
        Application::setStorageConsentHook(nullptr);
        Application::setLanguageHook(nullptr);
        web::a11yDetach();
        for (const auto& [voice, loop] : graphLoops()) rb_page_loop_stop(double(voice));
        graphLoops().clear();
        for (const auto& [clip, held] : graphClips())
            rb_page_clip_gone(int(reinterpret_cast<std::uintptr_t>(clip)));
        graphClips().clear();
        pageMixer().reset();
        if (context) {
            emscripten_webgl_make_context_current(context);
            frames.reset();
            emscripten_webgl_destroy_context(context);
        }
    }

    // The canvas follows its box on the page at the device's pixel ratio.
    void fitCanvas() {
        double cssW = 0, cssH = 0;
        emscripten_get_element_css_size("#canvas", &cssW, &cssH);
        ratio = float(std::max(emscripten_get_device_pixel_ratio(), 0.25));
        int w = std::max(1, int(std::lround(cssW * ratio))), h = std::max(1, int(std::lround(cssH * ratio)));
        if (w != int(size.x) || h != int(size.y)) emscripten_set_canvas_element_size("#canvas", w, h);
        size = {float(w), float(h)};
    }

    Vec2 toPixels(long cssX, long cssY) const { return Vec2(float(cssX), float(cssY)) * ratio; }

    int fingerId(long touch, bool create) {
        if (auto it = fingers.find(touch); it != fingers.end()) return it->second;
        if (!create) return -1;
        int id = 1;
        while (std::any_of(fingers.begin(), fingers.end(), [&](const auto& kv) { return kv.second == id; }))
            ++id;
        fingers[touch] = id;
        return id;
    }
};

namespace {

std::optional<Key> keyFromCode(std::string_view code) {
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
        return Key(int(Key::A) + (code[3] - 'A'));
    if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9')
        return Key(int(Key::Num0) + (code[5] - '0'));
    static const std::map<std::string_view, Key> named = {{"Space", Key::Space},
                                                          {"Escape", Key::Escape},
                                                          {"Enter", Key::Return},
                                                          {"NumpadEnter", Key::Return},
                                                          {"Tab", Key::Tab},
                                                          {"Backspace", Key::Backspace},
                                                          {"ArrowLeft", Key::Left},
                                                          {"ArrowRight", Key::Right},
                                                          {"ArrowUp", Key::Up},
                                                          {"ArrowDown", Key::Down},
                                                          {"BrowserBack", Key::Escape},
                                                          {"F3", Key::F3},
                                                          {"ShiftLeft", Key::Shift},
                                                          {"ShiftRight", Key::Shift}};
    if (auto it = named.find(code); it != named.end()) return it->second;
    return std::nullopt;
}

using Impl = WebPlatform::Impl;

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* user) {
    auto& m = *static_cast<Impl*>(user);
    m.mouse = m.toPixels(e->targetX, e->targetY);
    using K = PointerEvent::Kind;
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
        m.pointers.push_back({K::Move, m.mouse, 0, 0});
    } else if (e->button == 0) {
        m.pointers.push_back({type == EMSCRIPTEN_EVENT_MOUSEDOWN ? K::Down : K::Up, m.mouse, 0, 0});
    }
    return EM_FALSE;
}

EM_BOOL onWheel(int, const EmscriptenWheelEvent* e, void* user) {
    auto& m = *static_cast<Impl*>(user);
    m.mouse = m.toPixels(e->mouse.targetX, e->mouse.targetY);
    // One notch a event, as a wheel gives in the window: up (away from the player) zooms in.
    if (e->deltaY != 0)
        m.pointers.push_back({PointerEvent::Kind::Wheel, m.mouse, 0, e->deltaY < 0 ? 1.0f : -1.0f});
    return EM_TRUE;  // the page itself does not scroll
}

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void* user) {
    auto& m = *static_cast<Impl*>(user);
    using K = PointerEvent::Kind;
    bool down = type == EMSCRIPTEN_EVENT_TOUCHSTART;
    bool up = type == EMSCRIPTEN_EVENT_TOUCHEND || type == EMSCRIPTEN_EVENT_TOUCHCANCEL;
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        int id = m.fingerId(t.identifier, down);
        if (id < 0) continue;  // a finger we never saw go down
        m.pointers.push_back({down ? K::Down
                              : up ? K::Up
                                   : K::Move,
                              m.toPixels(t.targetX, t.targetY), id, 0});
        if (up) m.fingers.erase(t.identifier);
    }
    return EM_TRUE;  // no mouse events made up from the touch, no scrolling or zooming the page
}

EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void* user) {
    auto& m = *static_cast<Impl*>(user);
    auto k = keyFromCode(e->code);
    if (!k) return EM_FALSE;
    const bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
    // With Ctrl, Alt or Meta held the key is the browser's (find, reload, print, a tab switch). Its
    // release still reaches the game, so a key that went down alone never stays held.
    if (e->ctrlKey || e->altKey || e->metaKey) {
        if (!down) m.keys.emplace_back(*k, false);
        return EM_FALSE;
    }
    if (!e->repeat) m.keys.emplace_back(*k, down);
    // Shift alone has nothing of the page's to prevent; Tab moves the game's focus, not the page's.
    return *k == Key::Shift ? EM_FALSE : EM_TRUE;
}

// Input of any kind wakes a sleeping loop; the handlers above only gather it.
template <typename Event, EM_BOOL (*Handle)(int, const Event*, void*)>
EM_BOOL waking(int type, const Event* e, void* user) {
    EM_BOOL taken = Handle(type, e, user);
    wake(true);
    return taken;
}
constexpr auto onMouseWaking = waking<EmscriptenMouseEvent, onMouse>;
constexpr auto onWheelWaking = waking<EmscriptenWheelEvent, onWheel>;
constexpr auto onTouchWaking = waking<EmscriptenTouchEvent, onTouch>;
constexpr auto onKeyWaking = waking<EmscriptenKeyboardEvent, onKey>;

// A lost context is kept for its return (the default would give it up for good); the game runs on
// unseen meanwhile.
EM_BOOL onContextLost(int, const void*, void* user) {
    auto& m = *static_cast<Impl*>(user);
    if (!m.contextLost)
        Log::warning("The picture is lost (the browser took its WebGL context); the game goes on.");
    m.contextLost = true;
    return EM_TRUE;
}

// The context is back, empty: the renderer builds its programs, buffers, textures and text again.
EM_BOOL onContextRestored(int, const void*, void* user) {
    auto& m = *static_cast<Impl*>(user);
    emscripten_webgl_make_context_current(m.context);
    std::string why;
    if (!m.frames->rebuild(&why)) {
        Log::error("The picture could not come back: " + why);
        return EM_TRUE;
    }
    m.contextLost = false;
    Log::info("The picture is back (WebGL context restored).");
    wake(true);
    return EM_TRUE;
}

}  // namespace

// ---- start-up

WebPlatform::WebPlatform(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
WebPlatform::~WebPlatform() = default;

void WebPlatform::reportExit(int code) {
    rb_page_exit(code);
}

void WebPlatform::showEndCard(const char* kind) {
    rb_page_end_card(kind);
}

void WebPlatform::keepFile(const std::string& name, FileMerge merge) {
    keptFiles()[name] = std::move(merge);
    rb_page_store_keep(name.c_str());
}

const char* WebPlatform::dataDir() {
    return "/save";
}

std::string WebPlatform::pageLanguage() {
    char tag[64] = {};  // a language tag is a few letters; a longer one is cut, still naming its language
    rb_page_language(tag, int(sizeof tag));
    return tag;
}

std::unique_ptr<WebPlatform> WebPlatform::create(std::string* why) {
    auto fail = [&](const std::string& w) -> std::unique_ptr<WebPlatform> {
        if (why) *why = w;
        return nullptr;
    };
    auto impl = std::make_unique<Impl>();
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.alpha = EM_FALSE;
    attrs.depth = EM_TRUE;
    attrs.stencil = EM_FALSE;
    attrs.antialias = EM_TRUE;
    attrs.preserveDrawingBuffer = EM_TRUE;  // a test may read the canvas back between frames
    impl->context = emscripten_webgl_create_context("#canvas", &attrs);
    if (impl->context <= 0) return fail("this browser has no WebGL 2");
    emscripten_webgl_make_context_current(impl->context);
    impl->fitCanvas();

    impl->fonts.open();  // reports a missing font itself; the game runs on without text
    impl->frames = std::make_unique<FramePresenter>(impl->fonts);
    std::string err;
    if (!impl->frames->init(&err)) return fail("the renderer did not start: " + err);

    Impl* m = impl.get();
    emscripten_set_mousedown_callback("#canvas", m, EM_TRUE, onMouseWaking);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, m, EM_TRUE, onMouseWaking);
    emscripten_set_mousemove_callback("#canvas", m, EM_TRUE, onMouseWaking);
    emscripten_set_wheel_callback("#canvas", m, EM_TRUE, onWheelWaking);
    emscripten_set_touchstart_callback("#canvas", m, EM_TRUE, onTouchWaking);
    emscripten_set_touchmove_callback("#canvas", m, EM_TRUE, onTouchWaking);
    emscripten_set_touchend_callback("#canvas", m, EM_TRUE, onTouchWaking);
    emscripten_set_touchcancel_callback("#canvas", m, EM_TRUE, onTouchWaking);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, m, EM_TRUE, onKeyWaking);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, m, EM_TRUE, onKeyWaking);
    emscripten_set_webglcontextlost_callback("#canvas", m, EM_TRUE, onContextLost);
    emscripten_set_webglcontextrestored_callback("#canvas", m, EM_TRUE, onContextRestored);
    rb_page_watch();
    pageLoop().hidden = rb_page_hidden() != 0;
    if (pageLoop().hidden) pageLoop().hiddenSince = rb_page_now();
    return std::unique_ptr<WebPlatform>(new WebPlatform(std::move(impl)));
}

void WebPlatform::runFrames(std::function<bool()> frame, std::function<void()> done) {
    frameFn() = std::move(frame);
    doneFn() = std::move(done);
    emscripten_set_main_loop(onAnimationFrame, 0, 0);  // 0: the browser's frame callback
}

// ---- connecting an engine

void WebPlatform::attach(Engine& engine) {
    Impl& m = *impl_;
    m.fitCanvas();
    engine.setScreenSize(m.size);
    engine.setPixelsPerWindowUnit(m.ratio);
    m.logSink = Log::addSink([](const LogLine& l) {
        const char* prefix = l.level == LogLevel::Warning ? "warning: "
                             : l.level == LogLevel::Error ? "error: "
                                                          : "";
        rb_page_log((prefix + l.text).c_str(), l.level == LogLevel::Info      ? 0
                                               : l.level == LogLevel::Warning ? 1
                                                                              : 2);
    });
    Application::setDataWrittenHook([](const std::string& path) {
        // Only the files named to keep: a temporary or lock file of this tab's never reaches the storage.
        const std::string name = std::filesystem::path(path).filename().string();
        if (keptFiles().count(name)) rb_page_store_write(name.c_str());
    });
    rb_page_store_log_ready();
    Application::setFullscreenControl([](bool on) { rb_page_set_fullscreen(on ? 1 : 0); },
                                      [] { return rb_page_fullscreen() != 0; });
    Application::setStorageConsentHook([] { rb_page_keep_storage(); });
    Application::setLanguageHook([](const std::string& tag) { rb_page_set_language(tag.c_str()); });
    // The settings take it while the player has not chosen.
    Application::setSystemPrefersReducedMotion(rb_page_prefers_reduced_motion() != 0);
    web::a11yAttach();
    pageMixer() = engine.subsystem<AudioSystem>().mixerHandle();
    m.audio = rb_page_audio_open(1024) > 0;
    updateAudio(false);
    if (!m.audio) Log::info("No sound in this browser: the game runs silent.");
}

// ---- input

void WebPlatform::pollEvents(Engine& engine) {
    Impl& m = *impl_;
    m.fitCanvas();
    engine.setScreenSize(m.size);
    engine.setPixelsPerWindowUnit(m.ratio);
    // The mixer keeps the frame clock until the page's audio really plays.
    if (m.audio && !m.deviceClock && rb_page_audio_running()) {
        engine.subsystem<AudioSystem>().setDeviceClock(true);
        m.deviceClock = true;
    }
    // The output's clock moves the mixer on while the worklet does not (the graph plays alone).
    if (m.audio) {
        PageLoop& l = pageLoop();
        const double clock = rb_page_audio_clock();
        if (m.deviceClock && !l.mixHere && l.audioClock >= 0 && clock > l.audioClock)
            engine.subsystem<AudioSystem>().mixer().advance(clock - l.audioClock);
        l.audioClock = clock;
    }
    if (m.upright) {
        // Nothing reaches the game under the card; what was held is let go, far from any button.
        std::erase_if(m.keys, [](const auto& k) { return k.second; });
        std::erase_if(m.pointers, [](const PointerEvent& p) { return p.kind != PointerEvent::Kind::Up; });
        for (PointerEvent& p : m.pointers) p.position = {-1e6f, -1e6f};
    }
    web::a11yFeed(engine, !m.keys.empty() || !m.pointers.empty());
    if (std::exchange(pageLoop().redraw, false)) engine.requestRedraw();
    for (auto& [k, down] : m.keys) engine.queueKey(k, down);
    m.keys.clear();
    double now = rb_page_now() / 1000.0;
    float wpp = m.frames->camera().worldPerPixel(engine.screenSize().y);
    gl::feedPointers(engine, m.pointers, m.frames->view(), now, wpp);
    m.pointers.clear();
}

float WebPlatform::pixelsPerWindowUnit() const {
    return impl_->ratio;
}

float WebPlatform::smallestCaptionPixels() const {
    return impl_->frames ? impl_->frames->smallestCaptionPixels() : 0;
}

// ---- frame time

// The browser calls back once a display frame; the steps follow the time between its calls, less the
// time slept or hidden. While the turn card shows no time passes for the game, and none is made up once
// the phone is turned.
double WebPlatform::waitForFrame() {
    Impl& m = *impl_;
    PageLoop& l = pageLoop();
    double now = rb_page_now();
    double elapsed = l.lastFrame < 0 ? 0 : std::max(0.0, now - l.lastFrame) / 1000.0;
    l.lastFrame = now;
    bool upright = rb_page_upright() != 0;
    if (upright != m.upright) {
        m.upright = upright;
        Log::info(upright ? "The device is held upright: the game waits until it is turned sideways."
                          : "The device is turned sideways: play goes on.");
    }
    return m.upright ? 0 : elapsed;
}

// The page cannot block: a sleep stops the frame callbacks and returns at once; the callback after
// the wake (input, a page event or the timer at `seconds`) takes the real time slept.
double WebPlatform::waitIdle(double seconds, bool* woken) {
    PageLoop& l = pageLoop();
    double now = rb_page_now();
    if (l.woke) {
        l.woke = false;
        double ms = std::max(0.0, now - l.sleepStart);
        if (l.lastFrame >= 0) l.lastFrame = std::min(now, l.lastFrame + ms);
        if (woken) *woken = l.wokeByEvent;
        return ms / 1000.0;
    }
    if (impl_->drewLast || l.hidden) return -1;  // the picture is moving: keep the frames' pace
    // Input or a page event since the last poll, come while the loop was awake, would wait untaken
    // through the sleep: no sleep, this frame polls it.
    if (l.redraw || !impl_->pointers.empty() || !impl_->keys.empty() || web::a11yWaiting()) {
        if (woken) *woken = true;
        return 0;
    }
    web::a11ySettle(impl_->ratio);
    l.sleeping = true;
    l.wokeByEvent = false;
    l.sleepStart = now;
    rb_page_wake_after(std::clamp(seconds, 0.0, 10.0) * 1000.0);
    if (woken) *woken = false;
    return 0;
}

// ---- drawing and screenshots

// The canvas keeps its pixels between frames (preserveDrawingBuffer), so a frame that would draw the
// same picture as the one shown is not drawn at all.
void WebPlatform::present(Engine& engine) {
    Impl& m = *impl_;
    ++pageLoop().frames;
    // A sound started in this frame wakes the output; it rests again once all is quiet.
    if (m.audio && !pageLoop().soundWanted && pageMixer() && pageMixer()->audible()) updateAudio(true);
    if (m.audio) syncGraphLoops();
    web::a11ySync(m.ratio);
    if (m.contextLost) {
        m.drewLast = false;
        return;
    }
    m.frames->setMinCaptionPixels(gl::kMinCaptionUnits * m.ratio);
    m.drewLast = m.frames->present(engine, m.size, false);
}

bool WebPlatform::screenshot(const std::string& path, std::string* why) {
    if (!Engine::exists()) {
        if (why) *why = "nothing to draw";
        return false;
    }
    if (impl_->contextLost) {
        if (why) *why = "the picture is lost until the browser gives back its WebGL context";
        return false;
    }
    // Drawn whatever it shows, so the picture is of this frame.
    impl_->frames->present(Engine::current(), impl_->size, true);
    return impl_->frames->writePicture(path, why);
}

}  // namespace eng
