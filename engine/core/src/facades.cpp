// Static facades over the current engine: Time, Input, Application.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "eng/announce.h"
#include "eng/application.h"
#include "eng/engine.h"
#include "eng/input.h"
#include "eng/time.h"

#ifndef RB_VERSION
// Used when the build defines no version of its own.
#define RB_VERSION "0.0.0"
#endif

namespace eng {

// The Time and Input calls need a living engine, as current() asserts that there is one. The quit
// calls of Application check for it first and fall back to doing nothing, false or 0.
float Time::deltaTime() {
    return Engine::current().deltaTime();
}
float Time::unscaledDeltaTime() {
    return Engine::current().unscaledDeltaTime();
}
double Time::time() {
    return Engine::current().time();
}
double Time::unscaledTime() {
    return Engine::current().unscaledTime();
}
unsigned long long Time::frameCount() {
    return Engine::current().frameCount();
}
float Time::timeScale() {
    return Engine::current().timeScale();
}
void Time::setTimeScale(float s) {
    Engine::current().setTimeScale(s);
}
float Time::fixedDeltaTime() {
    return Engine::current().fixedDeltaTime();
}

bool Input::getKeyDown(Key k) {
    return Engine::current().keyDown(k);
}
bool Input::getKey(Key k) {
    return Engine::current().keyHeld(k);
}
const std::vector<PointerEvent>& Input::pointerEvents() {
    return Engine::current().pointerEvents();
}
Vec2 Input::screenSize() {
    return Engine::current().screenSize();
}

namespace {
struct KeyNameEntry {
    Key key;
    std::string_view name;
};
// Escape and Return have two names each. keyFromName() takes either, while keyName() returns the
// first one listed, so the preferred name has to come first.
constexpr KeyNameEntry kKeyNames[] = {
    {Key::Space, "Space"},  {Key::Escape, "Escape"}, {Key::Escape, "Esc"},          {Key::Return, "Return"},
    {Key::Return, "Enter"}, {Key::Tab, "Tab"},       {Key::Backspace, "Backspace"}, {Key::Left, "Left"},
    {Key::Right, "Right"},  {Key::Up, "Up"},         {Key::Down, "Down"},           {Key::F3, "F3"},
    {Key::F11, "F11"},      {Key::Shift, "Shift"},
};
}  // namespace

// Single letters work in either case, but longer names have to match exactly: "space" gives
// nothing.
std::optional<Key> keyFromName(std::string_view name) {
    if (name.size() == 1) {
        char c = name[0];
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        // Relies on the letter keys being consecutive: 'c' becomes 'C', which is Key::A plus 2.
        if (c >= 'A' && c <= 'Z') return Key(int(Key::A) + (c - 'A'));
        if (c >= '0' && c <= '9') return Key(int(Key::Num0) + (c - '0'));
    }
    for (auto& e : kKeyNames)
        if (e.name == name) return e.key;
    return std::nullopt;
}

// The views point at static text, so they stay valid. The fallback "Unknown" is not a name that
// keyFromName() accepts.
std::string_view keyName(Key k) {
    static const char* letters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
    static const char* digits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    if (k >= Key::A && k <= Key::Z) return letters[int(k) - int(Key::A)];
    if (k >= Key::Num0 && k <= Key::Num9) return digits[int(k) - int(Key::Num0)];
    for (auto& e : kKeyNames)
        if (e.key == k) return e.name;
    return "Unknown";
}

namespace {
std::string& dataPath() {
    // Built on first use, so it is ready even if another static initialiser asks for it.
    static std::string p;
    return p;
}
}  // namespace

void Application::quit(int exitCode) {
    if (Engine::exists()) Engine::current().quit(exitCode);
}
bool Application::isQuitting() {
    return Engine::exists() && Engine::current().quitRequested();
}
int Application::exitCode() {
    return Engine::exists() ? Engine::current().exitCode() : 0;
}

const std::string& Application::persistentDataPath() {
    // The default is worked out once and then kept. Setting an empty path brings it back on the
    // next call.
    if (dataPath().empty()) dataPath() = defaultDataPath();
    std::error_code ec;
    // Tried on each call, in case the directory has been removed since. A failure isn't reported
    // here; the path is returned anyway, and the caller notices when it opens a file.
    std::filesystem::create_directories(dataPath(), ec);
    return dataPath();
}

void Application::setPersistentDataPath(std::string dir) {
    dataPath() = std::move(dir);
}

namespace {
std::function<void(const std::string&)>& dataWrittenHook() {
    static std::function<void(const std::string&)> hook;
    return hook;
}
}  // namespace

void Application::dataWritten(const std::string& path) {
    // Without a hook the notice is dropped, as with the page hooks further down.
    if (dataWrittenHook()) dataWrittenHook()(path);
}
void Application::setDataWrittenHook(std::function<void(const std::string&)> hook) {
    dataWrittenHook() = std::move(hook);
}

namespace {
struct PageHooks {
    std::function<void()> consent;
    std::function<void(const std::string&)> language;
    std::function<void(const std::string&)> announce;
};
PageHooks& pageHooks() {
    static PageHooks h;
    return h;
}
}  // namespace

void Application::storageConsented() {
    if (pageHooks().consent) pageHooks().consent();
}
void Application::setStorageConsentHook(std::function<void()> hook) {
    pageHooks().consent = std::move(hook);
}

void Application::languageShown(const std::string& tag) {
    if (pageHooks().language) pageHooks().language(tag);
}
void Application::setLanguageHook(std::function<void(const std::string&)> hook) {
    pageHooks().language = std::move(hook);
}

namespace {
// The two wishes are kept apart, and setting one never changes the other. A caller that wants to
// honour both has to combine them.
struct MotionWish {
    bool reduced = false;
    bool systemReduced = false;
};
MotionWish& motionWish() {
    static MotionWish m;
    return m;
}
}  // namespace

bool Application::reducedMotion() {
    return motionWish().reduced;
}
void Application::setReducedMotion(bool on) {
    motionWish().reduced = on;
}
bool Application::systemPrefersReducedMotion() {
    return motionWish().systemReduced;
}
void Application::setSystemPrefersReducedMotion(bool on) {
    motionWish().systemReduced = on;
}
void announce(const std::string& text) {
    // Empty text never reaches the hook.
    if (pageHooks().announce && !text.empty()) pageHooks().announce(text);
}
bool announcing() {
    return bool(pageHooks().announce);
}
void setAnnounceHook(std::function<void(const std::string&)> hook) {
    pageHooks().announce = std::move(hook);
}

std::string Application::defaultDataPath() {
    // The XDG rules take only an absolute XDG_DATA_HOME; a relative one would follow the working directory.
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x == '/') return std::string(x) + "/rollingbits";
    // With HOME at /home/u, an XDG_DATA_HOME of "data" is passed over and the result is
    // /home/u/.local/share/rollingbits. Without HOME, the last resort depends on the working
    // directory.
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/rollingbits";
    return ".rollingbits";
}

namespace {
std::string& configDir() {
    static std::string p;
    return p;
}
}  // namespace

std::string Application::configPath() {
    // The fallback also creates its directory, through persistentDataPath(). A directory that was
    // set explicitly is returned as it is, without being created.
    return configDir().empty() ? persistentDataPath() : configDir();
}

void Application::setConfigPath(std::string dir) {
    configDir() = std::move(dir);
}

// configPath() doesn't use this by itself; it takes effect only when passed to setConfigPath().
std::string Application::defaultConfigPath() {
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x == '/')
        return std::string(x) + "/rollingbits";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.config/rollingbits";
    return ".rollingbits";
}

namespace {
struct FullscreenControl {
    std::function<void(bool)> set;
    std::function<bool()> get;
    std::function<void(bool)> listener;
    bool wished = false;
};
FullscreenControl& fullscreenControl() {
    static FullscreenControl c;
    return c;
}
}  // namespace

bool Application::fullscreen() {
    auto& c = fullscreenControl();
    // Without a getter the last wish stands in for the real state.
    return c.get ? c.get() : c.wished;
}

// Doesn't tell the listener, which hears only of switches made at the window.
void Application::setFullscreen(bool on) {
    auto& c = fullscreenControl();
    c.wished = on;
    if (c.set) c.set(on);
}

void Application::setFullscreenControl(std::function<void(bool)> set, std::function<bool()> get) {
    auto& c = fullscreenControl();
    c.set = std::move(set);
    c.get = std::move(get);
}

// The window has already switched, so set() isn't called again; only the stored wish and the
// listener are brought up to date.
void Application::fullscreenSwitchedAtWindow(bool on) {
    auto& c = fullscreenControl();
    c.wished = on;
    if (c.listener) c.listener(on);
}

void Application::setFullscreenListener(std::function<void(bool)> listener) {
    fullscreenControl().listener = std::move(listener);
}

const char* Application::version() {
    return RB_VERSION;
}

namespace {
// Being optional, it can tell no override from an empty one. An empty override hides the
// environment, and systemLanguage() then answers "en-US".
std::optional<std::string>& localeOverride() {
    static std::optional<std::string> tag;
    return tag;
}
}  // namespace

std::string Application::localeLanguageOf(const char* lcAll, const char* lcMessages, const char* lang) {
    for (const char* val : {lcAll, lcMessages, lang}) {
        // The first variable that isn't empty decides. With lcAll empty and lcMessages
        // "de_DE.UTF-8" the result is "de-DE", whatever lang holds.
        if (!val || !*val) continue;
        std::string s(val);
        // "zh_CN.UTF-8@euro" -> "zh-CN"; the codeset and modifier say nothing of the language.
        if (auto cut = s.find_first_of(".@"); cut != std::string::npos) s.resize(cut);
        // "C.UTF-8" has been cut to "C" by now. It means no language and ends the search, so a
        // later variable isn't tried.
        if (s == "C" || s == "POSIX") return {};
        for (auto& c : s)
            if (c == '_') c = '-';
        return s;
    }
    return {};
}

std::string Application::localeLanguage() {
    if (localeOverride()) return *localeOverride();
    return localeLanguageOf(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

void Application::setLocaleLanguage(std::string tag) {
    localeOverride() = std::move(tag);
}

std::string Application::systemLanguage() {
    std::string tag = localeLanguage();
    return tag.empty() ? "en-US" : tag;
}

}  // namespace eng
