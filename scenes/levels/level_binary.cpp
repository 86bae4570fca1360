// Level 6, the binary lesson. Sections: the board · writing a step · the seven steps · the level.
//
// A shelf of four slots holds marbles, bit 0 on the right: a white marble is 1, a black one 0, and each
// marble carries its digit. Under the slots the place values 1, 2, 4, 8 appear in step 4; above the
// shelf a readout shows the numbers. The steps, each reporting its number at its end:
//   1 counting in tens: 7, 8, 9, then 10 (a carry to the left)
//   2 a white marble is 1, a black one 0: they roll in and bounce in turn
//   3 one bit counts 0, 1, and 1 + 1 = 10: the bit goes back to 0 and a carry drops in on its left
//   4 the place values 1, 2, 4, 8 appear from the right
//   5 four marbles count from 0000 to 1111, 0 to 15
//   6 reading 1011: 8 + 2 + 1 = 11
//   7 1111 = 15 is the largest, 0000 = 0 the smallest: 16 numbers
// Every step keys the whole board at its start, so it looks the same however the last step ended. The
// readout holds numbers and signs only: every word the player reads comes from the text table.
#include "levels/level_binary.h"

#include <array>
#include <memory>
#include <string>

#include "eng/anim/animator.h"
#include "eng/game_object.h"
#include "eng/render.h"
#include "eng/ui/ui.h"
#include "level_scene.h"
#include "levels/AnimReport.h"
#include "levels/BinaryAnimShow.h"
#include "menus/SceneSytem.h"
#include "prefabs/palette.h"
#include "ui_kit.h"

namespace rb::scenes {

using eng::AnimClip;
using eng::Color;
using eng::GameObject;
using eng::Vec3;

namespace {

// ---- the board
constexpr int kBits = 4;
constexpr float kGap = 2.0f;       // between slots
constexpr float kBallSize = 1.3f;  // diameter
constexpr float kBallY = 0.65f;    // resting on the shelf
constexpr float kEnterX = 11.0f;   // marbles roll in from off the screen on the right
constexpr float kDropY = 4.5f;     // and a carry drops in from above
constexpr float kPlaceY = -0.72f, kPlaceZ = -1.0f, kPlaceSize = 0.7f;

constexpr Color kReadoutInk{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color kReadoutGold{1.0f, 0.80f, 0.25f, 1.0f};
constexpr const char* kCarry = "<color=#FFC940>";  // the digit a carry brings
constexpr const char* kEnd = "</color>";

std::string bitPath(int i) {
    return "Board/Bit" + std::to_string(i);
}
std::string placePath(int i) {
    return "Board/Place" + std::to_string(i);
}
constexpr const char* kReadout = "Readout";

Vec3 slotAt(int i) {
    return {(1.5f - float(i)) * kGap, kBallY, 0};
}

// Four digits, bit 3 first, as the shelf shows them.
std::string digits(unsigned v) {
    std::string s;
    for (int i = kBits - 1; i >= 0; --i) s += (v >> i) & 1 ? '1' : '0';
    return s;
}

GameObject& shape(GameObject& parent, const std::string& name, eng::Mesh mesh, const eng::MaterialPtr& m,
                  Vec3 at, Vec3 size) {
    auto& go = parent.createChild(name);
    go.transform().setLocalPosition(at);
    go.transform().setLocalScale(size);
    auto& r = go.addComponent<eng::MeshRenderer>();
    r.mesh = mesh;
    r.material = m;
    return go;
}

// The shelf, its slots, the place values (hidden until step 4) and the four marbles (hidden until a step
// shows them); a marble is a white and a black ball, one of them shown.
void makeBoard(GameObject& lesson) {
    const auto& p = prefabs::palette();
    auto& board = lesson.createChild("Board");
    shape(board, "Shelf", eng::Mesh::Cube, p.rail, {3.5f, -0.15f, 0}, {17.0f, 0.3f, 1.8f});
    for (int i = 0; i < kBits; ++i) {
        Vec3 at = slotAt(i);
        shape(board, "Slot" + std::to_string(i), eng::Mesh::Disc, p.slot, {at.x, 0.02f, 0}, {1.6f, 1, 1.6f});
    }
    static const char* kPlaces[kBits] = {"1", "2", "4", "8"};
    for (int i = 0; i < kBits; ++i) {
        Vec3 at = slotAt(i);
        auto& place = shape(board, "Place" + std::to_string(i), eng::Mesh::Label, nullptr,
                            {at.x, kPlaceY, kPlaceZ}, Vec3(kPlaceSize));
        place.getComponent<eng::MeshRenderer>()->label = kPlaces[i];
        place.setActive(false);
    }
    for (int i = 0; i < kBits; ++i) {
        auto& bit = board.createChild("Bit" + std::to_string(i));
        bit.transform().setLocalPosition(slotAt(i));
        auto& white = shape(bit, "White", eng::Mesh::Sphere, p.ballWhite, {0, 0, 0}, Vec3(kBallSize));
        white.getComponent<eng::MeshRenderer>()->label = "1";
        auto& black = shape(bit, "Black", eng::Mesh::Sphere, p.ballBlack, {0, 0, 0}, Vec3(kBallSize));
        black.getComponent<eng::MeshRenderer>()->label = "0";
        white.setActive(false);
        bit.setActive(false);
    }
}

// ---- writing a step
// What the board shows when a step starts.
struct Pose {
    std::array<bool, kBits> shown{};
    unsigned value = 0;  // bit i is marble i's colour
    bool places = false;
    std::string readout;
};

// Writes one step's clip: the start pose keyed at 0, then what happens, holding every moving value
// until it moves so that the interpolation starts where the last motion left it.
class Step {
public:
    Step(int n, const Pose& start) : n_(n), clip_("Step" + std::to_string(n)) {
        for (int i = 0; i < kBits; ++i) {
            pos_[std::size_t(i)] = slotAt(i);
            clip_.active(bitPath(i), 0, start.shown[std::size_t(i)]);
            clip_.position(bitPath(i), 0, slotAt(i));
            clip_.scale(bitPath(i), 0, Vec3(1));
            colour(i, 0, (start.value >> i) & 1);
            clip_.active(placePath(i), 0, start.places);
            clip_.scale(placePath(i), 0, Vec3(kPlaceSize));
        }
        clip_.text(kReadout, 0, start.readout);
        clip_.color(kReadout, 0, kReadoutInk);
    }

    // Marble i turns to v at t, with a little bounce.
    void flip(int i, float t, bool v) {
        colour(i, t, v);
        bounce(i, t);
    }
    void bounce(int i, float t) {
        clip_.scale(bitPath(i), t, Vec3(1));
        clip_.scale(bitPath(i), t + 0.1f, Vec3(1.18f));
        clip_.scale(bitPath(i), t + 0.22f, Vec3(1));
    }
    // Marble i, of colour v, rolls along the shelf into its slot from the right.
    void rollIn(int i, float t0, float t1, bool v) { arrive(i, t0, t1, {kEnterX, kBallY, 0}, v); }
    // Marble i, of colour v, drops into its slot from above.
    void dropIn(int i, float t0, float t1, bool v) { arrive(i, t0, t1, slotAt(i) + Vec3(0, kDropY, 0), v); }
    void showPlace(int i, float t) {
        clip_.active(placePath(i), t, true);
        clip_.scale(placePath(i), t, Vec3(kPlaceSize));
        clip_.scale(placePath(i), t, Vec3(0.1f));
        clip_.scale(placePath(i), t + 0.15f, Vec3(kPlaceSize * 1.3f));
        clip_.scale(placePath(i), t + 0.3f, Vec3(kPlaceSize));
    }
    void readout(float t, std::string text) { clip_.text(kReadout, t, std::move(text)); }
    void readoutColour(float t0, float t1, Color to) {
        clip_.color(kReadout, t0, readoutInk_);
        clip_.color(kReadout, t1, to);
        readoutInk_ = to;
    }

    // The step reports its number when it has played to the end.
    AnimClip finish(float t) {
        clip_.length = t;
        clip_.event(t, "ReportEnd", n_);
        return clip_;
    }

private:
    void colour(int i, float t, bool v) {
        clip_.active(bitPath(i) + "/White", t, v);
        clip_.active(bitPath(i) + "/Black", t, !v);
    }
    void arrive(int i, float t0, float t1, Vec3 from, bool v) {
        auto& at = pos_[std::size_t(i)];
        clip_.position(bitPath(i), t0, at);  // held until now, then a jump to the way in
        clip_.position(bitPath(i), t0, from);
        clip_.position(bitPath(i), t1, slotAt(i));
        at = slotAt(i);
        clip_.active(bitPath(i), t0, true);
        colour(i, t0, v);
        bounce(i, t1);
    }

    int n_;
    AnimClip clip_;
    std::array<Vec3, kBits> pos_{};
    Color readoutInk_ = kReadoutInk;
};

Pose nothing() {
    return {};
}
Pose fourBlack(bool places) {
    Pose p;
    p.shown = {true, true, true, true};
    p.places = places;
    return p;
}

// ---- the seven steps
AnimClip stepTens() {
    Step s(1, nothing());
    s.readout(0.3f, "7");
    s.readout(1.0f, "8");
    s.readout(1.7f, "9");
    s.readout(2.5f, "9 + 1 = ?");
    s.readout(3.3f, std::string("9 + 1 = ") + kCarry + "1" + kEnd + "0");
    return s.finish(4.4f);
}

AnimClip stepColours() {
    Step s(2, nothing());
    s.rollIn(2, 0.3f, 1.3f, true);
    s.rollIn(1, 2.0f, 2.8f, false);
    s.bounce(2, 3.1f);
    s.bounce(1, 3.5f);
    return s.finish(4.0f);
}

AnimClip stepCarry() {
    Pose start;
    start.shown[0] = true;
    start.readout = "0";
    Step s(3, start);
    s.flip(0, 0.9f, true);
    s.readout(0.95f, "0 + 1 = 1");
    s.readout(2.0f, "1 + 1 = ?");
    s.flip(0, 2.8f, false);
    s.dropIn(1, 2.8f, 3.25f, true);
    s.readout(3.3f, std::string("1 + 1 = ") + kCarry + "1" + kEnd + "0");
    return s.finish(4.5f);
}

AnimClip stepPlaces() {
    Step s(4, fourBlack(false));
    const char* texts[kBits] = {"1", "1 → 2", "1 → 2 → 4", "1 → 2 → 4 → 8"};
    for (int i = 0; i < kBits; ++i) {
        float t = 0.4f + 0.75f * float(i);
        s.showPlace(i, t);
        s.bounce(i, t);
        s.readout(t, texts[i]);
    }
    return s.finish(4.4f);
}

AnimClip stepCounting() {
    Pose start = fourBlack(true);
    start.readout = "0000 = 0";
    Step s(5, start);
    constexpr float kFirst = 0.5f, kPace = 0.45f;
    for (unsigned v = 1; v < 16; ++v) {
        float t = kFirst + kPace * float(v - 1);
        unsigned changed = v ^ (v - 1);  // the bit that becomes 1 and the carries it clears
        for (int i = 0; i < kBits; ++i)
            if ((changed >> i) & 1) s.flip(i, t, (v >> i) & 1);
        s.readout(t, digits(v) + " = " + std::to_string(v));
    }
    return s.finish(kFirst + kPace * 14 + 1.2f);
}

AnimClip stepReading() {
    Pose start = fourBlack(true);
    start.value = 0b1011;
    start.readout = "1011";
    Step s(6, start);
    s.bounce(3, 0.8f);
    s.readout(0.8f, "1011 = 8");
    s.bounce(1, 1.6f);
    s.readout(1.6f, "1011 = 8 + 2");
    s.bounce(0, 2.4f);
    s.readout(2.4f, "1011 = 8 + 2 + 1");
    s.readout(3.2f, "1011 = 8 + 2 + 1 = 11");
    s.readoutColour(3.2f, 3.6f, kReadoutGold);
    return s.finish(4.4f);
}

AnimClip stepLargest() {
    Pose start = fourBlack(true);
    start.readout = "0000 = 0";
    Step s(7, start);
    for (int i = 0; i < kBits; ++i) s.flip(i, 1.2f + 0.3f * float(i), true);
    s.readout(2.4f, "1111 = 8 + 4 + 2 + 1 = 15");
    s.readoutColour(2.4f, 2.8f, kReadoutGold);
    s.readout(3.6f, "0000 … 1111 = 0 … 15");
    return s.finish(4.6f);
}

void makeAnimation(eng::Animator& a) {
    a.addState("Start").transitions = {eng::AnimTransition::onTrigger("Step", "Step1")};
    const AnimClip steps[] = {stepTens(),     stepColours(), stepCarry(),  stepPlaces(),
                              stepCounting(), stepReading(), stepLargest()};
    auto report = std::make_shared<AnimReport>();
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        auto& st = a.addState(steps[i].name, steps[i]);
        st.behaviours.push_back(report);
        if (i + 1 < std::size(steps))
            st.transitions = {eng::AnimTransition::onTrigger("Step", "Step" + std::to_string(i + 2))};
    }
}

// The shelf fills the screen's middle, between the readout and the narrator; seen from a little farther
// when the lesson opens at the large text size, so the taller narrator leaves the place values clear.
void frameBoard(eng::Camera& cam) {
    cam.target = {0.0f, 0.1f, 0.0f};
    cam.distance = eng::UISystem::textScale() > 1 ? 15.0f : 12.0f;
    cam.yaw = 0;
    cam.pitch = 14;
    cam.fovY = 30;
    cam.background = palette::kBackdrop;
}

}  // namespace

// ---- the level
void buildBinaryLevel(eng::Scene& scene, int number) {
    LevelScene level = makeLevelScene(scene, number);
    frameBoard(*level.camera);

    auto& lesson = makeFill(*level.canvas, "BinaryAnimShow");
    auto& animator = lesson.addComponent<eng::Animator>();
    auto& show = lesson.addComponent<BinaryAnimShow>();
    makeBoard(lesson);
    makeAnimation(animator);
    auto& readout = makeLabel(lesson, kReadout, {0, 330}, {1700, 150}, "", 76, kReadoutInk);

    auto& narrator = makePanel(lesson, "Narrator", {-160, -395}, {1480, 210}, palette::kBubble);
    auto& speak = makeLabel(narrator, "Speak", {0, 0}, {1400, 180}, "", kBodyText, palette::kInk);
    speak.alignment = eng::TextAlign::MiddleLeft;
    // At the large text size: the readout narrower (its longest line still fits) and clear of the
    // buttons above it; the narrator taller, from the left edge to Next, so its lines wrap at the same
    // width and take the height they grow by.
    auto rectOf = [](eng::GameObject& go) -> eng::RectTransform& {
        return *go.getComponent<eng::RectTransform>();
    };
    rectOf(readout.gameObject()).largeTextResize = {-200, 0};
    rectOf(readout.gameObject()).largeTextShift = {0, -75};
    rectOf(narrator).largeTextResize = {20, 118};
    rectOf(narrator).largeTextShift = {-40, 29};
    rectOf(speak.gameObject()).largeTextResize = {-236, 48};
    auto& next = makeButton(lesson, "NextBtn", {770, -395}, {300, 170});
    fromTable(labelOf(next), "BinaryNext");
    next.onClick.subscribe(&show, "sound", [&show] { show.OnClickSound(0); });

    show.speak = &speak;
    show.nextBtu = &next;
    show.anim = &animator;

    // The lesson finds the system menu among its parent's children; the menu goes there last, so that
    // its panel still covers the lesson when it is open.
    GameObject& menu = level.system->gameObject();
    menu.setParent(nullptr);
    menu.setParent(level.canvas);
}

}  // namespace rb::scenes
