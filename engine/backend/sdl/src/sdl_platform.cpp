// The SDL platform. Sections: start-up (window, context, fonts, renderer) - connecting an engine
// (screen size, sound device) - input - frame time - drawing and screenshots.
//
// A frame is drawn only when it would look different from the one on screen, or when input, a window
// event or Engine::requestRedraw asks; otherwise nothing is drawn or swapped and the next frame's wait
// wakes early for input. With nothing due either, the loop sleeps in waitIdle until input, a window
// event or the next due step (see FrameLoop). Busy frames keep to the display: its swaps wait for it,
// or the loop holds them to its refresh rate where they do not (SwapPacing).
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "audio_device.h"
#include "eng/application.h"
#include "eng/audio/audio_system.h"
#include "eng/backend/gl/camera_view.h"
#include "eng/backend/gl/frame_presenter.h"
#include "eng/backend/gl/png.h"
#include "eng/backend/sdl.h"
#include "eng/engine.h"
#include "eng/log.h"
#include "input_map.h"
#include "swap_pacing.h"
#include "ttf_fonts.h"

namespace eng {

using gl::FramePresenter;
using sdl::AudioDevice;
using sdl::InputBatch;
using sdl::InputMapper;

struct SdlPlatform::Impl {
    WindowOptions options;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool sdlInit = false;
    sdl::TtfFonts fonts;  // before the frames, which draw with them
    std::unique_ptr<FramePresenter> frames;
    InputMapper input;
    AudioDevice audio;
    Engine* audioFor = nullptr;  // the engine whose sound device opens after the first frame shown
    bool drewLast = true;
    bool drawEveryFrame = false;
    unsigned long long framesDrawn = 0;
    bool fullscreen = false;
    int windowedW = 0, windowedH = 0;
    Uint64 frameStart = 0;  // when the last frame began
    Uint64 beat = 0;        // when the last held frame was due: held frames keep a steady beat

    sdl::SwapPacing pacing;
    Uint64 lastSwapEnd = 0;

    ~Impl() {
        audio.close();
        if (context) {
            SDL_GL_MakeCurrent(window, context);
            frames.reset();
            SDL_GL_DeleteContext(context);
        }
        if (window) SDL_DestroyWindow(window);
        if (sdlInit) SDL_Quit();
    }

    Vec2 drawable() const {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window, &w, &h);
        return {float(std::max(w, 1)), float(std::max(h, 1))};
    }

    void updateWindowScale(Engine& engine) {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window, &ww, &wh);
        Vec2 px = drawable();
        input.setWindow({px.x / float(std::max(ww, 1)), px.y / float(std::max(wh, 1))}, px);
        engine.setScreenSize(px);
        engine.setPixelsPerWindowUnit(ww > 0 ? px.x / float(ww) : 1.0f);
    }
};

// ---- start-up

SdlPlatform::SdlPlatform(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SdlPlatform::~SdlPlatform() = default;

namespace {

void setIcon(SDL_Window* window, const std::string& path) {
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    if (!gl::readPng(path, rgba, &w, &h)) {
        Log::info("No window icon: " + path + " is missing or unreadable.");
        return;
    }
    SDL_Surface* icon =
        SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
    if (!icon) {
        Log::info(std::string("No window icon: ") + SDL_GetError());
        return;
    }
    SDL_SetWindowIcon(window, icon);  // SDL keeps a copy
    SDL_FreeSurface(icon);
}

}  // namespace

std::unique_ptr<SdlPlatform> SdlPlatform::create(const WindowOptions& options, std::string* why) {
    auto fail = [&](const std::string& w) -> std::unique_ptr<SdlPlatform> {
        if (why) *why = w;
        return nullptr;
    };
    auto impl = std::make_unique<Impl>();
    impl->options = options;
    // Touches are touches and the mouse is the mouse: neither is copied into the other.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    impl->fonts.startLooking();  // meanwhile
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return fail(std::string("no display (") + SDL_GetError() + ")");
    impl->sdlInit = true;

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

    // A phone or tablet plays full screen; a desktop gets a window that fits its display.
    std::string platform = SDL_GetPlatform();
    bool full = options.fullscreen || platform == "Android" || platform == "iOS";
    int w = options.width, h = options.height;
    if (w <= 0 || h <= 0) {
        SDL_Rect usable{0, 0, 1280, 720};
        SDL_GetDisplayUsableBounds(0, &usable);
        float k = std::min(float(usable.w) * 0.85f / 16, float(usable.h) * 0.85f / 9);
        w = std::clamp(int(16 * k), 800, 1600);
        h = std::clamp(int(9 * k), 450, 900);
    }
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (full) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    impl->window =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!impl->window) return fail(std::string("no window (") + SDL_GetError() + ")");
    impl->fullscreen = full;
    SDL_SetWindowMinimumSize(impl->window, 320, 180);
    if (!options.icon.empty()) setIcon(impl->window, options.icon);
    impl->context = SDL_GL_CreateContext(impl->window);
    if (!impl->context) return fail(std::string("no OpenGL 3.3 (") + SDL_GetError() + ")");
    if (int version = gl::glVersion(); version < 33)
        return fail("no OpenGL 3.3 (the driver offers " + std::to_string(version / 10) + "." +
                    std::to_string(version % 10) + ")");
    if (options.vsync) {
        SDL_DisplayMode mode{};
        int hz = 0;
        if (SDL_GetWindowDisplayMode(impl->window, &mode) == 0) hz = mode.refresh_rate;
        if (hz <= 0 &&
            SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(impl->window)), &mode) == 0)
            hz = mode.refresh_rate;
        impl->pacing.start(SDL_GL_SetSwapInterval(1) == 0, hz);
    } else {
        SDL_GL_SetSwapInterval(0);
    }
    // RB_DRAW_EVERY_FRAME=1: the reference the idle cost is measured against.
    const char* every = std::getenv("RB_DRAW_EVERY_FRAME");
    impl->drawEveryFrame = options.drawEveryFrame || (every && *every && std::strcmp(every, "0") != 0);

    impl->fonts.open();  // reports a missing font itself; the game runs on without text
    impl->frames = std::make_unique<FramePresenter>(impl->fonts);
    std::string err;
    if (!impl->frames->init(&err)) return fail("the renderer did not start: " + err);
    impl->frameStart = SDL_GetPerformanceCounter();
    return std::unique_ptr<SdlPlatform>(new SdlPlatform(std::move(impl)));
}

// ---- connecting an engine

void SdlPlatform::attach(Engine& engine) {
    impl_->updateWindowScale(engine);
    // Opening a device can take a tenth of a second: not before the first picture of a scene that
    // has settled (the consent dialog, or the menu).
    if (impl_->options.audio) impl_->audioFor = &engine;
}

void SdlPlatform::openAudio() {
    Engine* engine = std::exchange(impl_->audioFor, nullptr);
    if (!engine) return;
    auto& audio = engine->subsystem<AudioSystem>();
    std::string why;
    if (impl_->audio.open(audio.mixerHandle(), &why)) {
        audio.setDeviceClock(true);
    } else {
        Log::info("No sound device (" + (why.empty() ? std::string("none found") : why) +
                  "): the game runs silent.");
    }
}

float SdlPlatform::pixelsPerWindowUnit() const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(impl_->window, &ww, &wh);
    return ww > 0 ? impl_->drawable().x / float(ww) : 1.0f;
}

float SdlPlatform::smallestCaptionPixels() const {
    return impl_->frames ? impl_->frames->smallestCaptionPixels() : 0;
}

bool SdlPlatform::audioOpen() const {
    return impl_->audio.isOpen();
}

// ---- input

namespace {
// Input and window events (uncovered, resized, focus) ask for a frame; device and clipboard news do not.
bool asksForFrame(const SDL_Event& e) {
    switch (e.type) {
        case SDL_WINDOWEVENT:
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL:
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
        case SDL_MULTIGESTURE:
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            return true;
        default:
            return false;
    }
}
}  // namespace

void SdlPlatform::pollEvents(Engine& engine) {
    Impl& m = *impl_;
    m.updateWindowScale(engine);
    InputBatch batch;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (asksForFrame(e)) engine.requestRedraw();
        m.input.translate(e, batch);
    }
    for (auto& [k, down] : batch.keys) engine.queueKey(k, down);
    double now = double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency());
    float wpp = m.frames->camera().worldPerPixel(engine.screenSize().y);
    gl::feedPointers(engine, batch.pointers, m.frames->view(), now, wpp);
    if (batch.toggleFullscreen) {
        const bool was = m.fullscreen;
        setFullscreen(!was);
        // The player's own switch: whoever keeps the choice hears of it.
        if (m.fullscreen != was) Application::fullscreenSwitchedAtWindow(m.fullscreen);
    }
    if (batch.quit) engine.quit(0);
}

void SdlPlatform::setFullscreen(bool on) {
    Impl& m = *impl_;
    if (on == m.fullscreen) return;
    if (on) SDL_GetWindowSize(m.window, &m.windowedW, &m.windowedH);
    if (SDL_SetWindowFullscreen(m.window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return;
    m.fullscreen = on;
    // Back in a window at the size it had; not every display puts it back by itself.
    if (!on && m.windowedW > 0) SDL_SetWindowSize(m.window, m.windowedW, m.windowedH);
}

bool SdlPlatform::fullscreen() const {
    return impl_->fullscreen;
}

bool SdlPlatform::showMessage(const std::string& title, const std::string& text) {
    // Out of full screen first, or the box may open behind the game.
    setFullscreen(false);
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, title.c_str(), text.c_str(), impl_->window) == 0;
}

// ---- frame time

double SdlPlatform::waitForFrame() {
    Impl& m = *impl_;
    const double freq = double(SDL_GetPerformanceFrequency());
    if (const double cap = m.pacing.cap(m.options.maxFps); cap > 0) {
        // Held to the display's rate where its swaps do not wait, or to --max-fps: each frame is due
        // one budget after the last was, so the rate holds although a sleep ends a little late.
        const Uint64 budget = Uint64(freq / cap);
        Uint64 now = SDL_GetPerformanceCounter();
        // The first frame is not held: nothing shown before it sets a beat to keep.
        Uint64 due = m.beat ? m.beat + budget : m.framesDrawn ? m.frameStart + budget : now;
        if (due + budget < now) due = now;  // far behind (a stall): a new beat from here
        if (now < due) {
            const auto ms = Uint32(double(due - now) * 1000 / freq);
            // Nothing drawn last frame: sleep until the frame's time, or until input arrives.
            if (!m.drewLast)
                SDL_WaitEventTimeout(nullptr, int(ms));
            else if (ms > 0)
                SDL_Delay(ms);
        }
        m.beat = due;
    } else {
        m.beat = 0;
    }
    Uint64 now = SDL_GetPerformanceCounter();
    double elapsed = double(now - m.frameStart) / freq;
    m.frameStart = now;
    return elapsed;
}

double SdlPlatform::waitIdle(double seconds, bool* woken) {
    Impl& m = *impl_;
    if (m.drewLast || m.drawEveryFrame) return -1;  // the picture is moving: keep the frames' pace
    const double freq = double(SDL_GetPerformanceFrequency());
    const Uint64 start = SDL_GetPerformanceCounter();
    // A millisecond at least: a wait rounded down to none would spin.
    int ms = std::max(1, int(std::clamp(seconds, 0.0, 10.0) * 1000));
    bool event = SDL_WaitEventTimeout(nullptr, ms) == 1;
    const Uint64 now = SDL_GetPerformanceCounter();
    const double slept = double(now - start) / freq;
    m.frameStart += now - start;  // the sleep is not frame time
    if (m.beat) m.beat += now - start;
    if (woken) *woken = event;
    return slept;
}

// ---- drawing and screenshots

void SdlPlatform::drawFrame(Engine& engine) {
    impl_->frames->redraw(engine, impl_->drawable());
}

void SdlPlatform::drawClearOnly(Engine& engine) {
    Vec2 size = impl_->drawable();
    engine.setScreenSize(size);
    impl_->frames->clear(size, gl::CameraParams{}.background);
}

void SdlPlatform::swap() {
    SDL_GL_SwapWindow(impl_->window);
}
void SdlPlatform::finish() {
    impl_->frames->finish();
}
int SdlPlatform::drawCalls() const {
    return impl_->frames->drawCalls();
}

void SdlPlatform::present(Engine& engine) {
    Impl& m = *impl_;
    m.frames->setMinCaptionPixels(gl::kMinCaptionUnits * pixelsPerWindowUnit());
    m.drewLast = m.frames->present(engine, m.drawable(), m.drawEveryFrame);
    if (!m.drewLast) return;
    const Uint64 start = SDL_GetPerformanceCounter();
    swap();
    const Uint64 end = SDL_GetPerformanceCounter();
    if (m.pacing.mode() == sdl::SwapPacing::Mode::Probing ||
        m.pacing.mode() == sdl::SwapPacing::Mode::Driver) {
        const double freq = double(SDL_GetPerformanceFrequency());
        m.pacing.swapped(double(end - start) / freq,
                         m.lastSwapEnd ? double(end - m.lastSwapEnd) / freq : HUGE_VAL);
    }
    m.lastSwapEnd = end;
    ++m.framesDrawn;
    // Not while a scene is on its way: the boot's frame would hold up the menu's.
    if (m.audioFor && !engine.sceneChangePending() && !engine.sceneStartPending()) openAudio();
}

unsigned long long SdlPlatform::framesDrawn() const {
    return impl_->framesDrawn;
}

bool SdlPlatform::screenshot(const std::string& path, std::string* why) {
    if (!Engine::exists()) {
        if (why) *why = "nothing to draw";
        return false;
    }
    // The back buffer after a swap holds nothing reliable: draw the frame again (the game has not
    // moved since) and read it before any swap.
    drawFrame(Engine::current());
    return impl_->frames->writePicture(path, why);
}

}  // namespace eng
