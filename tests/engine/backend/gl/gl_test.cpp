// [Backend][GL] a fixture scene drawn by the real window backend (a virtual display and Mesa's software
// renderer in CI): lit balls in their colours, a rail, a glowing lamp, a labelled gate, a button with a
// Chinese label; instancing, the player's drag moving the view, screenshots, a silent start without a
// sound device, and the window's icon.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "eng/application.h"
#include "eng/backend/gl/camera_view.h"
#include "eng/backend/gl/png.h"
#include "eng/backend/sdl.h"
#include "eng/game_object.h"
#include "eng/log.h"
#include "eng/render.h"
#include "eng/ui/ui.h"
#include "test_support.h"

namespace {

using eng::Vec2;
using eng::Vec3;

constexpr int kW = 640, kH = 360;

struct Picture {
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    Vec3 at(Vec2 p) const {
        int x = std::clamp(int(p.x), 0, w - 1), y = std::clamp(int(p.y), 0, h - 1);
        const std::uint8_t* px = &rgba[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4];
        return {float(px[0]), float(px[1]), float(px[2])};
    }
};

std::string show(Vec3 c) {
    return std::to_string(int(c.r)) + "," + std::to_string(int(c.g)) + "," + std::to_string(int(c.b));
}

float luma(Vec3 c) {
    return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
}

class Gl : public rbtest::EngineTest {
protected:
    static inline std::unique_ptr<eng::SdlPlatform> window;  // one window for the whole suite
    eng::Camera* camera = nullptr;
    eng::Button* button = nullptr;
    eng::MaterialPtr white = eng::makeMaterial("white", {0.95f, 0.95f, 0.92f, 1});
    eng::MaterialPtr black = eng::makeMaterial("black", {0.10f, 0.10f, 0.12f, 1});
    eng::MaterialPtr rail = eng::makeMaterial("rail", {0.55f, 0.45f, 0.35f, 1});
    eng::MaterialPtr lamp = eng::makeMaterial("lamp", {1, 0.85f, 0.4f, 1}, {1, 0.7f, 0.2f, 1});
    std::string dir =
        (std::filesystem::temp_directory_path() / ("rb_gl_" + std::to_string(::getpid()))).string();

    static void SetUpTestSuite() {
        eng::WindowOptions o;
        o.width = kW;
        o.height = kH;
        o.vsync = false;
        o.maxFps = 0;
        o.audio = false;
        std::string why;
        window = eng::SdlPlatform::create(o, &why);
        ASSERT_TRUE(window) << why;
    }
    static void TearDownTestSuite() { window.reset(); }

    eng::MeshRenderer& mesh(eng::GameObject& go, eng::Mesh m, const eng::MaterialPtr& mat) {
        auto& r = go.addComponent<eng::MeshRenderer>();
        r.mesh = m;
        r.material = mat;
        return r;
    }

    void TearDown() override {
        if (!std::getenv("RB_KEEP_SHOTS")) std::filesystem::remove_all(dir);
    }

    void SetUp() override {
        ASSERT_TRUE(window);
        std::filesystem::create_directories(dir);
        scene([&](eng::Scene& s) {
            camera = &s.createObject("Camera").addComponent<eng::Camera>();
            camera->distance = 10;
            camera->pitch = 30;
            camera->background = {0.1f, 0.1f, 0.15f, 1};
            auto ball = [&](const char* name, Vec3 at, const eng::MaterialPtr& m) {
                auto& go = s.createObject(name);
                go.transform().setPosition(at);
                mesh(go, eng::Mesh::Sphere, m);
            };
            ball("White", {-2, 0.5f, 0}, white);
            ball("Black", {2, 0.5f, 0}, black);
            auto& r = s.createObject("Rail");
            auto& tube = mesh(r, eng::Mesh::Tube, rail);
            tube.points = {{-4, 0, -1}, {4, 0, -1}};
            tube.radius = 0.1f;
            auto& l = s.createObject("Lamp");
            l.transform().setPosition({0, 2.5f, 0});
            l.transform().setLocalScale(Vec3(0.4f));
            mesh(l, eng::Mesh::Sphere, lamp);
            auto& light = l.addComponent<eng::PointLight>();
            light.color = {1, 0.7f, 0.2f, 1};
            light.intensity = 1.5f;
            auto& gate = s.createObject("Gate");
            gate.transform().setPosition({0, 0.5f, 3});
            gate.transform().setLocalScale({2, 1, 1});
            mesh(gate, eng::Mesh::Cube, rail).label = "AND";

            auto& canvas = s.createObject("Canvas");
            canvas.addComponent<eng::Canvas>();
            auto& b = canvas.createChild("Start");
            auto& rt = b.addComponent<eng::RectTransform>();
            rt.anchorMin = rt.anchorMax = {0, 0};
            rt.pivot = {0, 0};
            rt.sizeDelta = {400, 160};
            rt.setAnchoredPosition({40, 40});
            b.addComponent<eng::Image>().color = {0.98f, 0.78f, 0.25f, 1};
            button = &b.addComponent<eng::Button>();
            auto& t = b.createChild("Label");
            t.addComponent<eng::RectTransform>().stretchToParent();
            auto& text = t.addComponent<eng::Text>();
            text.text = "开始游戏";
            text.fontSize = 64;
        });
        window->attach(engine);
        frame();
        window->present(engine);
    }

    Picture shoot() {
        std::string path = dir + "/shot.png";
        std::string why;
        EXPECT_TRUE(window->screenshot(path, &why)) << why;
        Picture p;
        EXPECT_TRUE(eng::gl::readPng(path, p.rgba, &p.w, &p.h));
        return p;
    }
    Vec2 project(Vec3 world) {
        Vec2 screen(kW, kH), out;
        auto view = eng::gl::makeCameraView(eng::gl::cameraFor(camera, {}, float(kW) / kH), {}, screen);
        view.toScreen(world, screen, &out);
        return out;
    }
};

TEST_F(Gl, TheFixtureSceneShowsItsPartsInTheirColours) {
    Picture p = shoot();
    ASSERT_EQ(p.w, kW);
    ASSERT_EQ(p.h, kH);
    Vec3 bg = p.at({3, 3});
    EXPECT_NEAR(bg.r, 0.1f * 255, 2);
    EXPECT_NEAR(bg.b, 0.15f * 255, 2);
    float whiteBall = luma(p.at(project({-2, 0.5f, 0})));
    Vec2 dark = project({2, 0.5f, 0});
    EXPECT_GT(whiteBall, 170);        // a white ball reads white
    EXPECT_LT(luma(p.at(dark)), 90);  // a black ball reads black ...
    int outlined = 0, disc = 0;       // ... yet its rim and highlight stand out from the background
    for (int dx = -18; dx <= 18; ++dx)
        for (int dy = -18; dy <= 18; ++dy) {
            if (dx * dx + dy * dy > 18 * 18) continue;
            ++disc;
            outlined += glm::length(p.at(dark + Vec2(dx, dy)) - bg) > 25;
        }
    EXPECT_GT(outlined, disc / 12);
    Vec3 railPx = p.at(project({-3, 0, -1}));
    EXPECT_GT(railPx.r, railPx.b + 20);  // the brown rail is drawn along its path
    // The lamp glows beyond its own sphere.
    Vec3 beside = p.at(project({0.45f, 2.5f, 0}));
    EXPECT_GT(beside.r, bg.r + 20);
    // The gate's label stands in front of it: white text with a dark rim over the housing.
    Vec2 g = project({0, 0.5f, 3});
    int bright = 0;
    for (int dx = -40; dx <= 40; ++dx)
        for (int dy = -10; dy <= 10; ++dy) bright += luma(p.at(g + Vec2(dx, dy))) > 220;
    EXPECT_GT(bright, 20);
}

TEST_F(Gl, TheButtonShowsItsFaceAndItsChineseLabel) {
    Picture p = shoot();
    eng::Rect r = button->gameObject().getComponent<eng::RectTransform>()->screenRect();
    int face = 0, ink = 0, total = 0;
    for (int y = int(r.min.y) + 4; y < int(r.max.y) - 4; ++y)
        for (int x = int(r.min.x) + 4; x < int(r.max.x) - 4; ++x) {
            Vec3 c = p.at({float(x), float(y)});
            face += c.r > 230 && c.g > 180 && c.g < 215 && c.b < 90;
            ink += luma(c) < 60;
            ++total;
        }
    EXPECT_GT(face, total / 2);
    EXPECT_GT(ink, total / 30);  // four characters of text
    // A shadowless, pressed-looking state is not what a fresh button shows: the centre is the face.
    Vec3 corner = p.at(r.min + Vec2(8, r.height() / 2));
    EXPECT_GT(corner.r, 230);
}

// A plate is a squashed sphere; seen from afar its surface must come out whole, not speckled with
// the background where rounding ate the ray's hit.
TEST_F(Gl, AFarSquashedSphereIsDrawnWhole) {
    camera->fovY = 8;  // a big machine's narrow, distant view
    camera->distance = 300;
    auto& plate = engine.createObject("Plate");
    plate.transform().setPosition({0, -0.5f, -6});
    plate.transform().setLocalScale({1.6f, 0.1f, 1.6f});
    mesh(plate, eng::Mesh::Sphere, white);
    frame();
    window->present(engine);
    Picture p = shoot();
    Vec2 c = project({0, -0.5f, -6});
    int holes = 0, seen = 0;
    for (int dx = -4; dx <= 4; ++dx)
        for (int dy = -1; dy <= 1; ++dy, ++seen) holes += luma(p.at(c + Vec2(dx, dy))) < 120;
    EXPECT_EQ(holes, 0) << "of " << seen << " pixels at the plate's centre";
}

TEST_F(Gl, BallsAndRailsAreInstancedSoABigMachineCostsNoMoreDrawCalls) {
    // Draw calls are counted by the renderer; a scene of many balls and rail legs draws in as many
    // calls as a scene of a few.
    auto count = [&] {
        window->drawFrame(engine);
        return window->drawCalls();
    };
    int few = count();
    for (int i = 0; i < 300; ++i) {
        auto& go = engine.createObject("Extra" + std::to_string(i));
        go.transform().setPosition({float(i % 20) - 10, 0, float(i / 20) - 7});
        go.transform().setLocalScale(Vec3(0.3f));
        mesh(go, eng::Mesh::Sphere, i % 2 ? white : black);
        auto& r = go.createChild("Rail");
        auto& t = mesh(r, eng::Mesh::Tube, rail);
        t.points = {{0, -1, 0}, {1, -1, 0}, {1, -1, 1}};
    }
    EXPECT_LE(count(), few + 1);  // at most one more: thin rails take a simpler shape
}

TEST_F(Gl, DraggingTheSceneMovesTheViewButPressingTheButtonDoesNot) {
    Vec2 before = project({-2, 0.5f, 0});
    auto push = [](Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        SDL_PushEvent(&e);
    };
    // A drag that starts on the button pans nothing.
    eng::Rect r = button->gameObject().getComponent<eng::RectTransform>()->screenRect();
    Vec2 c = r.center();
    push(SDL_MOUSEBUTTONDOWN, int(c.x), int(c.y));
    push(SDL_MOUSEMOTION, int(c.x) + 100, int(c.y));
    push(SDL_MOUSEBUTTONUP, int(c.x) + 100, int(c.y));
    window->pollEvents(engine);
    frame();
    Picture p = shoot();
    EXPECT_GT(luma(p.at(before)), 170);
    // A drag on the machine moves it with the pointer.
    push(SDL_MOUSEBUTTONDOWN, 300, 100);
    push(SDL_MOUSEMOTION, 360, 100);
    push(SDL_MOUSEBUTTONUP, 360, 100);
    window->pollEvents(engine);
    frame();
    p = shoot();
    EXPECT_LT(luma(p.at(before)), 170);
    EXPECT_GT(luma(p.at(before + Vec2(60, 0))), 170);
    // A new scene starts from its own camera again.
    SetUp();
    p = shoot();
    EXPECT_GT(luma(p.at(before)), 170);
}

TEST_F(Gl, F11TogglesFullScreenAndTheLayoutFollowsTheNewSize) {
    auto pressF11 = [] {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_F11;
        SDL_PushEvent(&e);
    };
    auto settle = [&](Vec2 want) {  // the display answers in its own time
        for (int i = 0; i < 100 && engine.screenSize() != want; ++i) {
            SDL_Delay(10);
            window->pollEvents(engine);
        }
        return engine.screenSize();
    };
    // Whoever keeps the player's choice hears each switch made at the window.
    std::vector<bool> heard;
    eng::Application::setFullscreenListener([&heard](bool on) { heard.push_back(on); });
    pressF11();
    window->pollEvents(engine);
    EXPECT_TRUE(window->fullscreen());
    EXPECT_EQ(heard, std::vector<bool>{true});
    EXPECT_EQ(settle({1920, 1080}), Vec2(1920, 1080));
    frame();
    EXPECT_EQ(shoot().w, 1920);
    // The button keeps its place in the reference layout, scaled to the screen.
    EXPECT_EQ(button->gameObject().getComponent<eng::RectTransform>()->screenRect().min,
              Vec2(40, 1080 - 200));
    pressF11();
    window->pollEvents(engine);
    EXPECT_FALSE(window->fullscreen());
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
    eng::Application::setFullscreenListener(nullptr);
    EXPECT_EQ(settle({kW, kH}), Vec2(kW, kH));
}

TEST_F(Gl, ALabelThatChangesEveryFrameKeepsBeingDrawnRight) {
    // Big texts, a new one each frame: the text pages fill up and start afresh many times over.
    auto* label = button->gameObject().getComponentInChildren<eng::Text>();
    label->fontSize = 150;
    label->wrap = false;
    for (int i = 0; i < 120; ++i) {
        label->text = std::to_string(1000 + i) + "号";
        frame();
        window->present(engine);
    }
    label->text = "开始游戏";
    label->fontSize = 64;
    label->wrap = true;
    frame();
    Picture p = shoot();
    eng::Rect r = button->gameObject().getComponent<eng::RectTransform>()->screenRect();
    int ink = 0, total = 0;
    for (int y = int(r.min.y) + 4; y < int(r.max.y) - 4; ++y)
        for (int x = int(r.min.x) + 4; x < int(r.max.x) - 4; ++x, ++total)
            ink += luma(p.at({float(x), float(y)})) < 60;
    EXPECT_GT(ink, total / 30);
    EXPECT_LT(ink, total / 3);  // not a stale big number smeared over the face
}

// The interface is drawn batch by batch, not item by item, and a shadow only where its face does not
// hide it: what overlaps must still come out in its order. A translucent veil over the label tints
// it, an opaque patch over the veil hides it, the shadow shows beside its face and through a
// translucent face.
TEST_F(Gl, InterfaceItemsThatOverlapComeOutInTheirOrder) {
    auto& face = button->gameObject();  // canvas x 40..440, y 40..200
    auto& shadow = face.addComponent<eng::Shadow>();
    shadow.distance = {24, -24};
    shadow.color = {0, 0, 0, 1};
    auto add = [&](const char* name, Vec2 at, Vec2 size, eng::Color c) -> eng::RectTransform& {
        auto& go = face.parent()->createChild(name);
        auto& rt = go.addComponent<eng::RectTransform>();
        rt.anchorMin = rt.anchorMax = rt.pivot = {0, 0};
        rt.sizeDelta = size;
        rt.setAnchoredPosition(at);
        go.addComponent<eng::Image>().color = c;
        return rt;
    };
    // The veil over the top of the face's right half and of its label, the patch on the veil beside
    // the face; a translucent pane half over an opaque shade.
    auto& veil = add("Veil", {240, 130}, {400, 100}, {1, 0, 0, 0.5f});
    auto& patch = add("Patch", {560, 140}, {80, 80}, {0, 0, 1, 1});
    auto& shade = add("Shade", {730, 30}, {300, 140}, {0, 0, 0, 1});
    auto& pane = add("Pane", {700, 60}, {300, 140}, {1, 1, 1, 0.5f});
    frame();
    Picture p = shoot();
    eng::Rect f = face.getComponent<eng::RectTransform>()->screenRect();
    eng::Rect v = veil.screenRect(), k = patch.screenRect(), g = pane.screenRect(), d = shade.screenRect();
    auto near = [](Vec3 a, Vec3 b) { return glm::length(a - b) < 8; };
    const Vec3 yellow(250, 199, 64), red(255, 0, 0), background = p.at({f.min.x - 6, f.min.y - 6});
    float s = 24 * f.width() / 400;  // the shadow's offset in pixels
    // The face alone left of the veil; under the veil, half way to red, its ink dark red.
    Vec3 alone = p.at({f.min.x + 12, f.center().y + s}),
         veiled = p.at({v.min.x + 6, (f.min.y + v.max.y) / 2});
    EXPECT_TRUE(near(alone, yellow)) << show(alone);
    EXPECT_TRUE(near(veiled, (yellow + red) * 0.5f)) << show(veiled);
    int veiledInk = 0;
    for (float x = v.min.x; x < f.max.x - 8; ++x)
        for (float y = f.min.y + 8; y < v.max.y; ++y) {
            Vec3 c = p.at({x, y});
            veiledInk += c.r > 100 && c.r < 150 && c.g < 60;
        }
    EXPECT_GT(veiledInk, 10);
    EXPECT_TRUE(near(p.at(k.center()), Vec3(0, 0, 255))) << show(p.at(k.center()));
    // The shadow: black just beyond the face's right side, the face itself inside it.
    EXPECT_LT(luma(p.at({f.max.x + s * 0.5f, f.center().y + s})), 10);
    Vec3 inside = p.at({f.max.x - 10, f.center().y + s});
    EXPECT_TRUE(near(inside, yellow)) << show(inside);
    // Through the translucent pane, its shade where that lies beneath and the backdrop beside it.
    Vec3 overShade = p.at({g.center().x, g.center().y}), overBackdrop = p.at({g.min.x + 4, g.min.y + 4});
    ASSERT_TRUE(d.contains(g.center()));
    EXPECT_TRUE(near(overShade, Vec3(128))) << show(overShade);
    EXPECT_TRUE(near(overBackdrop, (background + Vec3(255)) * 0.5f)) << show(overBackdrop);
}

TEST_F(Gl, AScreenshotThatCannotBeWrittenSaysWhy) {
    std::string why;
    EXPECT_FALSE(window->screenshot("/nonexistent-dir/shot.png", &why));
    EXPECT_NE(why.find("cannot write"), std::string::npos) << why;
    EXPECT_FALSE(std::filesystem::exists("/nonexistent-dir/shot.png.part"));
}

TEST(GlAudio, WithoutASoundDeviceOneInformationLineAndTheGameRunsSilent) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    eng::WindowOptions o;
    o.width = 320;
    o.height = 180;
    std::string why;
    auto w = eng::SdlPlatform::create(o, &why);
    ASSERT_TRUE(w) << why;
    eng::LogCapture log;
    eng::Engine engine;
    w->attach(engine);
    // The device is looked for only once the first frame is shown.
    EXPECT_TRUE(log.lines().empty());
    engine.frame(0.016f);
    w->present(engine);
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_FALSE(w->audioOpen());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, eng::LogLevel::Info);
    EXPECT_EQ(log.lines()[0].text.rfind("No sound device (", 0), 0u) << log.lines()[0].text;
    EXPECT_NE(log.lines()[0].text.find("the game runs silent."), std::string::npos);
    engine.frame(0.016f);
    w->present(engine);
    EXPECT_EQ(log.lines().size(), 1u);
}

// The window takes the build's icon; a missing or damaged icon file is one information line and the
// window opens all the same.
TEST(GlIcon, TheWindowTakesTheBuildsIconAndOpensWithoutOne) {
    const std::string dir =
        (std::filesystem::temp_directory_path() / ("rb_icon_" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/damaged.png") << "not a picture";
    struct Case {
        const char* what;
        std::string icon;
        bool said;
    };
    const Case cases[] = {{"the build's icon", std::string(RB_ASSET_DIR) + "/Icon/rollingbits.png", false},
                          {"a missing file", dir + "/missing.png", true},
                          {"a damaged file", dir + "/damaged.png", true}};
    for (const Case& c : cases) {
        if (!c.said && !std::filesystem::exists(c.icon)) continue;  // a build without stb draws no icon
        eng::WindowOptions o;
        o.width = 320;
        o.height = 180;
        o.audio = false;
        o.icon = c.icon;
        eng::LogCapture log;
        std::string why;
        auto w = eng::SdlPlatform::create(o, &why);
        EXPECT_TRUE(w) << c.what << ": " << why;
        std::vector<eng::LogLine> lines;
        for (const auto& l : log.lines())
            if (l.text.find("icon") != std::string::npos) lines.push_back(l);
        if (c.said) {
            ASSERT_EQ(lines.size(), 1u) << c.what;
            EXPECT_EQ(lines[0].level, eng::LogLevel::Info) << c.what;
            EXPECT_EQ(lines[0].text, "No window icon: " + c.icon + " is missing or unreadable.") << c.what;
        } else {
            EXPECT_TRUE(lines.empty()) << c.what << ": " << lines.front().text;
        }
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
