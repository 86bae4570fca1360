// rollingbits: the game, its demos and its scripted tests, one binary.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>

#include "build_list.h"
#include "cli.h"
#include "dev/DevOverlay.h"
#include "eng/application.h"
#include "eng/backend/headless.h"
#include "eng/engine.h"
#include "eng/field_path.h"
#include "eng/frame_loop.h"
#include "eng/game_object.h"
#include "eng/log.h"
#include "eng/printable.h"
#include "eng/resources.h"
#include "eng/ui/rect_transform.h"
#include "eng/ui/ui_system.h"
#include "eng/ui/widgets.h"
#include "log_file.h"
#include "present/AudioManager.h"
#include "present/KeyShortcuts.h"
#include "present/PlayerSettings.h"
#include "present/TextManager.h"
#include "script.h"
#include "shell/DataFolderLock.h"
#ifdef RB_HAVE_SDL
#include "eng/backend/sdl.h"
#endif
#ifdef RB_HAVE_WEB
#include "eng/backend/web.h"
#include "progress/SaveMerge.h"
#include "progress/UserManager.h"
#include "shell/Manager.h"
#endif

namespace {

using rb::app::Options;

class UiPressDriver : public rb::app::PressDriver {
public:
    std::string check(eng::Component& target, eng::Vec2* where) override {
        auto* b = dynamic_cast<eng::Button*>(&target);
        if (!b) return "not a button";
        *where = eng::UISystem::screenCenter(*b);
        return eng::UISystem::whyNotPressable(*b);
    }
    bool labelText(eng::Component& target, std::string* out) override {
        auto* t = dynamic_cast<eng::Text*>(&target);
        if (t) *out = t->text;
        return t != nullptr;
    }
    bool screenRect(eng::Component& target, float out[4]) override {
        auto* b = dynamic_cast<eng::Button*>(&target);
        auto* rt = b && !b->isDestroyed() ? b->gameObject().getComponent<eng::RectTransform>() : nullptr;
        if (!rt) return false;
        eng::Rect r = rt->screenRect();
        out[0] = r.min.x, out[1] = r.min.y, out[2] = r.width(), out[3] = r.height();
        return true;
    }
    bool fontPixels(eng::Component& target, float* out) override {
        auto* t = dynamic_cast<eng::Text*>(&target);
        auto* rt = t && !t->isDestroyed() ? t->rectTransform() : nullptr;
        if (!rt) return false;
        // As the renderer draws it: the canvas's factor and whatever scale the label's parents add.
        eng::RectTransform::Rects r = rt->rects();
        float scale = r.layout.width() > 0 ? r.canvas.width() / r.layout.width() : 1;
        *out = float(t->fontSize) * r.scaleFactor * scale;
        return true;
    }
    std::vector<LiveButton> liveButtons() override {
        std::vector<LiveButton> out;
        for (eng::Component* c : eng::Engine::current().componentsInHierarchy(false)) {
            auto* b = dynamic_cast<eng::Button*>(c);
            if (!b || !eng::UISystem::whyNotPressable(*b).empty()) continue;
            LiveButton live;
            if (!screenRect(*b, live.rect)) continue;
            for (eng::GameObject* go = &b->gameObject(); go; go = go->parent())
                live.name = go->name() + (live.name.empty() ? "" : "/" + live.name);
            out.push_back(std::move(live));
        }
        return out;
    }
    std::vector<std::string> focusable() override {
        std::vector<std::string> out;
        eng::Button* focused = eng::UISystem::focused();
        for (eng::Button* b : eng::UISystem::focusOrder()) {
            std::string name = eng::fieldPathTo(eng::Engine::current(), *b);
            if (name.empty()) name = "\"" + labelOf(*b) + "\"";
            out.push_back((b == focused ? "*" : "") + name);
        }
        return out;
    }

private:
    // The first label in the button, on one line.
    static std::string labelOf(eng::Button& b) {
        std::string shown;
        for (eng::Text* t : b.gameObject().getComponentsInChildren<eng::Text>()) {
            if (t->text.empty()) continue;
            shown = t->text;
            break;
        }
        std::string oneLine;
        for (char ch : shown) oneLine += ch == '\n' ? std::string("\\n") : std::string(1, ch);
        return oneLine;
    }
};

std::string levelPrefix(eng::LogLevel l) {
    switch (l) {
        case eng::LogLevel::Info:
            return "";
        case eng::LogLevel::Warning:
            return "warning: ";
        case eng::LogLevel::Error:
            return "error: ";
    }
    return "";
}

int usageError(const std::string& what) {
    std::cerr << "rollingbits: " << eng::printable(what) << "\nTry 'rollingbits --help'.\n";
    return 2;
}

// --help and --version answer on standard output; an answer that could not be written (a full disk,
// a closed pipe) is a failure, said on standard error.
int printAnswer(const std::string& text) {
    errno = 0;
    std::cout << text << std::flush;
    if (std::cout && std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    int e = errno;
    std::cerr << "rollingbits: write error" << (e ? std::string(": ") + std::strerror(e) : std::string())
              << "\n";
    return 1;
}

// The demo's data folder: a fresh one under $TMPDIR (or /tmp), removed with everything in it when the
// program ends, so a demo never reads or writes a player's save or settings.
class DemoDataDir {
public:
    DemoDataDir() = default;
    DemoDataDir(const DemoDataDir&) = delete;
    DemoDataDir& operator=(const DemoDataDir&) = delete;
    ~DemoDataDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    // The folder's path; empty (with the reason in *why) when it could not be made.
    const std::string& make(std::string* why) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/rollingbits-demo-XXXXXX";
        if (mkdtemp(pattern.data())) {
            path_ = pattern;
        } else {
            *why = pattern + ": " + std::strerror(errno);
        }
        return path_;
    }

private:
    std::string path_;
};

bool haveDisplay() {
    const char* d = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (d && *d) || (w && *w);
}

// The engine with the game's scenes and key shortcuts, the first scene open; false when there is no
// such scene.
bool startGame(eng::Engine& engine, int first, bool devOpen) {
    engine.setBuildList(rb::buildList());
    if (first >= int(engine.buildList().size())) return false;
    // Keys press the same buttons as fingers, in every scene.
    eng::GameObject& keys = engine.createObject("KeyShortcuts");
    keys.addComponent<rb::KeyShortcuts>();
    engine.dontDestroyOnLoad(keys);
    // The developer overlays see input first; closed they cost nothing.
    eng::GameObject& dev = engine.createObject("DevOverlay");
    auto& overlay = dev.addComponent<rb::DevOverlay>();
    engine.dontDestroyOnLoad(dev);
    if (devOpen) {
        overlay.setOpen(true);
        overlay.setThreeFingerTap(true);
    }
    return true;
}

#ifdef RB_HAVE_WEB
// In a page the browser owns the loop: the program's state lives on past main(), one frame a
// browser frame callback, the script (if any) advanced between frames exactly as run() would.
struct PageGame {
    eng::Engine engine;
    std::unique_ptr<eng::WebPlatform> platform;
    std::unique_ptr<eng::FrameLoop> loop;
    UiPressDriver press;
    std::unique_ptr<rb::app::ScriptRunner> runner;
};

int runInPage(const Options& opt, const std::string& scriptName, const std::string& scriptText) {
    auto script = rb::app::parseScript(scriptText, scriptName);
    if (!script.ok()) return usageError(script.error);
    std::string why;
    auto platform = eng::WebPlatform::create(&why);
    if (!platform) {
        std::cerr << "rollingbits: the game cannot start here: " << why << "\n";
        return 1;
    }
    auto* game = new PageGame;  // for the page's lifetime
    game->platform = std::move(platform);
    game->loop = std::make_unique<eng::FrameLoop>(game->engine, *game->platform, opt.fixedDt);
    // The browser's storage keeps the save and the settings; another tab's newer save is merged in.
    eng::WebPlatform::keepFile(rb::SaveLoad::kFileName,
                               [](std::string_view stored, std::string_view written) {
                                   eng::WebPlatform::Merged out;
                                   if (auto merged = rb::MergeSaves(stored, written)) {
                                       rb::AdoptSave(merged->values);
                                       out.bytes = std::move(merged->bytes);
                                   } else {
                                       out.storedDamaged = !rb::IsSave(stored);
                                   }
                                   return out;
                               });
    eng::WebPlatform::keepFile(rb::PlayerSettings::kFileName);
    // Attached first, so that the page's log has every line of the start (--dev's too).
    game->platform->attach(game->engine);
    // The music is no part of the page's first download: the page fetches it once the game runs.
    eng::Resources::expectLater(rb::AudioManager::kMusicPath);
    int first = opt.scene.value_or(rb::kBootScene);
    if (!startGame(game->engine, first, opt.dev))
        return usageError("option --scene: there is no scene " + std::to_string(first));
    game->engine.openScene(first);
    if (!scriptName.empty())
        game->runner = std::make_unique<rb::app::ScriptRunner>(std::move(script), scriptName, game->engine,
                                                               *game->platform, game->press,
                                                               [game] { game->loop->step(); });
    eng::WebPlatform::runFrames(
        [game] {
            if (!game->runner) {
                game->loop->frame();
                return !game->engine.quitRequested();
            }
            // The script runs between the steps, exactly as run() would step it.
            std::optional<rb::app::ScriptOutcome> end;
            game->loop->frame([game, &end] {
                end = game->runner->advance();
                return !end;
            });
            if (end) eng::WebPlatform::reportExit(end->gameQuit ? game->engine.exitCode() : end->exitCode);
            return !end;
        },
        [game] {
            if (!game->runner) eng::WebPlatform::reportExit(game->engine.exitCode());
            // The game ended itself (the player left, or declined the privacy notice): a page cannot
            // close, so it says what happened and offers to start again.
            if (game->engine.quitRequested() && game->engine.exitCode() == 0)
                eng::WebPlatform::showEndCard(
                    rb::Manager::User && !rb::Manager::User->privacyPolicy ? "decline" : "exit");
        });
    return 0;
}
#endif

}  // namespace

#ifdef RB_HAVE_WEB
// A page reads how its run ended from window.rbExit, also when the program stops before its loop.
int programMain(int argc, char** argv);
int main(int argc, char** argv) {
    const int code = programMain(argc, argv);
    if (code != 0) eng::WebPlatform::reportExit(code);
    return code;
}
int programMain(int argc, char** argv) {
#else
int main(int argc, char** argv) {
#endif
    std::vector<std::string> args(argv + 1, argv + argc);
    auto parsed = rb::app::parseCommandLine(args);
    if (!parsed.ok()) return usageError(parsed.error);
    Options opt = parsed.options;
    if (opt.help) return printAnswer(rb::app::usage());
    if (opt.version) return printAnswer(rb::app::versionText(eng::Application::version()));

    eng::Resources::setRoot(eng::Resources::findDefaultRoot(argv[0]));

    // A script given on the command line is read first: a bad one is refused before a window opens.
    std::string scriptName = opt.script;
    std::string scriptText;
    if (!scriptName.empty()) {
        std::string why;
        auto text = rb::app::readScriptFile(scriptName, &why);
        if (!text) return usageError(why);
        scriptText = std::move(*text);
    }

    // The log: to the terminal (colour mark-up rendered there) and optionally to a file, as written.
#ifndef RB_HAVE_WEB  // a page has its own sink, into its console and window.rbLog
    bool tty = isatty(fileno(stdout));
    eng::Log::addSink([tty](const eng::LogLine& l) {
        std::string text = tty ? eng::Log::toAnsi(l.text) : l.text;
        std::cout << levelPrefix(l.level) << text << "\n";
        if (l.level != eng::LogLevel::Info) std::cout.flush();
    });
#endif
    std::unique_ptr<rb::app::LogFile> logFile;
    if (!opt.logFile.empty()) {
        logFile = std::make_unique<rb::app::LogFile>(opt.logFile);
        if (!logFile->open()) return usageError("cannot write log file '" + opt.logFile + "'");
        eng::Log::addSink(
            [f = logFile.get()](const eng::LogLine& l) { f->write(levelPrefix(l.level) + l.text); });
    }

#ifdef RB_HAVE_WEB
    if (opt.dataDir.empty()) opt.dataDir = eng::WebPlatform::dataDir();
    eng::Resources::setRoot("/assets");
    eng::Application::setPersistentDataPath(opt.dataDir);
    eng::Application::setLocaleLanguage(eng::WebPlatform::pageLanguage());
#endif
    // The command line's choices hold for this run over the settings file's.
    if (auto lang = rb::languageFromCode(opt.lang)) {
        rb::PlayerSettings::languageFromCommandLine = *lang;
        rb::TextManager::UseLanguage(*lang);
    }
    rb::PlayerSettings::windowFromCommandLine = opt.fullscreen || opt.windowWidth > 0;
#ifdef RB_HAVE_WEB
    return runInPage(opt, scriptName, scriptText);
#endif

    // The backend: a window unless --headless; without a display (or when the window cannot open) one
    // line says so and the game runs headless, playing the demo if no script was given.
    std::unique_ptr<eng::Platform> platform;
#ifdef RB_HAVE_SDL
    eng::SdlPlatform* window = nullptr;
#endif
    if (!opt.headless) {
        std::string reason;
#ifdef RB_HAVE_SDL
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        if (haveDisplay() || (driver && *driver)) {
            eng::WindowOptions wo;
            wo.width = opt.windowWidth;
            wo.height = opt.windowHeight;
            wo.fullscreen = opt.fullscreen;
            wo.icon = eng::Resources::root() + "/Icon/rollingbits.png";  // drawn by the build (tools/icon)
            if (opt.maxFps > 0) wo.maxFps = opt.maxFps;
            std::string why;
            if (auto w = eng::SdlPlatform::create(wo, &why)) {
                window = w.get();
                platform = std::move(w);
            } else {
                reason = "The window did not open (" + why + ")";
            }
        } else {
            reason = "No display found";
        }
#else
        reason = haveDisplay() ? "This build has no window" : "No display found";
#endif
        if (!platform)
            std::cout << reason
                      << (scriptName.empty() ? ": playing a short demo headless instead."
                                             : ": running the script headless instead.")
                      << std::endl;
    }
    if (!platform) platform = std::make_unique<eng::HeadlessPlatform>();
    bool windowed = !platform->headless();

    // Declared before the engine, so the folder outlives everything that may write into it.
    DemoDataDir demoDataDir;
    if (scriptName.empty() && !windowed) {
        auto demo = eng::Resources::loadText("Demo/demo");
        if (!demo) return usageError("the demo script assets/Demo/demo.txt is missing");
        scriptText = *demo;
        scriptName = "assets/Demo/demo.txt";
        if (opt.dataDir.empty()) {
            std::string why;
            opt.dataDir = demoDataDir.make(&why);
            if (opt.dataDir.empty()) {
                std::cerr << "rollingbits: cannot make a data folder for the demo: " << eng::printable(why)
                          << "\n";
                return 1;
            }
        }
    }
    // A folder of the caller's (--data-dir, the demo's) holds the settings too; the player's own
    // settings live where the XDG rules put a program's configuration.
    if (opt.dataDir.empty()) {
        eng::Application::setPersistentDataPath(eng::Application::defaultDataPath());
        eng::Application::setConfigPath(eng::Application::defaultConfigPath());
    } else {
        eng::Application::setPersistentDataPath(opt.dataDir);
    }
    auto script = rb::app::parseScript(scriptText, scriptName);
    if (!script.ok()) return usageError(script.error);

    // One copy of the game on a data folder: a second one would remove the first one's half-written
    // files as leftovers and could write older progress over newer. It does not start at all, rather
    // than run without saving: a child playing on in it would lose every level of it.
    if (const eng::FolderLock lock = rb::DataFolderLock::take(); lock.state == eng::LockState::Busy) {
        const std::string why = rb::DataFolderLock::describe(lock);
        eng::Log::error(why +
                        " This one does not start, so that no progress is lost: go on in the other "
                        "one, or give this one its own --data-dir.");
        std::cerr << "rollingbits: " << eng::printable(why) << " Not starting a second one.\n";
#ifdef RB_HAVE_SDL
        if (window && scriptName.empty())
            window->showMessage("Rolling Bits",
                                "游戏已经打开了，请回到已打开的窗口。\n"
                                "Rolling Bits is already open: please go on in its other window.");
#endif
        return 1;
    }

    if (!opt.screenshot.empty() && !windowed)
        eng::Log::warning("--screenshot needs a window; no screenshot in a headless run");

    eng::Engine engine;
    int first = opt.scene.value_or(rb::kBootScene);
    if (!startGame(engine, first, opt.dev))
        return usageError("option --scene: there is no scene " + std::to_string(first) + " (0.." +
                          std::to_string(engine.buildList().size() - 1) + ")");
#ifdef RB_HAVE_SDL
    if (window) {
        window->attach(engine);
        eng::Application::setFullscreenControl([window](bool on) { window->setFullscreen(on); },
                                               [window] { return window->fullscreen(); });
    }
#endif
    engine.openScene(first);

    eng::FrameLoop loop(engine, *platform, opt.fixedDt);
    UiPressDriver press;
    rb::app::ScriptOutcome outcome;
    if (windowed && scriptName.empty()) {
        // A player: frames until the game quits or the window closes.
        while (!engine.quitRequested()) loop.frame();
        outcome.gameQuit = true;
    } else {
        rb::app::ScriptRunner runner(std::move(script), scriptName, engine, *platform, press,
                                     [&loop] { loop.step(); });
        outcome = runner.run();
    }
    if (!opt.screenshot.empty() && windowed) {
        std::string why;
        if (!platform->screenshot(opt.screenshot, &why))
            eng::Log::error("--screenshot " + opt.screenshot + ": " + why);
    }
    eng::Application::setFullscreenControl(nullptr, nullptr);
    const int code = outcome.gameQuit ? engine.exitCode() : outcome.exitCode;
    std::cout.flush();
    if (windowed) {
        // Leaving a window, nothing is left to keep: the save and the settings were written whole as
        // they changed, and the log is flushed line by line. Taking the scenes, the sound device's
        // thread, the GL driver and the display connection apart would cost the player a tenth of a
        // second more before the program is gone; the system takes them all back at once.
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}
