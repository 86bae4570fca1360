// contrast_check OUTDIR: opens every level in a 1920 x 1080 window, takes its screenshot at the start
// (OUTDIR/levelN.png), after a run of 0s and after one of 1s (the binary lesson: reading 1011), and
// measures, on each picture, how the pieces a child must tell apart stand out from what lies right
// behind them: black balls, white balls (apart on the backdrop and on a board, slot or shelf), unlit
// wires (idle or showing 0), labels (the machine's captions and every interface text, the small ones
// most at risk), idle lamps and tracks. The figure is the contrast ratio of relative luminances,
// (L1 + 0.05) / (L2 + 0.05), of the median of the piece's own pixels against the median of the pixels
// beside it; every figure must be at least 3:1. Prints one line a kind a picture, then exit 0, or 1 on
// a failure.
//
// Where the pieces are comes from the scene itself, projected with the window's camera, so only the
// pixels are measured; a piece hidden under an opaque panel is left out.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "build_list.h"
#include "eng/backend/gl/camera_view.h"
#include "eng/backend/gl/png.h"
#include "eng/backend/gl/scene_collect.h"
#include "eng/backend/gl/text_layout.h"
#include "eng/backend/gl/ui_collect.h"
#include "eng/backend/sdl.h"
#include "eng/engine.h"
#include "eng/game_object.h"
#include "eng/render.h"
#include "eng/resources.h"
#include "eng/ui/ui.h"
#include "eng/ui/ui_system.h"
#include "script.h"
#include "ttf_fonts.h"

namespace {

using eng::Vec2;
using eng::Vec3;

constexpr int kWidth = 1920, kHeight = 1080;
constexpr double kMinRatio = 3.0;

int failures = 0;

struct Picture {
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    const std::uint8_t* px(int x, int y) const {
        return &rgba[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4];
    }
    // WCAG relative luminance of the sRGB pixel.
    double luminance(int x, int y) const {
        const std::uint8_t* p = px(x, y);
        auto lin = [](std::uint8_t v) {
            double c = v / 255.0;
            return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * lin(p[0]) + 0.7152 * lin(p[1]) + 0.0722 * lin(p[2]);
    }
    double distanceTo(int x, int y, Vec3 rgb255) const {
        const std::uint8_t* p = px(x, y);
        return glm::length(Vec3(p[0], p[1], p[2]) - rgb255);
    }
};

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
    return v[v.size() / 2];
}

double ratio(double a, double b) {
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The figures of one kind of piece in one level.
struct Tally {
    explicit Tally(const char* k) : kind(k) {}
    const char* kind;
    int count = 0;
    double lowest = 1e9;
    std::string worst;
    std::vector<double> all;

    void add(double r, const std::string& what) {
        ++count;
        all.push_back(r);
        if (r < lowest) lowest = r, worst = what;
    }
    void report(const std::string& where) {
        if (count == 0) {
            std::printf("%s: %-27s none on show\n", where.c_str(), kind);
            return;
        }
        std::printf("%s: %-27s %3d, lowest %5.2f:1, median %5.2f:1 (lowest: %s)\n", where.c_str(), kind,
                    count, lowest, median(all), worst.c_str());
        if (lowest < kMinRatio) {
            std::printf("FAIL %s: %s '%s' stands out only %.2f:1 (needs %.1f:1)\n", where.c_str(), kind,
                        worst.c_str(), lowest, kMinRatio);
            ++failures;
        }
    }
};

// Opaque interface over this screen point (the machine is drawn under the whole interface).
bool underInterface(const std::vector<eng::gl::UiItem>& ui, Vec2 p) {
    for (const auto& it : ui)
        if (!it.shadow && it.kind != eng::gl::UiItem::Kind::Text && it.color.a > 0.5f && it.rect.contains(p))
            return true;
    return false;
}

struct View {
    eng::gl::CameraView camera;
    Vec2 screen{kWidth, kHeight};
    float pixelsPerUnit = 1;
    bool toScreen(const Vec3& p, Vec2* out) const { return camera.toScreen(p, screen, out); }
    float pixels(const Vec3& at, float worldSize) const {
        float depth = glm::dot(at - camera.eye, camera.forward);
        return depth > 1e-3f ? worldSize * pixelsPerUnit / depth : 0;
    }
};

// Ink against what is right around it: `ink` marks the piece's pixels within `box`; the ring is the
// pixels from `gap` to `reach` pixels away from any of them.
double inkAgainstRing(const Picture& pic, int x0, int y0, int x1, int y1, const std::vector<bool>& ink,
                      int gap, int reach) {
    int w = x1 - x0, h = y1 - y0;
    auto isInk = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < w && y < h && ink[std::size_t(y * w + x)];
    };
    std::vector<double> inkL, ringL;
    for (int y = -reach; y < h + reach; ++y)
        for (int x = -reach; x < w + reach; ++x) {
            int sx = x0 + x, sy = y0 + y;
            if (!pic.inside(sx, sy)) continue;
            if (isInk(x, y)) {
                inkL.push_back(pic.luminance(sx, sy));
                continue;
            }
            int nearest = reach + 1;
            for (int dy = -reach; dy <= reach && nearest > gap; ++dy)
                for (int dx = -reach; dx <= reach; ++dx)
                    if (isInk(x + dx, y + dy))
                        nearest = std::min(nearest, std::max(std::abs(dx), std::abs(dy)));
            if (nearest > gap && nearest <= reach) ringL.push_back(pic.luminance(sx, sy));
        }
    // No pixel beside the ink that differs from it: the piece does not stand out at all.
    if (inkL.empty() || ringL.empty()) return 1;
    return ratio(median(inkL), median(ringL));
}

// Spheres of the named material: their middle against a ring just outside them. With `overBackdrop`,
// a ball whose ring is mostly the bare backdrop counts there instead.
void measureBalls(const Picture& pic, eng::Engine& engine, const View& v,
                  const std::vector<eng::gl::UiItem>& ui, const std::string& material, Tally& t,
                  Tally* overBackdrop = nullptr) {
    Vec3 backdrop = Vec3(v.camera.background.r, v.camera.background.g, v.camera.background.b) * 255.0f;
    for (auto* r : engine.findAll<eng::MeshRenderer>()) {
        if (!r->enabled() || r->mesh != eng::Mesh::Sphere || !r->material || r->material->name != material)
            continue;
        Vec3 s = glm::abs(r->transform().lossyScale());
        if (s.y < 0.5f * std::max(s.x, s.z)) continue;  // a plate, not a ball
        Vec3 c = r->transform().position();
        Vec2 at;
        float rad = v.pixels(c, 0.5f * std::max({s.x, s.y, s.z}));
        if (!v.toScreen(c, &at) || rad < 3 || underInterface(ui, at)) continue;
        if (!pic.inside(int(at.x - 2 * rad), int(at.y - 2 * rad)) ||
            !pic.inside(int(at.x + 2 * rad), int(at.y + 2 * rad)))
            continue;
        std::vector<double> body, ring;
        int bare = 0;
        // A ball that carries its digit has the digit's plate over its middle: its body is what lies
        // around the plate.
        bool digit = !r->label.empty();
        auto inBody = [&](float dx, float dy) {
            float d = std::hypot(dx, dy);
            return digit ? d < 0.85f * rad && std::max(std::abs(dx), std::abs(dy)) > 0.56f * rad
                         : d < 0.6f * rad;
        };
        float ringIn = std::max(rad * 1.2f, rad + 2), ringOut = std::max(rad * 1.5f, rad + 5);
        for (int y = int(at.y - ringOut); y <= int(at.y + ringOut); ++y)
            for (int x = int(at.x - ringOut); x <= int(at.x + ringOut); ++x) {
                float dx = float(x) + 0.5f - at.x, dy = float(y) + 0.5f - at.y, d = std::hypot(dx, dy);
                if (inBody(dx, dy))
                    body.push_back(pic.luminance(x, y));
                else if (d >= ringIn && d < ringOut) {
                    ring.push_back(pic.luminance(x, y));
                    if (pic.distanceTo(x, y, backdrop) < 6) ++bare;
                }
            }
        Tally& into = overBackdrop && 2 * bare > int(ring.size()) ? *overBackdrop : t;
        into.add(ratio(median(body), median(ring)), r->gameObject().name());
    }
}

// Tubes of the named materials: their centre line against both sides, a few pixels off.
void measureWires(const Picture& pic, eng::Engine& engine, const View& v,
                  const std::vector<eng::gl::UiItem>& ui, const std::vector<std::string>& materials,
                  Tally& t) {
    for (auto* r : engine.findAll<eng::MeshRenderer>()) {
        if (!r->enabled() || r->mesh != eng::Mesh::Tube || !r->material) continue;
        if (std::find(materials.begin(), materials.end(), r->material->name) == materials.end()) continue;
        const eng::Mat4& world = r->transform().worldMatrix();
        Vec3 s = glm::abs(r->transform().lossyScale());
        float radius = r->radius * (s.x + s.y + s.z) / 3;
        std::vector<double> wire, side;
        for (std::size_t i = 0; i + 1 < r->points.size(); ++i) {
            Vec3 a = Vec3(world * eng::Vec4(r->points[i], 1)),
                 b = Vec3(world * eng::Vec4(r->points[i + 1], 1));
            Vec2 sa, sb;
            if (!v.toScreen(a, &sa) || !v.toScreen(b, &sb) || glm::length(sb - sa) < 8) continue;
            Vec2 dir = glm::normalize(sb - sa), across{-dir.y, dir.x};
            for (float f : {0.2f, 0.35f, 0.5f, 0.65f, 0.8f}) {
                Vec2 p = sa + (sb - sa) * f;
                float half = v.pixels(a + (b - a) * f, radius);
                if (half < 0.5f || underInterface(ui, p)) continue;
                Vec2 l = p + across * (half + 3), rr = p - across * (half + 3);
                if (!pic.inside(int(l.x), int(l.y)) || !pic.inside(int(rr.x), int(rr.y))) continue;
                wire.push_back(pic.luminance(int(p.x), int(p.y)));
                side.push_back(pic.luminance(int(l.x), int(l.y)));
                side.push_back(pic.luminance(int(rr.x), int(rr.y)));
            }
        }
        if (wire.size() < 3) continue;
        t.add(ratio(median(wire), median(side)), r->gameObject().name());
    }
}

// A label's pixels: those within `near` of its ink colour, inside its box.
void measureText(const Picture& pic, const eng::Rect& box, Vec3 ink255, const std::string& what, Tally& t) {
    int x0 = std::max(0, int(box.min.x)), y0 = std::max(0, int(box.min.y));
    int x1 = std::min(pic.w, int(std::ceil(box.max.x))), y1 = std::min(pic.h, int(std::ceil(box.max.y)));
    if (x1 - x0 < 2 || y1 - y0 < 2) return;
    std::vector<bool> ink(std::size_t((x1 - x0) * (y1 - y0)));
    int inkCount = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (pic.distanceTo(x, y, ink255) < 40) {
                ink[std::size_t((y - y0) * (x1 - x0) + (x - x0))] = true;
                ++inkCount;
            }
    // Hidden (under a panel, or not drawn yet): nothing to measure.
    if (inkCount < 6) return;
    t.add(inkAgainstRing(pic, x0, y0, x1, y1, ink, 2, 6), what);
}

// Drawn, and not under an opaque panel drawn after it.
bool onShow(const std::vector<eng::gl::UiItem>& ui, const eng::Text& text, const eng::Rect& r) {
    std::size_t i = 0;
    while (i < ui.size() && !(ui[i].kind == eng::gl::UiItem::Kind::Text && !ui[i].shadow &&
                              ui[i].text == text.text && ui[i].rect.min == r.min))
        ++i;
    if (i == ui.size()) return false;
    for (std::size_t k = i + 1; k < ui.size(); ++k)
        if (!ui[k].shadow && ui[k].kind != eng::gl::UiItem::Kind::Text && ui[k].color.a > 0.5f &&
            ui[k].rect.contains(r.center()))
            return false;
    return true;
}

void measureUiTexts(const Picture& pic, eng::Engine& engine, const std::vector<eng::gl::UiItem>& ui,
                    Tally& t) {
    for (auto* text : engine.findAll<eng::Text>()) {
        if (!text->enabled() || text->text.empty() || text->color.a < 0.5f) continue;
        if (text->text.find("<color") != std::string::npos) continue;  // coloured runs: no single ink
        auto* rt = text->gameObject().getComponent<eng::RectTransform>();
        if (!rt || !onShow(ui, *text, rt->screenRect())) continue;
        Vec3 ink = Vec3(text->color.r, text->color.g, text->color.b) * 255.0f;
        measureText(pic, rt->screenRect(), ink, "'" + text->text.substr(0, 40) + "'", t);
    }
}

// The machine's captions, placed as the renderer places them: white with a dark rim, facing the eye.
void measureCaptions(const Picture& pic, eng::Engine& engine, const View& v,
                     const std::vector<eng::gl::UiItem>& ui, eng::gl::Fonts& fonts, Tally& t) {
    eng::gl::SceneDraw draw;
    eng::gl::collectScene(engine, draw);
    constexpr int kPixels = 48, kOutline = 3;
    int skip = std::max(1, fonts.lineSkip(kPixels));
    for (const auto& l : draw.labels) {
        auto bmp = fonts.render(eng::gl::parseMarkup(l.text), eng::Color::white(), kPixels, 0,
                                eng::TextAlign::MiddleCenter, kOutline);
        if (bmp.height == 0) continue;
        float h = l.height * float(bmp.height) / float(skip), w = h * float(bmp.width) / float(bmp.height);
        Vec3 c = l.center + glm::normalize(v.camera.eye - l.center) * (l.radius * 1.05f);
        Vec2 a, b, mid;
        if (!v.toScreen(c - v.camera.right * (w / 2) + v.camera.up * (h / 2), &a) ||
            !v.toScreen(c + v.camera.right * (w / 2) - v.camera.up * (h / 2), &b) || !v.toScreen(c, &mid) ||
            underInterface(ui, mid))
            continue;
        eng::Rect box{glm::min(a, b), glm::max(a, b)};
        measureText(pic, box, Vec3(255), "caption '" + l.text + "'", t);
    }
}

// Screenshot of what is on show now, measured and reported under `name`.
void measureFrame(eng::SdlPlatform& window, eng::Engine& engine, eng::gl::Fonts& fonts,
                  const std::string& file, const std::string& name) {
    std::string why;
    Picture pic;
    if (!window.screenshot(file, &why) || !eng::gl::readPng(file, pic.rgba, &pic.w, &pic.h)) {
        std::printf("FAIL %s: no screenshot (%s)\n", name.c_str(), why.c_str());
        ++failures;
        return;
    }
    // The camera and interface of the frame just drawn, as the window placed them.
    View v;
    v.screen = Vec2(float(pic.w), float(pic.h));
    eng::gl::SceneDraw draw;
    eng::gl::collectScene(engine, draw);
    v.camera = eng::gl::makeCameraView(eng::gl::cameraFor(draw.camera, draw.bounds, v.screen.x / v.screen.y),
                                       eng::gl::ViewState{}, v.screen, eng::UISystem::reservedTop());
    v.pixelsPerUnit = v.screen.y / (2 * std::tan(glm::radians(v.camera.fovY) * 0.5f));
    std::vector<eng::gl::UiItem> ui;
    eng::gl::collectUi(ui);

    Tally balls{"black balls"}, whiteOnBoard{"white balls on a board"},
        whiteOnBackdrop{"white balls on the backdrop"}, wires{"unlit wires"}, labels{"labels"},
        lamps{"idle lamps"}, rails{"tracks"};
    measureBalls(pic, engine, v, ui, "BallBlack", balls);
    measureBalls(pic, engine, v, ui, "BallWhite", whiteOnBoard, &whiteOnBackdrop);
    measureWires(pic, engine, v, ui, {"WireIdle", "LineBlack"}, wires);
    measureUiTexts(pic, engine, ui, labels);
    measureCaptions(pic, engine, v, ui, fonts, labels);
    measureBalls(pic, engine, v, ui, "LampIdle", lamps);
    measureWires(pic, engine, v, ui, {"Rail"}, rails);
    for (Tally* t : {&balls, &whiteOnBoard, &whiteOnBackdrop, &wires, &labels, &lamps, &rails})
        t->report(name);
}

void run(eng::SdlPlatform& window, eng::Engine& engine, float seconds) {
    for (int i = 0; i < int(seconds * 60); ++i) {
        window.pollEvents(engine);
        engine.frame(1.0f / 60);
    }
}

// The button a script's press path names, where the level has it.
eng::Button* button(eng::Engine& engine, const std::string& path) {
    auto parsed = rb::app::parseScript("press " + path, "check");
    std::string why;
    return dynamic_cast<eng::Button*>(
        parsed.ok() ? rb::app::ScriptRunner::resolve(engine, parsed.commands[0].path, &why) : nullptr);
}

// The level's start button, where it has one.
eng::Button* startButton(eng::Engine& engine) {
    for (const char* path : {"SoloLogicUI.startBtu", "PlusButtonUI.plusBtu"})
        if (eng::Button* b = button(engine, path)) return b;
    return nullptr;
}

// Presses the named button as a player could: only while it takes presses.
void press(eng::Engine& engine, const std::string& path) {
    if (eng::Button* b = button(engine, path); b && b->isPressable()) b->onClick.raise();
}

// After a run of 0s: the adder reset, then every input the level has flipped to 1.
void setInputsToOne(eng::Engine& engine) {
    std::vector<std::string> paths{"PlusButtonUI.resetBtu", "SoloLogicUI.A_Btu", "SoloLogicUI.B_Btu"};
    for (int i = 0; i < 4; ++i)
        for (const char* panel : {"inputButtonA", "inputButtonB"})
            paths.push_back("PlusButtonUI." + std::string(panel) + ".btus[" + std::to_string(i) + "]");
    for (const auto& path : paths) press(engine, path);
}

// The binary lesson through its first five steps, each pressed on as soon as it takes the press;
// false when a step never ends.
bool lessonToStepSix(eng::SdlPlatform& window, eng::Engine& engine) {
    for (int step = 1; step <= 5; ++step) {
        eng::Button* next = nullptr;
        for (int tries = 0; tries < 60 && !(next && next->isPressable()); ++tries) {
            run(window, engine, 1);
            next = button(engine, "BinaryAnimShow.nextBtu");
        }
        if (!next || !next->isPressable()) return false;
        next->onClick.raise();
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: contrast_check OUTDIR\n");
        return 2;
    }
    std::string dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    eng::Resources::setRoot(RB_ASSET_DIR);
    eng::WindowOptions wo;
    wo.width = kWidth;
    wo.height = kHeight;
    wo.audio = false;
    std::string why;
    auto window = eng::SdlPlatform::create(wo, &why);
    if (!window) {
        std::printf("FAIL no window: %s\n", why.c_str());
        return 1;
    }
    eng::sdl::TtfFonts fonts;
    if (!fonts.open()) std::printf("FAIL no font to place the captions with\n"), ++failures;

    eng::Engine engine;
    engine.setBuildList(rb::buildList());
    window->attach(engine);
    for (int level = 0; level < rb::kLevelCount; ++level) {
        engine.openScene(rb::levelScene(level));
        std::string name = "level " + std::to_string(level), file = dir + "/level" + std::to_string(level);
        // The level as a new player first sees it: its guide shown, the machine at rest.
        run(*window, engine, 4);
        measureFrame(*window, engine, fonts, file + ".png", name);
        // The lesson's marbles reading 1011: white ones on the slots and the backdrop.
        if (level == 6) {
            if (lessonToStepSix(*window, engine)) {
                run(*window, engine, 2);
                measureFrame(*window, engine, fonts, file + "_1011.png", name + " reading 1011");
            } else {
                std::printf("FAIL %s: the lesson never reached its sixth step\n", name.c_str());
                ++failures;
            }
        }
        // Then a run with every input 0: black balls on the boards and in the slots, wires showing 0.
        if (eng::Button* start = startButton(engine)) {
            start->onClick.raise();
            run(*window, engine, level == 9 ? 90 : 15);
            measureFrame(*window, engine, fonts, file + "_run.png", name + " after a run of 0s");
            // And one of 1s: white balls on the boards, in the slots and on the backdrop.
            setInputsToOne(engine);
            // (A table the first run completed waits for its next-table press instead.)
            if (!start->isPressable()) {
                std::printf("%s: no run of 1s, the start button takes no press now\n", name.c_str());
                continue;
            }
            start->onClick.raise();
            run(*window, engine, level == 9 ? 90 : 15);
            measureFrame(*window, engine, fonts, file + "_run1.png", name + " after a run of 1s");
        }
    }
    std::printf(failures ? "%d failures\n" : "all good: every figure at least 3:1\n", failures);
    return failures ? 1 : 0;
}
