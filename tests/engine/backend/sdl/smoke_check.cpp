// smoke_check OUTDIR: checks the screenshots of the windowed smoke run (smoke.txt). None is blank, and
// the menu's buttons show, where the menu's own layout puts them at 1280 x 720, their face colour and
// their Chinese label: the ink inside each button matches the label drawn with the game's CJK font.
// Exit 0 when all holds; otherwise one line per failure and exit 1.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ads/OfflineAdSdk.h"
#include "build_list.h"
#include "eng/backend/gl/png.h"
#include "eng/backend/gl/text_layout.h"
#include "eng/backend/gl/ui_collect.h"
#include "eng/engine.h"
#include "eng/game_object.h"
#include "eng/resources.h"
#include "eng/ui/ui.h"
#include "script.h"
#include "ttf_fonts.h"

namespace {

using eng::Vec2;
using eng::Vec3;

int failures = 0;

void fail(const std::string& what) {
    std::printf("FAIL %s\n", what.c_str());
    ++failures;
}

struct Picture {
    std::string name;
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    Vec3 at(int x, int y) const {
        x = std::clamp(x, 0, w - 1);
        y = std::clamp(y, 0, h - 1);
        const std::uint8_t* p = &rgba[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4];
        return {float(p[0]), float(p[1]), float(p[2])};
    }
};

bool load(const std::string& dir, const std::string& name, Picture& p) {
    p.name = name;
    if (!eng::gl::readPng(dir + "/" + name, p.rgba, &p.w, &p.h)) {
        fail(name + ": missing or unreadable");
        return false;
    }
    if (p.w != 1280 || p.h != 720) fail(name + ": " + std::to_string(p.w) + "x" + std::to_string(p.h));
    return true;
}

// Not blank: many colours and real contrast.
void notBlank(const Picture& p) {
    double sum = 0, sq = 0;
    std::vector<bool> seen(1 << 15);
    int colours = 0;
    for (int y = 0; y < p.h; y += 2)
        for (int x = 0; x < p.w; x += 2) {
            Vec3 c = p.at(x, y);
            double l = 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
            sum += l;
            sq += l * l;
            int key = (int(c.r) >> 3) << 10 | (int(c.g) >> 3) << 5 | (int(c.b) >> 3);
            if (!seen[std::size_t(key)]) {
                seen[std::size_t(key)] = true;
                ++colours;
            }
        }
    double n = double(p.w / 2) * double(p.h / 2), mean = sum / n,
           sd = std::sqrt(std::max(0.0, sq / n - mean * mean));
    std::printf("%s: %d colours, brightness %.0f +- %.0f\n", p.name.c_str(), colours, mean, sd);
    if (colours < 20 || sd < 8) fail(p.name + " looks blank");
}

struct Mask {
    int w = 0, h = 0;
    std::vector<bool> on;
    bool at(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && on[std::size_t(y * w + x)]; }
};

// The ink's bounding box within a mask; false when there is none.
bool box(const Mask& m, int& x0, int& y0, int& x1, int& y1) {
    x0 = m.w, y0 = m.h, x1 = -1, y1 = -1;
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x)
            if (m.at(x, y)) {
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
    return x1 >= 0;
}

// Overlap of two masks laid on each other at their inks' top-left corners.
double overlap(const Mask& a, const Mask& b) {
    int ax0, ay0, ax1, ay1, bx0, by0, bx1, by1;
    if (!box(a, ax0, ay0, ax1, ay1) || !box(b, bx0, by0, bx1, by1)) return 0;
    // Allow a pixel of play either way: filtering blurs edges.
    double best = 0;
    for (int oy = -1; oy <= 1; ++oy)
        for (int ox = -1; ox <= 1; ++ox) {
            int both = 0, either = 0;
            for (int y = 0; y <= std::max(ay1 - ay0, by1 - by0); ++y)
                for (int x = 0; x <= std::max(ax1 - ax0, bx1 - bx0); ++x) {
                    bool pa = a.at(ax0 + x, ay0 + y), pb = b.at(bx0 + x + ox, by0 + y + oy);
                    both += pa && pb;
                    either += pa || pb;
                }
            if (either) best = std::max(best, double(both) / either);
        }
    return best;
}

// A button: its face colour where there is no text, and its label matching the label drawn anew.
void checkButton(const Picture& p, const std::string& what, eng::Button& b,
                 const std::vector<eng::gl::UiItem>& ui, eng::gl::Fonts& fonts) {
    auto* rt = b.gameObject().getComponent<eng::RectTransform>();
    auto* face = b.graphic();
    auto* label = b.gameObject().getComponentInChildren<eng::Text>();
    if (!rt || !face || !label) return fail(what + ": no face or label in the scene");
    eng::Rect r = rt->screenRect();
    Vec3 want = Vec3(face->color.r, face->color.g, face->color.b) * 255.0f;
    // Above the middle: the label and any mark beside it sit on the middle line.
    Vec3 got = p.at(int(r.center().x), int(r.min.y + r.height() * 0.12f));
    if (glm::length(got - want) > 20)
        fail(p.name + " " + what + ": face colour (" + std::to_string(int(got.r)) + "," +
             std::to_string(int(got.g)) + "," + std::to_string(int(got.b)) +
             ") where the layout puts the button");

    bool chinese = false;
    for (char32_t c : eng::gl::decodeUtf8(label->text)) chinese = chinese || eng::gl::isCjk(c);
    if (!chinese) fail(what + ": the label '" + label->text + "' has no Chinese in it");

    // The label may share the face with a mark: compare within the label's own rectangle.
    auto* labelRect = label->gameObject().getComponent<eng::RectTransform>();
    if (!labelRect) return fail(what + ": its label has no rectangle");
    r = labelRect->screenRect();
    const eng::gl::UiItem* item = nullptr;
    for (const auto& it : ui)
        if (it.kind == eng::gl::UiItem::Kind::Text && !it.shadow && it.text == label->text &&
            it.rect.min == r.min)
            item = &it;
    if (!item) return fail(what + ": its label is not drawn");
    auto bmp = fonts.render(eng::gl::parseMarkup(item->text), eng::Color::black(), item->pixelSize,
                            item->wrapWidth, item->align);
    // As the renderer does: a label within a few percent of its raster's size is drawn pixel for pixel.
    bool exact = std::fabs(item->scale - 1) < 0.03f;
    float scale = exact ? 1 : item->scale;
    Mask expect{int(std::lround(float(bmp.width) * scale)), int(std::lround(float(bmp.height) * scale)), {}};
    expect.on.resize(std::size_t(expect.w * expect.h));
    for (int y = 0; y < expect.h; ++y)
        for (int x = 0; x < expect.w; ++x) {
            int sx = std::min(bmp.width - 1, int(float(x) / scale)),
                sy = std::min(bmp.height - 1, int(float(y) / scale));
            expect.on[std::size_t(y * expect.w + x)] =
                bmp.rgba[(std::size_t(sy) * std::size_t(bmp.width) + std::size_t(sx)) * 4 + 3] > 128;
        }
    Vec3 ink = Vec3(label->color.r, label->color.g, label->color.b) * 255.0f;
    // The face's rounded corners and soft edges show the backdrop: look only inside them.
    int inset = int(std::ceil(0.25f * std::min(r.width(), r.height())));
    Mask seen{int(r.width()), int(r.height()), {}};
    seen.on.resize(std::size_t(seen.w * seen.h));
    for (int y = 3; y < seen.h - 3; ++y)
        for (int x = inset; x < seen.w - inset; ++x) {
            Vec3 c = p.at(int(r.min.x) + x, int(r.min.y) + y);
            seen.on[std::size_t(y * seen.w + x)] = glm::length(c - ink) < glm::length(c - want);
        }
    double o = overlap(seen, expect);
    std::printf("%s %s '%s': label overlap %.2f\n", p.name.c_str(), what.c_str(), label->text.c_str(), o);
    // Drawn at its own size the label matches almost exactly; scaled, filtering softens it.
    if (o < (exact ? 0.85 : 0.5))
        fail(p.name + " " + what + ": the ink in the button is not its label '" + label->text + "'");
}

// Every button a child can see must take a fingertip: at least kFinger canvas units on its short side
// (about 10 mm on a 10-inch tablet showing the 1920 x 1080 reference canvas).
constexpr float kFinger = 88;

void fingerSized(eng::Engine& engine, const std::string& where) {
    for (eng::Button* b : engine.findAll<eng::Button>()) {
        auto* rt = b->gameObject().getComponent<eng::RectTransform>();
        if (!rt) continue;
        eng::Rect r = rt->canvasRect();
        float side = std::min(r.width(), r.height());
        if (side < kFinger)
            fail(where + ": button " + b->gameObject().name() + " is " + std::to_string(int(r.width())) +
                 " x " + std::to_string(int(r.height())) + ", too small for a finger");
    }
}

eng::Button* button(eng::Engine& engine, const std::string& path) {
    auto parsed = rb::app::parseScript("press " + path, "check");
    std::string why;
    auto* c = parsed.ok() ? rb::app::ScriptRunner::resolve(engine, parsed.commands[0].path, &why) : nullptr;
    auto* b = dynamic_cast<eng::Button*>(c);
    if (!b) fail(path + ": " + why);
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: smoke_check OUTDIR\n");
        return 2;
    }
    std::string dir = argv[1];
    eng::Resources::setRoot(RB_ASSET_DIR);
    eng::sdl::TtfFonts fonts;
    if (!fonts.open() || !fonts.file().cjk)
        fail("no font with Chinese characters to compare the labels with");

    std::ifstream logIn(dir + "/game.log");
    std::stringstream log;
    log << logIn.rdbuf();
    for (const char* line : {"To main.", "Next play scene"})
        if (log.str().find(line) == std::string::npos)
            fail(std::string("the game never logged '") + line + "'");

    Picture dialog, menu, levels, level;
    for (auto [pic, name] : {std::pair{&dialog, "dialog.png"},
                             {&menu, "menu.png"},
                             {&levels, "levels.png"},
                             {&level, "level.png"}})
        if (load(dir, name, *pic)) notBlank(*pic);

    // After consent the house banner holds the top strip, over the menu and the level: its blue behind
    // the title, which the dialog before consent does not have.
    const float strip = rb::OfflineAdSdk::stripPixels(720);
    auto bannerShows = [&](const Picture& p) {
        Vec3 c = p.at(int(p.w * 0.12f), int(strip * 0.5f));
        return glm::length(c - Vec3(0.16f, 0.42f, 0.78f) * 255.0f) < 20;
    };
    if (!dialog.rgba.empty() && bannerShows(dialog)) fail("dialog.png: a banner before consent");
    for (const Picture* p : {&menu, &levels, &level})
        if (!p->rgba.empty() && !bannerShows(*p)) fail(p->name + ": no banner strip at the top");

    // The menu as laid out for the screenshots' size, below the banner's strip.
    eng::Engine engine;
    engine.setScreenSize({1280, 720});
    eng::UISystem::setReservedTop(strip);
    engine.setBuildList(rb::buildList());
    engine.openScene(rb::kMainMenuScene);
    engine.runFrames(2, 1.0f / 60);
    std::vector<eng::gl::UiItem> ui;
    eng::gl::collectUi(ui);
    if (!menu.rgba.empty())
        for (int i = 0; i < 3; ++i)
            if (auto* b = button(engine, "MainUI.mainBtn[" + std::to_string(i) + "]"))
                checkButton(menu, "main button " + std::to_string(i), *b, ui, fonts);
    if (eng::GameObject* list = engine.activeScene().find("Canvas/MainUI/SelectPanel")) {
        list->setActive(true);
        if (eng::GameObject* exit = engine.activeScene().find("Canvas/MainUI/ExitPanel")) {
            exit->setActive(true);
            fingerSized(engine, "menu");
            exit->setActive(false);
        }
        eng::gl::collectUi(ui);
        if (!levels.rgba.empty())
            for (int n = 0; n < 10; ++n)
                if (auto* b = button(engine, "MainUI.sclectBtn[" + std::to_string(n) + "]"))
                    checkButton(levels, "level button " + std::to_string(n), *b, ui, fonts);
    } else {
        fail("the menu has no level list at Canvas/MainUI/SelectPanel");
    }

    // The level: its system button with the level's name.
    engine.openScene(rb::levelScene(1));
    engine.runFrames(2, 1.0f / 60);
    eng::gl::collectUi(ui);
    fingerSized(engine, "level");
    if (!level.rgba.empty())
        if (auto* b = button(engine, "SceneSytem.sysBtn")) checkButton(level, "system button", *b, ui, fonts);

    std::printf(failures ? "%d failures\n" : "all good\n", failures);
    return failures ? 1 : 0;
}
