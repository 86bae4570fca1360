// The developer overlays. Sections: life and the input hook - building the panels - per-frame
// refresh - the test panels' actions - the auto-player.
#include "dev/DevOverlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "adder/ControlFull.h"
#include "eng/engine.h"
#include "eng/game_object.h"
#include "eng/log.h"
#include "eng/reflect.h"
#include "eng/render.h"
#include "eng/ui/ui.h"
#include "levels/ControlSolo.h"
#include "levels/SoloLogicUI.h"
#include "levels/SoloScore.h"
#include "levels/SoloScoreBit.h"
#include "progress/Mission.h"
#include "shell/LevelCatalogue.h"
#include "shell/Manager.h"
#include "shell/MatManager.h"
#include "shell/Setting.h"
#include "sim/Ball.h"
#include "sim/ControlGame.h"

namespace rb {

namespace {

using eng::Vec2;

constexpr eng::Color kPanel{0.04f, 0.05f, 0.07f, 0.86f};
constexpr eng::Color kInk{0.86f, 0.88f, 0.92f, 1};
constexpr eng::Color kTitle{0.55f, 0.80f, 1.0f, 1};
constexpr eng::Color kKey{0.25f, 0.30f, 0.38f, 1};
constexpr eng::Color kBadge{0.82f, 0.16f, 0.16f, 0.95f};
// Measured from the earliest of the three presses to the release of the last finger. A longer hold
// is still withheld from the game but toggles nothing.
constexpr double kTapSeconds = 0.6;

// A rectangle placed by one of its parent's corners: `anchor` (0 or 1 per axis) is the corner, the
// rectangle's own same corner sits `offset` from it (x right, y up).
eng::GameObject& place(eng::GameObject& parent, const std::string& name, Vec2 anchor, Vec2 offset,
                       Vec2 size) {
    auto& go = parent.createChild(name);
    auto& rt = go.addComponent<eng::RectTransform>();
    rt.anchorMin = rt.anchorMax = anchor;
    rt.pivot = anchor;
    rt.sizeDelta = size;
    rt.setAnchoredPosition(offset);
    return go;
}

// From the parent's top-left corner, y down.
eng::GameObject& topLeft(eng::GameObject& parent, const std::string& name, float x, float y, Vec2 size) {
    // Offsets run upwards in place(), hence the minus: y 44 here puts the rectangle's top edge 44
    // units below its parent's.
    return place(parent, name, {0, 1}, {x, -y}, size);
}

// With catchesPresses left true the rectangle stops presses from reaching what lies under it.
// Parts that are purely drawn, such as the graph's bars, pass false.
eng::Image& fill(eng::GameObject& go, eng::Color c, bool catchesPresses = true) {
    auto& img = go.addComponent<eng::Image>();
    img.color = c;
    img.raycastTarget = catchesPresses;
    return img;
}

eng::Text& text(eng::GameObject& go, const std::string& s, int size, eng::Color ink = kInk,
                eng::TextAlign align = eng::TextAlign::MiddleLeft) {
    auto& t = go.addComponent<eng::Text>();
    t.text = s;
    t.fontSize = size;
    t.color = ink;
    t.alignment = align;
    t.wrap = false;
    t.raycastTarget = false;
    return t;
}

eng::Text& label(eng::GameObject& parent, const std::string& name, float x, float y, Vec2 size,
                 const std::string& s, int fontSize, eng::Color ink = kInk) {
    return text(topLeft(parent, name, x, y, size), s, fontSize, ink);
}

// Returns the button so that the caller can subscribe to it. The caption covers the whole key but
// is no raycast target, so a press lands on the key's own image.
eng::Button& keyButton(eng::GameObject& parent, const std::string& name, float x, float y, Vec2 size,
                       const std::string& caption, eng::Text** labelOut = nullptr) {
    auto& go = topLeft(parent, name, x, y, size);
    fill(go, kKey);
    auto& b = go.addComponent<eng::Button>();
    auto& l = go.createChild("Label");
    l.addComponent<eng::RectTransform>().stretchToParent();
    eng::Text& t = text(l, caption, 24, kInk, eng::TextAlign::MiddleCenter);
    if (labelOut) *labelOut = &t;
    return b;
}

eng::GameObject& panel(eng::GameObject& canvas, const std::string& name, Vec2 anchor, Vec2 offset, Vec2 size,
                       const std::string& title, eng::Text** titleOut = nullptr) {
    auto& go = place(canvas, name, anchor, offset, size);
    fill(go, kPanel);
    eng::Text& t = label(go, "Title", 14, 4, {size.x - 28, 34}, title, 24, kTitle);
    if (titleOut) *titleOut = &t;
    return go;
}

// A tap at a button's centre, as a finger would; false (and why) when it would not reach it.
bool tapButton(eng::Button* b, std::string* why) {
    if (!b) {
        *why = "no such button";
        return false;
    }
    *why = eng::UISystem::whyNotPressable(*b);
    // An empty reason means that the button can be pressed. This has to be asked first, because
    // the queued events below give no answer about whether they hit anything.
    if (!why->empty()) return false;
    Vec2 at = eng::UISystem::screenCenter(*b);
    // The tap is queued, not carried out here, so a caller must let frames pass before it reads
    // the effect.
    eng::engine().queuePointer({eng::PointerEvent::Kind::Down, at, DevOverlay::kPointerId, 0});
    eng::engine().queuePointer({eng::PointerEvent::Kind::Up, at, DevOverlay::kPointerId, 0});
    return true;
}

std::string plural(int n, const char* what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

template <class T>
T* firstLive() {
    // The search is repeated on each call, so a caller that asks again after a scene change does
    // not hold on to an object of the old scene.
    auto all = eng::engine().findAll<T>();
    return all.empty() ? nullptr : all.front();
}

}  // namespace

// ---- life and the input hook

void DevOverlay::awake() {
    eng::engine().setInputHook(this);
}

void DevOverlay::onDestroy() {
    // The hook is cleared only while it is still this object, which leaves one installed later by
    // something else in place. The time scale belongs to the engine and would outlive the
    // component, so turbo is undone here as well.
    if (eng::engine().inputHook() == this) eng::engine().setInputHook(nullptr);
    if (turbo_) eng::engine().setTimeScale(scaleBeforeTurbo_);
}

void DevOverlay::reflect(eng::Reflector& r) {
    RB_REF(r, turboBtu);
}

void DevOverlay::setOpen(bool open) {
    if (open == isOpen()) return;
    if (open) {
        build();
    } else {
        // The row and bar lists are filled by push_back in the builders and used without null
        // checks, so they must be emptied along with the objects they point at; otherwise the next
        // opening would append to dead entries. Resetting frames_ also forgets the last time
        // stamp, so the time spent closed is not measured as one huge frame.
        root_->destroy();
        root_ = nullptr;
        bars_.clear();
        barImages_.clear();
        logRows_.clear();
        consoleRows_.clear();
        frames_ = {};
        drag_.reset();
    }
    eng::Log::info(open ? "Developer overlays on." : "Developer overlays off.");
    changed();
}

bool DevOverlay::key(eng::Key k, bool down) {
    // Both the press and the release of F3 are claimed, but the press alone toggles; acting on
    // both would open and close the overlays with one stroke.
    if (k != eng::Key::F3) return false;
    if (down) toggle();
    return true;
}

// Returns true for an event the gesture withholds. The first two fingers act normally, since a
// third may not come. When it lands, all three ids enter gesture_, and from then on their events
// are withheld until they lift. The overlays toggle when the last of them lifts in time.
bool DevOverlay::threeFingers(const eng::PointerEvent& e) {
    // Fingers only: the mouse is 0, scripted and key presses use ids from 900 up.
    if (!threeFingerTap_ || e.id < 1 || e.id >= 900 || requeueing_) return false;
    const double now = eng::engine().unscaledTime();
    auto inGesture = std::find(gesture_.begin(), gesture_.end(), e.id) != gesture_.end();
    if (e.kind == eng::PointerEvent::Kind::Down) {
        // A second Down with the same id replaces the old entry, so a release that went missing
        // cannot make two fingers count as three.
        std::erase_if(touches_, [&](const Touch& t) { return t.id == e.id; });
        touches_.push_back({e.id, now});
        if (gesture_.empty() && touches_.size() == 3) {
            for (auto& t : touches_) gesture_.push_back(t.id);
            gestureStart_ = std::min({touches_[0].down, touches_[1].down, touches_[2].down});
            return true;  // the third finger reaches nothing
        }
        return inGesture;
    }
    if (e.kind == eng::PointerEvent::Kind::Up)
        std::erase_if(touches_, [&](const Touch& t) { return t.id == e.id; });
    if (!inGesture) return false;
    if (e.kind == eng::PointerEvent::Kind::Up) {
        // Whatever the first two fingers pressed is let go where no button is: no click.
        requeueing_ = true;
        // The flag lets this substitute release through if queuePointer should call the hook at
        // once. If it arrives later, the id has already left gesture_ and the event passes by that
        // route.
        eng::engine().queuePointer({eng::PointerEvent::Kind::Up, {-1e6f, -1e6f}, e.id, 0});
        requeueing_ = false;
        std::erase(gesture_, e.id);
        if (gesture_.empty() && now - gestureStart_ <= kTapSeconds) toggle();
    }
    return true;
}

bool DevOverlay::overLog(Vec2 p) const {
    return logRect_ && logRect_->screenRect().contains(p);
}

bool DevOverlay::pointer(const eng::PointerEvent& e) {
    // Tested before root_, because the gesture must also work while the overlays are closed and
    // there is no root.
    if (threeFingers(e)) return true;
    if (!root_) return false;
    using Kind = eng::PointerEvent::Kind;
    if (e.kind == Kind::Wheel && overLog(e.position)) {
        scrollLog(e.wheel > 0 ? 3 : -3);
        return true;
    }
    // A drag on the log window scrolls it; the press itself lands on the window, not on the game.
    if (e.kind == Kind::Down && overLog(e.position)) {
        drag_ = e.position;
        dragId_ = e.id;
        dragCarry_ = 0;
    } else if (drag_ && e.id == dragId_ && e.kind == Kind::Move) {
        const float row =
            logRows_.empty() ? 24 : std::max(1.0f, logRows_[0]->rectTransform()->screenRect().height());
        dragCarry_ += e.position.y - drag_->y;
        drag_ = e.position;
        // The cast drops the fraction and the carry keeps it, so slow drags add up in both
        // directions. With rows 25 high, three moves of 10 give 30: one line is scrolled and 5 is
        // carried on.
        const int lines = int(dragCarry_ / row);
        if (lines != 0) {
            scrollLog(lines);
            dragCarry_ -= float(lines) * row;
        }
        // The dragging pointer's moves stop here, while its Down and Up fall through to the UI,
        // which therefore sees a complete press.
        return true;
    } else if (drag_ && e.id == dragId_ && e.kind == Kind::Up) {
        drag_.reset();
    }
    return false;
}

void DevOverlay::scrollLog(int lines) {
    const std::size_t most = log_.size() > std::size_t(kLogRows) ? log_.size() - std::size_t(kLogRows) : 0;
    // Signed arithmetic, because lines may be negative: 3 lines back and a step of -5 give -2,
    // which clamps to 0, where an unsigned sum would wrap to the far end. The upper limit keeps
    // the window full: with 50 lines and 10 rows it would be 40. refreshLog() notices the new
    // offset on the next update().
    long next = long(scroll_) + lines;
    scroll_ = std::size_t(std::clamp(next, 0l, long(most)));
    changed();
}

// ---- building the panels

void DevOverlay::build() {
    auto& root = gameObject().createChild("Overlays");
    auto& canvas = root.addComponent<eng::Canvas>();
    canvas.referenceResolution = {1920, 1080};
    canvas.sortingOrder = kSortingOrder;
    root_ = &root;
    buildFrame(root);
    buildLog(root);
    buildConsole(root);
    buildTests(root);
    shownVersion_ = ~0ul;
    shownScroll_ = ~std::size_t(0);
    frameNo_ = 0;
    // The refreshes must follow the builders, as they write into the labels and rows made there.
    // The log is forced so that the new, empty rows are filled whatever version was shown before.
    refreshStats();
    refreshLog(true);
    refreshTests();
}

void DevOverlay::buildFrame(eng::GameObject& canvas) {
    const Vec2 size{620, 250};
    auto& p = panel(canvas, "FrameTime", {0, 1}, {640, -150}, size, "frame time (ms), last 240 frames");
    statsText_ = &label(p, "Stats", 14, 38, {size.x - 28, 30}, "", 20);
    // Margins of 14 on both sides leave 620 - 28 = 592 across. The height is 250 - 86 = 164, which
    // from a top of 74 ends 12 units above the panel's lower edge.
    const float gw = size.x - 28, gh = size.y - 86;
    auto& graph = topLeft(p, "Graph", 14, 74, {gw, gh});
    fill(graph, {0, 0, 0, 0.45f});
    const float barW = gw / kGraphFrames;
    bars_.reserve(kGraphFrames);
    for (int i = 0; i < kGraphFrames; ++i) {
        // Bars start with no height and hang on the graph's lower left corner, so refreshFrame()
        // need only set sizeDelta.y to make them grow upwards. With 240 of them the step is about
        // 2.47 units and the bar about 1.97, leaving a thin gap.
        auto& bar = place(graph, "Bar", {0, 0}, {float(i) * barW, 0}, {std::max(1.0f, barW - 0.5f), 0});
        barImages_.push_back(&fill(bar, {0.35f, 0.80f, 0.40f, 1}, false));
        bars_.push_back(bar.getComponent<eng::RectTransform>());
    }
    // The 60 frames a second budget.
    auto& budget = place(graph, "Budget", {0, 0}, {0, gh * 16.7f / kGraphMaxMs}, {gw, 2});
    fill(budget, {1.0f, 0.55f, 0.15f, 0.9f}, false);
    // The budget line is placed from the bottom, this label from the top. Subtracting the line's
    // height and 26 rests the 24-unit label on the upper edge of the 2-unit line.
    label(graph, "BudgetLabel", 6, gh - gh * 16.7f / kGraphMaxMs - 26, {90, 24}, "16.7", 20,
          {1.0f, 0.6f, 0.2f, 1});
}

void DevOverlay::buildLog(eng::GameObject& canvas) {
    const Vec2 size{620, 400};
    eng::Text* title = nullptr;
    auto& p = panel(canvas, "LogWindow", {0, 1}, {640, -410}, size, "log", &title);
    logTitle_ = title;
    logRect_ = p.getComponent<eng::RectTransform>();
    // Positive steps go back towards older lines, as they do for the wheel and for a drag.
    keyButton(p, "Older", size.x - 130, 4, {56, 34}, "▲").onClick.subscribe(this, "older", [this] {
        scrollLog(5);
    });
    keyButton(p, "Newer", size.x - 68, 4, {56, 34}, "▼").onClick.subscribe(this, "newer", [this] {
        scrollLog(-5);
    });
    for (int i = 0; i < kLogRows; ++i)
        logRows_.push_back(
            &label(p, "Line" + std::to_string(i), 14, 44 + float(i) * 25, {size.x - 28, 25}, "", 19));
}

void DevOverlay::buildConsole(eng::GameObject& canvas) {
    const Vec2 size{610, 300};
    eng::Text* title = nullptr;
    auto& p = panel(canvas, "ErrorConsole", {1, 0}, {-20, 20}, size, "errors and warnings", &title);
    consoleTitle_ = title;
    for (int i = 0; i < kConsoleRows; ++i)
        consoleRows_.push_back(
            &label(p, "Line" + std::to_string(i), 14, 44 + float(i) * 27, {size.x - 28, 27}, "", 19));
}

void DevOverlay::buildTests(eng::GameObject& canvas) {
    const Vec2 size{600, 640};
    auto& p = panel(canvas, "TestPanels", {0, 1}, {20, -150}, size, "test panels");
    label(p, "LevelCaption", 14, 44, {100, 56}, "level", 22);
    // One key per level of the catalogue, narrower when more would not fit beside the caption.
    const float step = std::min(47.0f, (size.x - 124) / float(kLevelCount));
    // The keys start at 110 and share 600 - 124 = 476 units. Ten levels would allow 47.6 and are
    // capped at 47; fourteen get 34 each, with keys 30 wide, and end at 586, 14 short of the
    // panel's edge.
    for (int n = 0; n < kLevelCount; ++n)
        keyButton(p, "Level" + std::to_string(n), 110 + float(n) * step, 44, {step - 4, 56},
                  std::to_string(n))
            .onClick.subscribe(this, "level", [this, n] { jumpToLevel(n); });
    label(p, "SpeedCaption", 14, 110, {100, 56}, "speed", 22);
    for (int s = 1; s <= 4; ++s)
        keyButton(p, "Speed" + std::to_string(s), 110 + float(s - 1) * 62, 110, {56, 56}, std::to_string(s))
            .onClick.subscribe(this, "speed", [this, s] { setSpeed(s); });
    speedText_ = &label(p, "SpeedNow", 370, 110, {210, 56}, "", 22);
    eng::Text* turbo = nullptr;
    auto& turboKey = keyButton(p, "Turbo", 14, 176, {250, 56}, "", &turbo);
    turboKey.onClick.subscribe(this, "turbo", [this] { toggleTurbo(); });
    // Points the reflected reference at the key just built, since closing the overlays destroys
    // the previous one.
    turboBtu = &turboKey;
    turboLabel_ = turbo;
    keyButton(p, "AutoPlay", 280, 176, {306, 56}, "auto-play open rows")
        .onClick.subscribe(this, "auto", [this] { autoPlay(); });
    autoText_ = &label(p, "AutoStatus", 14, 240, {size.x - 28, 30}, "", 20);
    label(p, "CountsCaption", 14, 276, {size.x - 28, 30}, "event subscribers", 22, kTitle);
    // Two columns: the list is long and its lines are short.
    for (int col = 0; col < 2; ++col) {
        auto& counts = topLeft(p, col ? "CountsRight" : "CountsLeft", 14 + float(col) * 290, 308, {280, 320});
        auto& t = counts.addComponent<eng::Text>();
        t.fontSize = 19;
        t.color = kInk;
        t.alignment = eng::TextAlign::UpperLeft;
        t.wrap = false;
        t.raycastTarget = false;
        countsText_[std::size_t(col)] = &t;
    }
}

// The badge has a root of its own, outside "Overlays", so that closing the panels does not remove
// it. Its canvas sorts one step above theirs.
void DevOverlay::ensureBadge() {
    auto& root = gameObject().createChild("ErrorBadge");
    auto& canvas = root.addComponent<eng::Canvas>();
    canvas.referenceResolution = {1920, 1080};
    canvas.sortingOrder = kSortingOrder + 1;
    auto& b = place(root, "Badge", {1, 1}, {-16, -16}, {200, 52});
    fill(b, kBadge, false);  // shown, never pressed: the game keeps what lies under it
    auto& l = b.createChild("Count");
    l.addComponent<eng::RectTransform>().stretchToParent();
    badgeText_ = &text(l, "", 28, eng::Color::white(), eng::TextAlign::MiddleCenter);
    badge_ = &root;
}

// ---- per-frame refresh

void DevOverlay::update() {
    const int errors = log_.errors();
    // This part runs before the test of root_, so errors are shown while the panels are closed
    // too. The badge is created the first time the count differs from the one last recorded and is
    // merely relabelled after that.
    if (errors != badgeCount_) {
        badgeCount_ = errors;
        if (!badge_) ensureBadge();
        if (badgeText_) badgeText_->text = plural(errors, "error");
        changed();
    }
    if (!root_) return;
    eng::engine().stayAwake();  // an open overlay shows the live frame figures
    refreshFrame();
    // The intervals count frames, not time: at 60 frames a second the figures change four times a
    // second and the test panel twice, and both slow down with the frame rate.
    if (frameNo_ % 15 == 0) refreshStats();
    refreshLog(false);
    if (frameNo_ % 30 == 0) refreshTests();
    ++frameNo_;
}

void DevOverlay::refreshFrame() {
    // Read from the steady clock rather than the engine's time, so turbo does not distort the
    // figures.
    const auto now = std::chrono::steady_clock::now();
    // The first call after opening has no earlier stamp and just records one, so measuring starts
    // with the second frame.
    if (frames_.last) {
        const float ms = std::chrono::duration<float, std::milli>(now - *frames_.last).count();
        frames_.ms[std::size_t(frames_.head)] = ms;
        frames_.head = (frames_.head + 1) % kGraphFrames;
        frames_.filled = std::min(frames_.filled + 1, kGraphFrames);
    }
    frames_.last = now;
    if (bars_.empty()) return;
    auto* graph = bars_[0]->gameObject().parent()->getComponent<eng::RectTransform>();
    const float gh = graph ? graph->size().y : 100;
    for (int i = 0; i < kGraphFrames; ++i) {
        // Oldest on the left; frames not measured yet stay empty.
        const int age = kGraphFrames - 1 - i;
        float ms = 0;
        // head is the slot written next, so the newest sample lies just before it. With 240 slots
        // and head 5, age 0 reads slot 4 and age 239 reads slot 5, the oldest. The added multiple
        // keeps the operand of % from going negative, which would give a negative index.
        if (age < frames_.filled)
            ms = frames_.ms[std::size_t((frames_.head - 1 - age + 2 * kGraphFrames) % kGraphFrames)];
        // The height is capped at the top of the graph, but the colour below uses the uncapped
        // time, so a very long frame still shows red.
        bars_[std::size_t(i)]->sizeDelta.y = gh * std::min(ms, kGraphMaxMs) / kGraphMaxMs;
        barImages_[std::size_t(i)]->color = ms <= 16.7f   ? eng::Color{0.35f, 0.80f, 0.40f, 1}
                                            : ms <= 33.4f ? eng::Color{0.95f, 0.78f, 0.25f, 1}
                                                          : eng::Color{0.95f, 0.30f, 0.25f, 1};
    }
    changed();
}

void DevOverlay::refreshStats() {
    // Counting walks every component: a few times a second is enough.
    balls_ = renderers_ = 0;
    for (eng::Component* c : eng::engine().componentsInHierarchy(false)) {
        if (dynamic_cast<Ball*>(c))
            ++balls_;
        else if (dynamic_cast<eng::MeshRenderer*>(c))
            ++renderers_;
    }
    if (!statsText_) return;
    // Averages the newest frames, 60 at most. The rate is taken from the mean time, not from a
    // mean of rates: 60 frames adding up to 1200 ms give 20.0 ms and 50 fps. With nothing measured
    // yet, both figures are 0.
    const int n = std::min(frames_.filled, 60);
    float sum = 0;
    for (int i = 1; i <= n; ++i)
        sum += frames_.ms[std::size_t((frames_.head - i + kGraphFrames) % kGraphFrames)];
    const float avg = n ? sum / float(n) : 0;
    char buf[200];
    std::snprintf(buf, sizeof buf, "%.1f ms  %.0f fps  |  %d draw calls  |  %d balls  |  %d renderers", avg,
                  avg > 0 ? 1000.0f / avg : 0.0f, eng::engine().lastDrawCalls(), balls_, renderers_);
    statsText_->text = buf;
}

void DevOverlay::refreshLog(bool force) {
    // The version is read before the lines. A line that arrives in between raises it again, so the
    // next frame refreshes once more; read afterwards, the version could cover a line that was not
    // copied.
    const unsigned long v = log_.version();
    if (!force && v == shownVersion_ && scroll_ == shownScroll_) return;
    shownVersion_ = v;
    shownScroll_ = scroll_;
    // scroll_ counts back from the newest line, so a view scrolled back still moves on as new
    // lines arrive.
    auto lines = log_.lines(std::size_t(kLogRows), scroll_);
    for (std::size_t i = 0; i < logRows_.size(); ++i) {
        // Bottom-aligned: the newest line sits on the last row.
        const std::size_t blank = logRows_.size() - lines.size();
        // With 10 rows and 3 lines, blank is 7 and rows 7 to 9 are used. The subtraction cannot
        // wrap, because lines() returns no more than the kLogRows asked for, which is also the
        // number of rows built.
        logRows_[i]->text = i < blank ? "" : DevLog::display(lines[i - blank], kLineChars);
    }
    if (logTitle_)
        logTitle_->text = "log: " + std::to_string(log_.size()) + " lines" +
                          (scroll_ ? ", " + std::to_string(scroll_) + " back" : std::string()) +
                          "  (wheel or drag)";
    // Unlike the log window, the console fills from the top, oldest first, and blanks the rows
    // left over.
    auto problems = log_.problems(std::size_t(kConsoleRows));
    for (std::size_t i = 0; i < consoleRows_.size(); ++i)
        consoleRows_[i]->text = i < problems.size() ? DevLog::display(problems[i], kLineChars) : "";
    if (consoleTitle_)
        consoleTitle_->text = plural(log_.errors(), "error") + ", " + plural(log_.warnings(), "warning");
    changed();
}

void DevOverlay::refreshTests() {
    if (speedText_)
        speedText_->text =
            MatManager::Set ? "now " + std::to_string(MatManager::Set->GetSpeed()) : "no Setting here";
    if (turboLabel_) turboLabel_->text = std::string("turbo x4: ") + (turbo_ ? "on" : "off");
    if (autoText_) autoText_->text = "auto-play: " + autoStatus_;
    if (countsText_[0] && countsText_[1]) {
        auto counts = subscriberCounts();
        // Rounded up, so an odd entry goes to the left: 19 entries split into 10 and 9.
        const std::size_t half = (counts.size() + 1) / 2;
        std::string cols[2];
        for (std::size_t i = 0; i < counts.size(); ++i)
            cols[i < half ? 0 : 1] += counts[i].first + "  " + std::to_string(counts[i].second) + "\n";
        countsText_[0]->text = cols[0];
        countsText_[1]->text = cols[1];
    }
    changed();
}

// ---- the test panels' actions

void DevOverlay::jumpToLevel(int level) {
    // maxSceneSet itself is allowed; a key for a level beyond it does nothing.
    if (level < 0 || level > Mission::maxSceneSet) return;
    eng::Log::info("Developer jump to level " + std::to_string(level));
    if (Mission* mis = Manager::Mis.get())
        mis->PlayScene(level);  // no progress recorded: a jump is not a level reached
    else
        eng::engine().loadScene(levelScene(level));
}

void DevOverlay::setSpeed(int speed) {
    // Scenes without this object have no speed to set, and the panel says so in place of a number.
    if (!MatManager::Set) return;
    MatManager::Set->SetSpeed(speed);
    refreshTests();
}

void DevOverlay::toggleTurbo() {
    // The scale found when turbo goes on is saved and later put back as it was, so a change made
    // to it in the meantime is overwritten when turbo goes off.
    turbo_ = !turbo_;
    if (turbo_) {
        scaleBeforeTurbo_ = eng::engine().timeScale();
        eng::engine().setTimeScale(scaleBeforeTurbo_ * kTurbo);
    } else {
        eng::engine().setTimeScale(scaleBeforeTurbo_);
    }
    refreshTests();
}

std::vector<std::pair<std::string, std::size_t>> DevOverlay::subscriberCounts() {
    std::vector<std::pair<std::string, std::size_t>> out = {
        {"ResetPass", ControlGame::ResetPass.count()},
        {"ResetLot", ControlGame::ResetLot.count()},
        {"ResetLotForBall", ControlGame::ResetLotForBall.count()},
        {"PassEnd", ControlGame::PassEnd.count()},
        {"InputEvent", SoloLogicUI::InputEvent.count()},
        {"ResetEvent", SoloLogicUI::ResetEvent.count()},
        {"StartEvent", SoloLogicUI::StartEvent.count()},
        {"ResetScene", SoloLogicUI::ResetScene.count()},
        {"SceneEnd", SoloScore::SceneEnd.count()},
        {"resultSend", SoloScore::resultSend.count()},
        {"ScoreAction", ControlSolo::ScoreAction.count()},
        {"LotActionOnce", ControlFull::LotActionOnce.count()},
        {"StepActionAll", ControlFull::StepActionAll.count()},
        {"StepPause", ControlFull::StepPause.count()},
        {"StepPlaying", ControlFull::StepPlaying.count()},
        {"InputActionA", ControlFull::InputActionA.count()},
        {"InputActionB", ControlFull::InputActionB.count()},
        {"Full.ScoreAction", ControlFull::ScoreAction.count()},
    };
    // ClearEvents is reached through a Mission object, while the others need no instance, so the
    // list has 19 entries with a Mission and 18 without.
    if (Mission* mis = Manager::Mis.get()) out.emplace_back("ClearEvents", mis->ClearEvents.count());
    return out;
}

// ---- the auto-player

void DevOverlay::autoPlay() {
    // A press during a run is ignored; it would otherwise reset the state that the running routine
    // is working from.
    if (autoPlay_.running()) return;
    auto_ = {};
    if (auto* ui = firstLive<SoloLogicUI>()) auto_.panel = &ui->gameObject();
    // The table current now; a completed table may hand over to the next, which is left to the player.
    if (SoloScore* score = firstLive<SoloScore>()) auto_.table = score->bitWork;
    autoPlay_ = startRoutine(autoPlayRows());
}

// The player runs one step a frame from a plain member function: the routine itself holds nothing
// across its waits.
eng::Routine DevOverlay::autoPlayRows() {
    while (autoStep()) co_await eng::nextFrame();
}

void DevOverlay::autoSay(const std::string& s) {
    autoStatus_ = s;
    eng::Log::info("Developer auto-play: " + s);
    refreshTests();
}

// One step of the player: true asks for another call next frame, false ends the routine. The
// phases run Choose, SetA, SetB, Start and Running, then return to Choose until no open row is
// left. All progress is kept in auto_, so the function can start afresh each time.
bool DevOverlay::autoStep() {
    AutoPlayer& p = auto_;
    if (p.wait > 0) {
        --p.wait;
        return true;
    }
    SoloLogicUI* ui = firstLive<SoloLogicUI>();
    // Checked again on each step that does not wait, since the level may change between frames.
    // Comparing the panel with the one remembered at the start also catches a reload, where a
    // panel exists but is a different one.
    if (!ui || p.table.empty() || !p.panel || &ui->gameObject() != p.panel.get()) {
        autoSay(p.runs ? "stopped: the level's panel is gone" : "nothing to play: no truth table here");
        return false;
    }
    std::string why;
    switch (p.phase) {
        case AutoPlayer::Phase::Choose: {
            p.row = nullptr;
            // Takes the first row that is not done. Rows with fewer than two inputs are passed
            // over, because the phases below index 0 and 1 without a check.
            for (auto& r : p.table)
                if (r && !r->done && r->setResult.size() >= 2) {
                    p.row = r;
                    break;
                }
            if (!p.row) {
                autoSay(p.runs ? "done: every row of the table is right"
                               : "nothing to play: every row is right");
                return false;
            }
            const bool a = p.row->setResult[0], b = p.row->setResult[1];
            autoSay("playing " + std::string(a ? "1 " : "0 ") + (b ? "1" : "0"));
            p.phase = AutoPlayer::Phase::SetA;
            return true;
        }
        case AutoPlayer::Phase::SetA:
        case AutoPlayer::Phase::SetB: {
            const bool isA = p.phase == AutoPlayer::Phase::SetA;
            // The phase moves on before the checks, so an early return leads straight to the next
            // step. For a row wanting 1 0 with both inputs at 0, SetA taps, SetB finds nothing to
            // change, and Start follows.
            p.phase = isA ? AutoPlayer::Phase::SetB : AutoPlayer::Phase::Start;
            if (!p.row) return true;
            const bool want = p.row->setResult[isA ? 0 : 1];
            if (want == (isA ? ui->a : ui->b)) return true;
            if (!tapButton(isA ? ui->A_Btu.get() : ui->B_Btu.get(), &why)) {
                autoSay("stopped: input button " + why);
                return false;
            }
            // Leaves two frames for the queued tap to be handled before the next phase acts.
            p.wait = 2;
            return true;
        }
        case AutoPlayer::Phase::Start:
            if (!tapButton(ui->startBtu.get(), &why)) {
                autoSay("stopped: start button " + why);
                return false;
            }
            ++p.runs;
            // The limit of 120 runs on time(), not on the unscaledTime() used for the gesture.
            // Passing it counts as the end of the run, so a row still open then stops the player.
            p.giveUp = eng::engine().time() + 120;
            p.phase = AutoPlayer::Phase::Running;
            // Without this pause Running could find the start button still pressable, before the
            // tap has taken effect, and take the run for finished.
            p.wait = 2;
            return true;
        case AutoPlayer::Phase::Running: {
            // The run is over when the start button takes presses again (or its row is right).
            const bool over = !p.row || p.row->done || eng::engine().time() > p.giveUp ||
                              (ui->startBtu && eng::UISystem::whyNotPressable(*ui->startBtu).empty());
            if (!over) return true;
            // A row left open has to stop the player: Choose would pick the same row again and
            // repeat the run without end.
            if (p.row && !p.row->done) {
                autoSay("stopped: the run left its row open");
                return false;
            }
            p.phase = AutoPlayer::Phase::Choose;
            return true;
        }
    }
    return false;
}

}  // namespace rb
