// The browser platform. Sections: the page (log, save sync, audio, frame callback) - start-up -
// connecting an engine - input - frame time - drawing and screenshots.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <string_view>

#include "eng/application.h"
#include "eng/audio/audio_system.h"
#include "eng/backend/gl/frame_presenter.h"
#include "eng/backend/web.h"
#include "eng/engine.h"
#include "eng/log.h"
#include "eng/resources.h"
#include "stb_fonts.h"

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

// Sound: a script processor node pulls the mixer's samples. Browsers keep audio suspended until the
// player first touches, clicks or types; the first of those resumes it.
EM_JS(int, rb_page_audio_open, (int frames), {
    const Ctx = window.AudioContext || window.webkitAudioContext;
    if (!Ctx) return 0;
    try {
        const ctx = new Ctx();
        const node = ctx.createScriptProcessor(frames, 0, 2);
        let buf = 0;
        node.onaudioprocess = e => {
            const out = e.outputBuffer, n = out.length;
            if (!buf) buf = Module._malloc(n * 8);
            Module._rb_audio_mix(buf, n, ctx.sampleRate);
            const f = HEAPF32.subarray(buf >> 2, (buf >> 2) + n * 2);
            const l = out.getChannelData(0), r = out.getChannelData(1);
            for (let i = 0; i < n; ++i) {
                l[i] = f[2 * i];
                r[i] = f[2 * i + 1];
            }
        };
        node.connect(ctx.destination);
        const resume = () => { if (ctx.state != 'running') ctx.resume(); };
        for (const ev of ['touchend', 'pointerup', 'mousedown', 'keydown'])
            window.addEventListener(ev, resume, {capture: true});
        Module.rbAudio = ctx;
        return ctx.sampleRate | 0;
    } catch (e) {
        console.warn('no audio: ' + e);
        return 0;
    }
});
EM_JS(int, rb_page_audio_running, (), { return Module.rbAudio && Module.rbAudio.state == 'running' ? 1 : 0; });

EM_JS(void, rb_page_exit, (int code), { window.rbExit = code; });

// Full screen is the page's: browsers grant it shortly after a touch or click, as a settings press is.
EM_JS(void, rb_page_set_fullscreen, (int on), {
    const el = document.documentElement;
    if (on && !document.fullscreenElement && el.requestFullscreen) el.requestFullscreen().catch(() => {});
    if (!on && document.fullscreenElement) document.exitFullscreen().catch(() => {});
});
EM_JS(int, rb_page_fullscreen, (), { return document.fullscreenElement ? 1 : 0; });

EM_JS(double, rb_page_now, (), { return performance.now(); });

// The browser's language into out (at most size bytes with the end); empty when it names none.
EM_JS(void, rb_page_language, (char* out, int size), {
    var tag = (typeof navigator === 'object' && navigator.language) || '';
    stringToUTF8(String(tag), out, size);
});

// The time each frame callback spent, the last few hundred, for the page's frame-time figures.
EM_JS(void, rb_page_frame_ms, (double ms), {
    const a = (window.rbFrameMs = window.rbFrameMs || []);
    a.push(ms);
    if (a.length > 600) a.splice(0, a.length - 600);
});

// The document's language follows the game's, for the browser's reading and translation offers.
EM_JS(void, rb_page_set_language, (const char* tag), { document.documentElement.lang = UTF8ToString(tag); });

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

void onAnimationFrame() {
    double start = rb_page_now();
    bool more = frameFn() && frameFn()();
    rb_page_frame_ms(rb_page_now() - start);
    if (more) return;
    emscripten_cancel_main_loop();
    frameFn() = nullptr;
    if (auto done = std::move(doneFn())) done();
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void rb_save_sync_failed(const char* why) {
    eng::Log::warning(std::string("The save could not be kept in the browser's storage (") + why +
                      "); play goes on.");
}

// A line of the page's storage into the log: 0 information, 1 warning, 2 error.
EMSCRIPTEN_KEEPALIVE void rb_page_note(int level, const char* text) {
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

EMSCRIPTEN_KEEPALIVE void rb_audio_mix(float* out, int frames, int rate) {
    std::memset(out, 0, std::size_t(frames) * 2 * sizeof(float));
    if (auto& m = pageMixer(); m && rb_page_audio_running()) m->mix(out, frames, 2, rate);
}

}  // extern "C"

namespace eng {

using gl::FramePresenter;

struct WebPlatform::Impl {
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
    web::StbFonts fonts;  // before the frames, which draw with them
    std::unique_ptr<FramePresenter> frames;
    double lastFrame = -1;  // ms on the page's clock
    Vec2 size{1, 1};        // canvas pixels
    float ratio = 1;        // canvas pixels per CSS pixel
    bool audio = false;
    bool deviceClock = false;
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
                                                          {"F3", Key::F3}};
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
    if (!e->repeat) m.keys.emplace_back(*k, type == EMSCRIPTEN_EVENT_KEYDOWN);
    return EM_TRUE;
}

}  // namespace

// ---- start-up

WebPlatform::WebPlatform(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
WebPlatform::~WebPlatform() = default;

void WebPlatform::reportExit(int code) {
    rb_page_exit(code);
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
    emscripten_set_mousedown_callback("#canvas", m, EM_TRUE, onMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, m, EM_TRUE, onMouse);
    emscripten_set_mousemove_callback("#canvas", m, EM_TRUE, onMouse);
    emscripten_set_wheel_callback("#canvas", m, EM_TRUE, onWheel);
    emscripten_set_touchstart_callback("#canvas", m, EM_TRUE, onTouch);
    emscripten_set_touchmove_callback("#canvas", m, EM_TRUE, onTouch);
    emscripten_set_touchend_callback("#canvas", m, EM_TRUE, onTouch);
    emscripten_set_touchcancel_callback("#canvas", m, EM_TRUE, onTouch);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, m, EM_TRUE, onKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, m, EM_TRUE, onKey);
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
    pageMixer() = engine.subsystem<AudioSystem>().mixerHandle();
    m.audio = rb_page_audio_open(1024) > 0;
    if (!m.audio) Log::info("No sound in this browser: the game runs silent.");
}

// ---- input

void WebPlatform::pollEvents(Engine& engine) {
    Impl& m = *impl_;
    m.fitCanvas();
    engine.setScreenSize(m.size);
    // The mixer keeps the frame clock until the page's audio really plays.
    if (m.audio && !m.deviceClock && rb_page_audio_running()) {
        engine.subsystem<AudioSystem>().setDeviceClock(true);
        m.deviceClock = true;
    }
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

// ---- frame time

// The browser calls back once a display frame; the steps follow the time between its calls.
double WebPlatform::waitForFrame() {
    double now = rb_page_now();
    double elapsed = impl_->lastFrame < 0 ? 0 : (now - impl_->lastFrame) / 1000.0;
    impl_->lastFrame = now;
    return elapsed;
}

// ---- drawing and screenshots

// The canvas keeps its pixels between frames (preserveDrawingBuffer), so a frame that would draw the
// same picture as the one shown is not drawn at all.
void WebPlatform::present(Engine& engine) {
    impl_->frames->present(engine, impl_->size, false);
}

bool WebPlatform::screenshot(const std::string& path, std::string* why) {
    if (!Engine::exists()) {
        if (why) *why = "nothing to draw";
        return false;
    }
    // Drawn whatever it shows, so the picture is of this frame.
    impl_->frames->present(Engine::current(), impl_->size, true);
    return impl_->frames->writePicture(path, why);
}

}  // namespace eng
