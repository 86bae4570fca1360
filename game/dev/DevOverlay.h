#pragma once
// DevOverlay: the developer overlays, drawn over the game with the interface widgets: a frame-time
// graph, the log window (colour tags shown as colours), the error console with its count badge, and
// test panels (jump to a level, run speed, turbo, auto-play of the current table's open rows, the
// level events' subscriber counts).
//
// F3 opens and closes them in every build (a key the game never sees). A three-finger tap does too
// (its touches never reach the game), but only in a run that enabled it (--dev, which also starts with
// them open): a child's palm on a phone must not open them. They take only the presses that land on
// them: everywhere else the game gets its presses as before.
//
// Closed, they cost nothing but the log copy (DevLog) and one flag test a frame: no objects, no
// draws, no input taken but F3 and three-finger taps. The badge appears, over the game, once an error
// has been logged, and stays.
#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dev/DevLog.h"
#include "eng/component.h"
#include "eng/input_hook.h"
#include "eng/object.h"
#include "eng/routine.h"

namespace eng {
class Button;
class GameObject;
class Image;
class RectTransform;
class Text;
}  // namespace eng

namespace rb {

class SoloScoreBit;

class DevOverlay : public eng::Component, public eng::InputHook {
    RB_COMPONENT(DevOverlay)
public:
    static constexpr int kGraphFrames = 240;
    static constexpr float kGraphMaxMs = 50.0f;
    static constexpr int kLogRows = 14;
    static constexpr int kConsoleRows = 9;
    static constexpr std::size_t kLineChars = 56;
    // The pointer id of the auto-player's presses, apart from the mouse (0), fingers (1..) and keys.
    static constexpr int kPointerId = 901;
    static constexpr float kTurbo = 4.0f;
    static constexpr int kSortingOrder = 10000;

    void awake() override;
    void onDestroy() override;
    void update() override;
    void reflect(eng::Reflector& r) override;

    bool isOpen() const { return static_cast<bool>(root_); }
    void setOpen(bool open);
    void toggle() { setOpen(!isOpen()); }
    // Whether a three-finger tap toggles them; off unless the run asked for the overlays.
    void setThreeFingerTap(bool on) { threeFingerTap_ = on; }
    bool threeFingerTap() const { return threeFingerTap_; }

    // The input hook: F3, three-finger taps, and the log window's wheel and drag.
    bool key(eng::Key k, bool down) override;
    bool pointer(const eng::PointerEvent& e) override;

    // The one place an open overlay says its picture changed: a frame drawn only on change must be
    // drawn. takeRedraw() reads and clears it.
    void changed() { redraw_ = true; }
    bool takeRedraw() {
        bool r = redraw_;
        redraw_ = false;
        return r;
    }

    const DevLog& log() const { return log_; }
    // The overlays' object while open; the badge's once an error happened.
    eng::GameObject* root() const { return root_.get(); }
    eng::GameObject* badge() const { return badge_.get(); }
    // Lines scrolled back from the newest in the log window.
    std::size_t logScroll() const { return scroll_; }
    void scrollLog(int lines);

    // ---- the test panels' actions
    // Through the scene flow when the boot scene ran (the level-leaving event is raised), else directly.
    void jumpToLevel(int level);
    void setSpeed(int speed);
    // A developer's fast-forward: kTurbo steps of the game for every one of real time.
    void toggleTurbo();
    bool turbo() const { return turbo_; }
    // Plays the current table's open rows through the panel's real buttons, one run a row, and stops
    // when none is left (or a run leaves its row open, or the panel is gone). Its progress is logged.
    void autoPlay();
    bool autoPlaying() const { return autoPlay_.running(); }
    // Each level event with its subscriber count, as the panel lists them.
    static std::vector<std::pair<std::string, std::size_t>> subscriberCounts();

private:
    struct FrameStats {
        std::array<float, kGraphFrames> ms{};
        int head = 0, filled = 0;
        std::optional<std::chrono::steady_clock::time_point> last;
    };
    struct Touch {
        int id;
        double down;
    };

    void build();
    void buildFrame(eng::GameObject& canvas);
    void buildLog(eng::GameObject& canvas);
    void buildConsole(eng::GameObject& canvas);
    void buildTests(eng::GameObject& canvas);
    void ensureBadge();
    void refreshFrame();
    void refreshStats();
    void refreshLog(bool force);
    void refreshTests();
    eng::Routine autoPlayRows();
    bool autoStep();
    void autoSay(const std::string& s);
    bool overLog(eng::Vec2 p) const;
    bool threeFingers(const eng::PointerEvent& e);

    DevLog log_;
    eng::Ref<eng::GameObject> root_, badge_;
    eng::Ref<eng::Text> badgeText_;
    int badgeCount_ = 0;
    bool redraw_ = false;
    bool turbo_ = false;
    float scaleBeforeTurbo_ = 1;

    FrameStats frames_;
    std::vector<eng::Ref<eng::RectTransform>> bars_;
    std::vector<eng::Ref<eng::Image>> barImages_;
    eng::Ref<eng::Text> statsText_;
    unsigned long frameNo_ = 0;
    int balls_ = 0, renderers_ = 0;

    std::vector<eng::Ref<eng::Text>> logRows_, consoleRows_;
    eng::Ref<eng::Text> logTitle_, consoleTitle_;
    eng::Ref<eng::RectTransform> logRect_;
    unsigned long shownVersion_ = ~0ul;
    std::size_t scroll_ = 0, shownScroll_ = ~std::size_t(0);
    std::optional<eng::Vec2> drag_;
    int dragId_ = -1;
    float dragCarry_ = 0;

    eng::Ref<eng::Text> speedText_, turboLabel_, autoText_;
    eng::Ref<eng::Button> turboBtu;  // while open; a script presses it as DevOverlay.turboBtu
    std::array<eng::Ref<eng::Text>, 2> countsText_;
    std::string autoStatus_ = "idle";
    struct AutoPlayer {
        enum class Phase { Choose, SetA, SetB, Start, Running };
        eng::Ref<eng::GameObject> panel;
        std::vector<eng::Ref<SoloScoreBit>> table;
        eng::Ref<SoloScoreBit> row;
        Phase phase = Phase::Choose;
        int wait = 0, runs = 0;
        double giveUp = 0;
    } auto_;
    eng::RoutineHandle autoPlay_;

    std::vector<Touch> touches_;
    std::vector<int> gesture_;  // the fingers of a three-finger tap under way
    bool threeFingerTap_ = false;
    double gestureStart_ = 0;
    bool requeueing_ = false;
};

}  // namespace rb
