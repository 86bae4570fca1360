// [Backend][RenderData] the shapes, what the renderer gathers from a scene and from the interface, and
// the camera that frames a machine.
#include <gtest/gtest.h>

#include <cmath>

#include "eng/backend/gl/camera_view.h"
#include "eng/backend/gl/meshes.h"
#include "eng/backend/gl/scene_collect.h"
#include "eng/backend/gl/ui_collect.h"
#include "eng/game_object.h"
#include "eng/render.h"
#include "eng/ui/ui.h"
#include "test_support.h"

namespace {

using eng::Vec2;
using eng::Vec3;
using namespace eng::gl;

TEST(Meshes, ClosedShapesWindOutwardAndHaveUnitSize) {
    struct Case {
        const char* name;
        MeshData mesh;
        Vec3 size;
    };
    const Case cases[] = {{"sphere", makeSphere(24, 12), {1, 1, 1}},
                          {"cube", makeCube(), {1, 1, 1}},
                          {"cylinder", makeCylinder(16), {1, 1, 1}}};
    for (const auto& c : cases) {
        const MeshData& m = c.mesh;
        ASSERT_EQ(m.indices.size() % 3, 0u) << c.name;
        Vec3 lo(1e9f), hi(-1e9f);
        for (const Vec3& p : m.positions) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        EXPECT_LT(glm::length(hi - lo - c.size), 1e-3f) << c.name;
        for (std::size_t i = 0; i < m.indices.size(); i += 3) {
            Vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]],
                 d = m.positions[m.indices[i + 2]];
            Vec3 n = glm::cross(b - a, d - a);
            if (glm::length(n) < 1e-9f) continue;
            // Counter-clockwise about the outward direction, and the vertex normals agree.
            EXPECT_GT(glm::dot(n, (a + b + d) / 3.0f), 0) << c.name << " triangle " << i / 3;
            EXPECT_GT(glm::dot(n, m.normals[m.indices[i]]), 0) << c.name << " triangle " << i / 3;
        }
    }
    MeshData plane = makePlane();
    Vec3 n = glm::cross(plane.positions[plane.indices[1]] - plane.positions[plane.indices[0]],
                        plane.positions[plane.indices[2]] - plane.positions[plane.indices[0]]);
    EXPECT_GT(n.y, 0);
}

class Gather : public rbtest::EngineTest {
protected:
    eng::MaterialPtr white = eng::makeMaterial("white", {0.95f, 0.95f, 0.95f, 1});
    eng::MaterialPtr lit = eng::makeMaterial("lit", {1, 0.9f, 0.5f, 1}, {1, 0.8f, 0.3f, 1});

    eng::MeshRenderer& mesh(eng::GameObject& go, eng::Mesh m, eng::MaterialPtr mat) {
        auto& r = go.addComponent<eng::MeshRenderer>();
        r.mesh = m;
        r.material = std::move(mat);
        return r;
    }
};

TEST_F(Gather, ShapesLightsLabelsAndTheCameraOfTheScene) {
    scene([&](eng::Scene& s) {
        for (int i = 0; i < 3; ++i) {
            auto& ball = s.createObject("Ball" + std::to_string(i));
            ball.transform().setPosition({float(i), 0, 0});
            ball.transform().setLocalScale(Vec3(0.5f));
            mesh(ball, eng::Mesh::Sphere, white);
        }
        auto& rail = s.createObject("Rail");
        rail.transform().setPosition({0, 1, 0});
        auto& r = mesh(rail, eng::Mesh::Tube, white);
        r.points = {{0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {4, 0, 3}};  // runs straight on through (2, 0, 0)
        r.radius = 0.05f;
        auto& hidden = s.createObject("Hidden");
        mesh(hidden, eng::Mesh::Cube, white);
        hidden.setActive(false);
        auto& off = s.createObject("Off");
        mesh(off, eng::Mesh::Cube, white).setEnabled(false);
        auto& gate = s.createObject("Gate");
        gate.transform().setLocalScale({2, 1, 1});
        mesh(gate, eng::Mesh::Cube, white).label = "AND";
        auto& lamp = s.createObject("Lamp");
        mesh(lamp, eng::Mesh::Sphere, lit);
        auto& light = lamp.addComponent<eng::PointLight>();
        light.color = {1, 0.5f, 0, 1};
        light.intensity = 2;
        auto& cam = s.createObject("Camera").addComponent<eng::Camera>();
        cam.distance = 12;
    });
    SceneDraw d;
    collectScene(engine, d);
    EXPECT_EQ(d.of(Shape::Sphere).size(), 3u + 1u);  // balls, lamp
    EXPECT_EQ(d.of(Shape::Joint).size(), 3u);        // the rail's two ends and its corner, not (2, 0, 0)
    ASSERT_EQ(d.of(Shape::Leg).size(), 3u);          // its straight pieces
    EXPECT_EQ(d.of(Shape::Cube).size(), 1u);         // only the gate: hidden and disabled are not drawn
    // The second leg runs from (4,1,0) to (4,1,3): its middle, its length along z, its radius.
    const auto& leg = d.of(Shape::Leg)[2];
    EXPECT_LT(glm::length(Vec3(leg.model[3]) - Vec3(4, 1, 1.5f)), 1e-4f);
    EXPECT_NEAR(glm::length(Vec3(leg.model * eng::Vec4(0, 1, 0, 0))), 3.0f, 1e-4f);
    EXPECT_NEAR(glm::length(Vec3(leg.model * eng::Vec4(1, 0, 0, 0))), 0.1f, 1e-4f);
    EXPECT_NEAR(std::fabs(glm::dot(glm::normalize(Vec3(leg.model * eng::Vec4(0, 1, 0, 0))), Vec3(0, 0, 1))),
                1, 1e-4f);
    // Lamps glow from their material and light with their point light.
    EXPECT_EQ(d.of(Shape::Sphere).back().emission, eng::Vec4(1, 0.8f, 0.3f, 0.5f));
    ASSERT_EQ(d.lights.size(), 1u);
    EXPECT_EQ(d.lights[0].color, Vec3(2, 1, 0));
    ASSERT_EQ(d.labels.size(), 1u);
    EXPECT_EQ(d.labels[0].text, "AND");
    EXPECT_FLOAT_EQ(d.labels[0].radius, 1.0f);
    ASSERT_NE(d.camera, nullptr);
    EXPECT_FLOAT_EQ(d.camera->distance, 12);
    EXPECT_LT(d.bounds.min.x, -0.2f);
    EXPECT_GT(d.bounds.max.z, 2.9f);
}

TEST_F(Gather, AShrunkenBallStillGathersWithoutBadNumbers) {
    scene([&](eng::Scene& s) {
        auto& ball = s.createObject("Ball");
        ball.transform().setLocalScale(Vec3(0));
        mesh(ball, eng::Mesh::Sphere, nullptr);
    });
    SceneDraw d;
    collectScene(engine, d);
    ASSERT_EQ(d.of(Shape::Sphere).size(), 1u);
    const auto& in = d.of(Shape::Sphere)[0];
    for (int k = 0; k < 4; ++k) EXPECT_FALSE(std::isnan(in.inverse0[k]) || std::isnan(in.inverse1[k]));
}

TEST(Camera, WithoutASceneCameraTheViewFramesEverything) {
    Bounds b;
    b.add({-10, 0, -2});
    b.add({30, 4, 6});
    for (Vec2 screen : {Vec2(1920, 1080), Vec2(800, 1200)}) {
        CameraParams p = cameraFor(nullptr, b, screen.x / screen.y);
        CameraView v = makeCameraView(p, {}, screen);
        for (int i = 0; i < 8; ++i) {
            Vec3 c((i & 1) ? b.max.x : b.min.x, (i & 2) ? b.max.y : b.min.y, (i & 4) ? b.max.z : b.min.z);
            Vec2 at;
            ASSERT_TRUE(v.toScreen(c, screen, &at));
            EXPECT_TRUE(at.x >= 0 && at.y >= 0 && at.x <= screen.x && at.y <= screen.y)
                << screen.x << "x" << screen.y << " corner " << i;
        }
    }
}

// A scene framed for 16:9 keeps what it shows across on a narrower window (4:3, or a portrait one):
// the view widens instead of cutting the machine's ends off. Wider windows keep the scene's own field.
TEST(Camera, ANarrowerScreenThanTheFramedOneKeepsTheFramedWidth) {
    eng::Engine engine;
    auto& cam = engine.createObject("Cam").addComponent<eng::Camera>();
    cam.target = {0, 0, 0};
    cam.pitch = 40;
    cam.fovY = 12;
    CameraParams p = cameraFor(&cam, {}, 16.0f / 9);
    const Vec2 framed(1920, 1080);
    CameraView v = makeCameraView(p, {}, framed);
    // A point seen just inside the right edge of the framed screen, on the target's plane.
    Vec3 edge = v.right * (v.worldPerPixel(framed.y) * (framed.x * 0.5f - 4));
    for (Vec2 screen : {Vec2(1024, 768), Vec2(1024, 698), Vec2(768, 1024)}) {
        CameraView n = makeCameraView(p, {}, screen);
        Vec2 at;
        ASSERT_TRUE(n.toScreen(edge, screen, &at));
        EXPECT_TRUE(at.x > 0 && at.x < screen.x) << screen.x << "x" << screen.y << ": x " << at.x;
        EXPECT_GT(at.x, screen.x * 0.98f) << "no more than needed";
    }
    for (Vec2 screen : {framed, Vec2(2560, 1080), Vec2(1280, 650)})
        EXPECT_FLOAT_EQ(makeCameraView(p, {}, screen).fovY, 12) << screen.x << "x" << screen.y;
    // Framed for no shape: the field stays.
    cam.framedAspect = 0;
    EXPECT_FLOAT_EQ(makeCameraView(cameraFor(&cam, {}, 1), {}, Vec2(1024, 768)).fovY, 12);
}

// Below a banner's strip the scene is framed in the room left, as the interface is: what sat at the
// top edge of that room without a strip sits at the strip's lower edge, the target at the room's middle.
TEST(Camera, AStripAtTheTopFramesTheSceneInTheRoomBelowIt) {
    eng::Engine engine;
    auto& cam = engine.createObject("Cam").addComponent<eng::Camera>();
    cam.pitch = 40;
    cam.fovY = 12;
    CameraParams p = cameraFor(&cam, {}, 16.0f / 9);
    const Vec2 screen(1280, 720), room(1280, 650);
    CameraView free = makeCameraView(p, {}, room), below = makeCameraView(p, {}, screen, 70);
    Vec3 high = free.up * (free.worldPerPixel(room.y) * (room.y * 0.5f - 5));
    Vec2 a, b, centre;
    ASSERT_TRUE(free.toScreen(high, room, &a));
    ASSERT_TRUE(below.toScreen(high, screen, &b));
    ASSERT_TRUE(below.toScreen(p.target, screen, &centre));
    EXPECT_NEAR(a.y, 5, 0.5f);
    EXPECT_NEAR(b.y, 75, 0.5f);
    EXPECT_NEAR(b.x, a.x, 0.5f);
    EXPECT_NEAR(centre.y, 70 + 325, 0.5f);
}

TEST(Camera, ScreenAxesFollowTheSceneAndThePlayersView) {
    eng::Engine engine;
    auto& go = engine.createObject("Cam");
    auto& cam = go.addComponent<eng::Camera>();
    cam.target = {0, 0, 0};
    cam.yaw = 0;
    cam.pitch = 30;
    CameraParams p = cameraFor(&cam, {}, 16.0f / 9);
    Vec2 screen(1600, 900), centre, right, up, far;
    CameraView v = makeCameraView(p, {}, screen);
    ASSERT_TRUE(v.toScreen({0, 0, 0}, screen, &centre));
    ASSERT_TRUE(v.toScreen({1, 0, 0}, screen, &right));
    ASSERT_TRUE(v.toScreen({0, 1, 0}, screen, &up));
    ASSERT_TRUE(v.toScreen({0, 0, 5}, screen, &far));
    EXPECT_NEAR(centre.x, 800, 0.5f);
    EXPECT_NEAR(centre.y, 450, 0.5f);
    EXPECT_GT(right.x, centre.x);  // +x to the right
    EXPECT_LT(up.y, centre.y);     // +y up
    EXPECT_LT(far.y, centre.y);    // +z away, so higher on a tilted view
    // Zooming in brings things apart; panning right moves them left.
    CameraView near = makeCameraView(p, {{0, 0}, 0.5f}, screen),
               panned = makeCameraView(p, {{2, 0}, 1}, screen);
    Vec2 nearRight, pannedCentre;
    near.toScreen({1, 0, 0}, screen, &nearRight);
    panned.toScreen({0, 0, 0}, screen, &pannedCentre);
    EXPECT_GT(nearRight.x - 800, right.x - 800);
    EXPECT_LT(pannedCentre.x, 800);
}

class UiGather : public rbtest::EngineTest {
protected:
    eng::Button* button = nullptr;
    eng::Text* label = nullptr;
    void SetUp() override {
        engine.setScreenSize({960, 540});  // half the reference size: everything at scale 0.5
        scene([&](eng::Scene& s) {
            auto& canvas = s.createObject("Canvas");
            canvas.addComponent<eng::Canvas>();
            auto& b = canvas.createChild("Button");
            auto& rt = b.addComponent<eng::RectTransform>();
            rt.sizeDelta = {400, 200};
            auto& img = b.addComponent<eng::Image>();
            img.color = {1, 0.8f, 0.2f, 1};
            b.addComponent<eng::Shadow>().distance = {4, -6};
            button = &b.addComponent<eng::Button>();
            auto& t = b.createChild("Label");
            t.addComponent<eng::RectTransform>().stretchToParent();
            label = &t.addComponent<eng::Text>();
            label->text = "开始";
            label->fontSize = 40;
            auto& gone = canvas.createChild("Gone");
            gone.addComponent<eng::RectTransform>();
            gone.addComponent<eng::Image>();
            gone.setActive(false);
        });
    }
};

TEST_F(UiGather, ItemsCarryLooksShadowsAndScaledText) {
    std::vector<UiItem> items;
    collectUi(items);
    ASSERT_EQ(items.size(), 3u);  // the face's shadow, the face, the label
    EXPECT_TRUE(items[0].shadow);
    EXPECT_EQ(items[1].kind, UiItem::Kind::Fill);
    EXPECT_GT(items[1].corner, 0);  // a button face has rounded corners
    EXPECT_EQ(items[1].rect.min, Vec2(380, 220));
    EXPECT_EQ(items[1].rect.max, Vec2(580, 320));
    // The shadow sits 4 right and 6 down in canvas units, halved on this screen.
    EXPECT_EQ(items[0].rect.min, Vec2(382, 223));
    EXPECT_EQ(items[2].kind, UiItem::Kind::Text);
    EXPECT_EQ(items[2].pixelSize, 20);
    EXPECT_FLOAT_EQ(items[2].wrapWidth, 200);
    EXPECT_EQ(items[2].ink, eng::Vec4(0, 0, 0, 1));

    button->interactable = false;  // the disabled look multiplies into the face
    collectUi(items);
    eng::Color d = button->disabledColor;
    EXPECT_EQ(items[1].color, eng::Vec4(1 * d.r, 0.8f * d.g, 0.2f * d.b, d.a));

    button->gameObject().transform().setLocalScale({1.5f, 1.5f, 1});  // a pulse
    collectUi(items);
    EXPECT_FLOAT_EQ(items[2].scale, 1.5f);
    EXPECT_EQ(items[2].pixelSize, 20);  // laid out once, drawn bigger
}

TEST_F(UiGather, TheFocusRingShowsAfterAKeyAndHidesAtATap) {
    std::vector<UiItem> items;
    eng::UISystem::focus(button);
    collectUi(items);
    EXPECT_EQ(items.size(), 3u);  // focused by no key: no ring
    engine.queueKey(eng::Key::Return, true);
    frame();
    collectUi(items);
    ASSERT_EQ(items.size(), 3u + 8u);
    const eng::Rect face = items[1].rect;
    auto bounds = [&](std::size_t first) {
        eng::Rect r = items[first].rect;
        for (std::size_t i = first; i < first + 4; ++i) {
            EXPECT_EQ(items[i].kind, UiItem::Kind::Fill);
            EXPECT_EQ(items[i].color, items[first].color);
            r.min = glm::min(r.min, items[i].rect.min);
            r.max = glm::max(r.max, items[i].rect.max);
        }
        return r;
    };
    // Two bands of 3 pixels at least round the face, the inner one light, the outer one dark.
    eng::Rect inner = bounds(3), outer = bounds(7);
    EXPECT_EQ(inner.min, face.min - Vec2(3, 3));
    EXPECT_EQ(outer.max, face.max + Vec2(6, 6));
    auto luminance = [](eng::Vec4 c) {
        auto lin = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
        return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
    };
    EXPECT_GE((luminance(items[3].color) + 0.05f) / (luminance(items[7].color) + 0.05f), 3.0f);

    engine.queueKey(eng::Key::Return, false);
    eng::Vec2 at = eng::UISystem::screenCenter(*button);
    engine.queuePointer({eng::PointerEvent::Kind::Down, at, 0, 0});
    frame();
    collectUi(items);
    EXPECT_EQ(items.size(), 3u);
}

TEST_F(UiGather, AScreenFillingBackdropHidesWhatIsBehindIt) {
    std::vector<UiItem> items;
    collectUi(items);
    eng::Vec4 clear(0.1f, 0.1f, 0.1f, 1);
    EXPECT_EQ(firstVisible(items, {960, 540}, &clear), 0u);  // nothing covers the screen
    EXPECT_EQ(clear, eng::Vec4(0.1f, 0.1f, 0.1f, 1));

    UiItem backdrop;
    backdrop.rect = {{0, 0}, {960, 540}};
    backdrop.color = {0.2f, 0.3f, 0.4f, 1};
    items.insert(items.begin(), backdrop);
    EXPECT_EQ(firstVisible(items, {960, 540}, &clear), 1u);  // drawn from the button's shadow on
    EXPECT_EQ(clear, backdrop.color);

    // See-through, rounded or smaller, it hides nothing.
    for (auto change : {+[](UiItem& b) { b.color.a = 0.9f; }, +[](UiItem& b) { b.corner = 4; },
                        +[](UiItem& b) { b.rect.max.x = 900; }}) {
        UiItem b = backdrop;
        change(b);
        items[0] = b;
        EXPECT_EQ(firstVisible(items, {960, 540}, &clear), 0u);
    }
}

}  // namespace
