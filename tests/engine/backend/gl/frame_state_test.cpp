// [Backend][Redraw] a frame is drawn only when it would look different: whatever the game changes
// that shows (a ball moving, a material swapped, a label typed, a button's look, a light, the view)
// makes the gathered frame differ from the one on screen; an unchanged frame, or a change under a
// screen-filling backdrop, does not.
#include "eng/backend/gl/frame_state.h"

#include <gtest/gtest.h>

#include <functional>

#include "eng/game_object.h"
#include "eng/render.h"
#include "eng/ui/ui.h"
#include "test_support.h"

namespace {

using eng::Vec2;
using eng::Vec3;
using namespace eng::gl;

// Both the size the frames are gathered at and the screen of the view test, where a strip of 60 at
// the top leaves a region 960 by 480 with its middle at (480, 300).
constexpr Vec2 kScreen{960, 540};

// build() sets every pointer here to the objects it has just created, so pointers read before a
// rebuild must not be used after it. The view is not reset by build().
class Redraw : public rbtest::EngineTest {
public:  // the cases below change the fixture through a reference
    eng::GameObject* ball = nullptr;
    eng::MeshRenderer* ballMesh = nullptr;
    eng::PointLight* light = nullptr;
    eng::Camera* camera = nullptr;
    eng::GameObject* panel = nullptr;
    eng::Button* button = nullptr;
    eng::Image* face = nullptr;
    eng::Text* label = nullptr;
    eng::GameObject* backdrop = nullptr;
    ViewControl view;

    void build() {
        // Set on each build, so a case that resized the screen cannot affect the next one.
        engine.setScreenSize(kScreen);
        scene([&](eng::Scene& s) {
            auto& b = s.createObject("Ball");
            b.transform().setLocalScale(Vec3(0.5f));
            ballMesh = &b.addComponent<eng::MeshRenderer>();
            ballMesh->material = eng::makeMaterial("white", {0.95f, 0.95f, 0.95f, 1});
            ball = &b;
            auto& rail = s.createObject("Rail").addComponent<eng::MeshRenderer>();
            rail.mesh = eng::Mesh::Tube;
            rail.points = {{0, 0, 0}, {3, 0, 0}};
            auto& lamp = s.createObject("Lamp");
            lamp.addComponent<eng::MeshRenderer>().label = "AND";
            light = &lamp.addComponent<eng::PointLight>();
            camera = &s.createObject("Camera").addComponent<eng::Camera>();
            auto& canvas = s.createObject("Canvas");
            canvas.addComponent<eng::Canvas>();
            // Created before the panel, so it comes earlier among the canvas's children: the
            // backdrop test needs the label to show over it.
            auto& back = canvas.createChild("Backdrop");
            back.addComponent<eng::RectTransform>().stretchToParent();
            back.addComponent<eng::Image>().color = {0.2f, 0.3f, 0.4f, 1};
            back.setActive(false);
            backdrop = &back;
            auto& p = canvas.createChild("Panel");
            p.addComponent<eng::RectTransform>().sizeDelta = {400, 200};
            face = &p.addComponent<eng::Image>();
            button = &p.addComponent<eng::Button>();
            auto& t = p.createChild("Label");
            t.addComponent<eng::RectTransform>().stretchToParent();
            label = &t.addComponent<eng::Text>();
            label->text = "开";
            label->fontSize = 40;
            panel = &p;
        });
        frame();
    }
    void resize(Vec2 s) { engine.setScreenSize(s); }
    // Gathers at kScreen whatever the engine's size is, so a case that resizes the screen has to
    // call gatherFrame itself.
    FrameState gather() {
        FrameState f;
        gatherFrame(engine, kScreen, view, f);
        return f;
    }
};

TEST_F(Redraw, AnUnchangedFrameIsTheSameImage) {
    build();
    FrameState a = gather();
    // Time passes but nothing is changed, so the passing of frames alone must not count as a
    // difference.
    frames(3);
    EXPECT_TRUE(sameImage(a, gather()));
    // Guards the comparison above: two empty gathers would also be equal.
    EXPECT_FALSE(a.scene.of(Shape::Sphere).empty());
    // The panel's image and the label's text; the inactive backdrop adds no item.
    EXPECT_EQ(a.ui.size(), 2u);
}

TEST_F(Redraw, EveryChangeThatShowsMakesADifferentImage) {
    struct Case {
        const char* what;
        std::function<void(Redraw&)> change;
    };
    const Case cases[] = {
        {"ball rolls",
         [](Redraw& t) {
             t.ball->transform().translate({0.01f, 0, 0});
         }},
        {"ball turns white to black",
         [](Redraw& t) {
             t.ballMesh->material = eng::makeMaterial("black", {0.1f, 0.1f, 0.1f, 1});
         }},
        {"material tint edited", [](Redraw& t) { t.ballMesh->material->color.g = 0.5f; }},
        {"ball shrinks away", [](Redraw& t) { t.ball->transform().setLocalScale(Vec3(0.25f)); }},
        {"ball destroyed", [](Redraw& t) { t.ball->destroy(); }},
        {"ball hidden", [](Redraw& t) { t.ball->setActive(false); }},
        {"lamp dims", [](Redraw& t) { t.light->intensity = 0.5f; }},
        {"gate relabelled",
         [](Redraw& t) { t.light->gameObject().getComponent<eng::MeshRenderer>()->label = "OR"; }},
        {"camera moves", [](Redraw& t) { t.camera->yaw = 10; }},
        {"typewriter adds a letter", [](Redraw& t) { t.label->text += "始"; }},
        {"label recoloured",
         [](Redraw& t) {
             t.label->color = {1, 0, 0, 1};
         }},
        {"panel pulses",
         [](Redraw& t) {
             t.panel->transform().setLocalScale({1.1f, 1.1f, 1});
         }},
        {"panel fades", [](Redraw& t) { t.face->color.a = 0.5f; }},
        {"button disabled", [](Redraw& t) { t.button->interactable = false; }},
        {"menu opens over the machine", [](Redraw& t) { t.backdrop->setActive(true); }},
        {"screen resized",
         [](Redraw& t) {
             t.resize({1280, 720});
         }},
    };
    for (const Case& c : cases) {
        // A fresh scene for each case keeps changes from adding up, and gives the cases after
        // "ball destroyed" a live ball to work on.
        build();
        FrameState before = gather();
        c.change(*this);
        frame();
        FrameState after;
        // Uses the engine's current size instead of kScreen, or the resize case would gather the
        // same screen twice.
        gatherFrame(engine, engine.screenSize(), view, after);
        EXPECT_FALSE(sameImage(before, after)) << c.what;
    }
}

TEST_F(Redraw, UnderAScreenFillingBackdropOnlyTheInterfaceCounts) {
    build();
    backdrop->setActive(true);
    frame();
    FrameState a = gather();
    EXPECT_GT(a.first, 0u);
    // This move and the camera's turn are the kinds of change the table above expects to count
    // when no backdrop covers them.
    ball->transform().translate({1, 0, 0});  // the machine behind the menu runs on
    camera->yaw = 30;
    frame();
    EXPECT_TRUE(sameImage(a, gather()));
    // Still compared with the gather made before the ball moved, so the label is the only
    // difference that can show.
    label->text = "关";
    frame();
    EXPECT_FALSE(sameImage(a, gather()));
}

TEST_F(Redraw, TheRequestIsTakenOnce) {
    EXPECT_TRUE(engine.takeRedrawRequest());  // a new engine's first frame is drawn
    EXPECT_FALSE(engine.takeRedrawRequest());
    engine.requestRedraw();
    // Two requests before a take count as one: the first take returns true and the second false.
    engine.requestRedraw();
    EXPECT_TRUE(engine.takeRedrawRequest());
    EXPECT_FALSE(engine.takeRedrawRequest());
}

// [Backend][View] Through the real camera: a machine off the screen's centre, seen at a slant, a strip
// reserved at the top, swiped far each way at the zoom's ends: at least half of its box's picture
// stays on screen.
TEST(ViewKeepsMachine, HalfOfTheMachineStaysOnScreenThroughTheRealCamera) {
    CameraParams base;
    base.target = {0, 0, 0};
    base.distance = 30;
    base.pitch = 60;
    base.yaw = -90;
    base.fovY = 30;
    Bounds machine;
    // The box's centre is (0, 0.5, 7) while the camera targets the origin, which puts the machine
    // off centre before any swipe.
    machine.add(Vec3{-2, 0, 3});
    machine.add(Vec3{2, 1, 11});
    const float top = 60;
    ViewControl view;
    double t = 0;
    using K = eng::PointerEvent::Kind;
    // The share of the machine's picture (the box around its corners on screen) inside the screen.
    auto onScreen = [&] {
        // Built anew on each call, so the share reflects the view's state at that moment.
        CameraView cam = makeCameraView(base, view.state(), kScreen, top);
        Bounds seen;
        for (int i = 0; i < 8; ++i) {
            // The three low bits of i pick max or min for x, y and z: i = 5 (binary 101) gives max
            // x, min y, max z, the corner (2, 0, 11).
            Vec3 c((i & 1) ? machine.max.x : machine.min.x, (i & 2) ? machine.max.y : machine.min.y,
                   (i & 4) ? machine.max.z : machine.min.z);
            Vec2 at;
            if (cam.toScreen(c, kScreen, &at)) seen.add(Vec3(at, 0));
        }
        Vec2 lo = glm::max(Vec2(seen.min), Vec2(0, top)), hi = glm::min(Vec2(seen.max), kScreen);
        // Without the clamp to 0, a box off screen on both axes would have two negative sides, and
        // their product would pass for a visible area.
        Vec2 in = glm::max(hi - lo, Vec2(0)), all = Vec2(seen.max - seen.min);
        // A picture larger than the region can never fit whole, so each side is capped at the
        // region's: 480 visible of a picture 1920 wide counts as 480 / 960 = 0.5.
        Vec2 fits = glm::min(all, kScreen - Vec2(0, top));
        return in.x * in.y / (fits.x * fits.y);
    };
    // The same view is used throughout, so each wheel step and swipe starts from where the
    // previous one left the zoom and position.
    for (float wheel : {0.0f, 30.0f, -30.0f}) {
        if (wheel != 0) view.feed({K::Wheel, {480, 300}, 0, wheel}, false, t, 0.05f);
        for (Vec2 d : {Vec2(-4000, 0), Vec2(4000, 0), Vec2(0, -4000), Vec2(0, 4000), Vec2(3000, -3000)}) {
            // Run before the swipe so that it takes in the wheel step just fed, and again after it
            // so that the share is measured on the adjusted view.
            keepMachineInView(view, base, machine, kScreen, top);
            view.feed({K::Down, {480, 300}, 1, 0}, false, t, 0.05f);
            // The whole drag comes in one move, and 4000 is over four screen widths.
            view.feed({K::Move, Vec2(480, 300) + d, 1, 0}, false, t, 0.05f);
            view.feed({K::Up, Vec2(480, 300) + d, 1, 0}, false, t, 0.05f);
            t += 1;
            keepMachineInView(view, base, machine, kScreen, top);
            // The share multiplies both axes, so 0.7 visible on each gives 0.49 and passes; the
            // bound sits slightly under one half.
            EXPECT_GE(onScreen(), 0.45f)
                << "swiped by " << d.x << ", " << d.y << " at zoom " << view.state().zoom;
        }
    }
}

}  // namespace
