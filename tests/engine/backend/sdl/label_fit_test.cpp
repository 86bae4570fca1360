// [Backend][Text] Every label of every scene fits its rectangle, in both languages, in the window sizes
// players have (800x600 up to 1920x1080): drawn with the game's own font at the pixel size the renderer
// uses, by the window's rasteriser and by the page's, and placed where the renderer puts it, no drawn pixel
// lies outside its label, the laid-out size fits too, no English word is broken across lines, and no two
// buttons shown together overlap or leave the screen; all of it at both text sizes. The texts
// that a label takes only later (the narrator's lines, the end-of-table card, the settings' on and off) are
// put in their labels too, the house banner is over every scene, and every text of the table must have been
// shown somewhere.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "adder/ControlFull.h"
#include "ads/OfflineAdSdk.h"
#include "boot/AdBannerTexts.h"
#include "build_list.h"
#include "eng/application.h"
#include "eng/backend/gl/camera_view.h"
#include "eng/backend/gl/ui_collect.h"
#include "eng/engine.h"
#include "eng/game_object.h"
#include "eng/log.h"
#include "eng/render.h"
#include "eng/ui/ui.h"
#include "levels/BinaryAnimShow.h"
#include "levels/GuideText.h"
#include "levels/LevelBoard.h"
#include "levels/MachineFraming.h"
#include "levels/SoloLogicUI.h"
#include "menus/MainUI.h"
#include "menus/SettingsPanel.h"
#include "present/ChineseTextOne.h"
#include "present/MachineLabel.h"
#include "present/PlayerSettings.h"
#include "present/TextManager.h"
#include "shell/MatManager.h"
#include "temp_dir.h"
#include "test_support.h"
#include "ttf_fonts.h"
#ifdef RB_WEB_FONT
#include "stb_fonts.h"
#endif

namespace rb {
// Test names and failure messages name the language.
void PrintTo(Language l, std::ostream* os) {
    *os << languageTable(l);
}
}  // namespace rb

namespace {

using eng::sdl::TtfFonts;

// Common desktop windows, the smallest the game supports first; 1160x652 is what it opens on a
// 1366x768 laptop.
const eng::Vec2 kScreens[] = {{800, 600}, {1024, 768}, {1160, 652}, {1280, 720}, {1366, 768}, {1920, 1080}};
// Phones lying down, for the screens laid out for them too (the gate levels and the full adder).
const eng::Vec2 kPhoneScreens[] = {{844, 390}, {667, 375}};

std::string sizeName(eng::Vec2 s) {
    return std::to_string(int(s.x)) + "x" + std::to_string(int(s.y));
}

// The smallest rectangle holding every pixel of the raster that is not transparent; empty when none is.
eng::Rect inkOf(const eng::gl::Bitmap& b) {
    int x0 = b.width, y0 = b.height, x1 = -1, y1 = -1;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            if (b.rgba[(std::size_t(y) * std::size_t(b.width) + std::size_t(x)) * 4 + 3] > 0) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    if (x1 < 0) return {};
    return {eng::Vec2(float(x0), float(y0)), eng::Vec2(float(x1 + 1), float(y1 + 1))};
}
using rb::Language;

std::string pathOf(const eng::GameObject& go) {
    std::string p = go.name();
    for (const eng::GameObject* up = go.parent(); up; up = up->parent()) p = up->name() + "/" + p;
    return p;
}

// ---- the large text's growth
// The screens whose every label and button grows by the whole large text size, each named by the object
// it lies under, in every scene or in the one named. Add a screen here once its layout makes the room.
struct GrowingScreen {
    const char* scene;  // empty: every scene
    const char* root;
};
const GrowingScreen kFullyGrowingScreens[] = {
    {"", "PrivacyDialog"},         // the consent dialog
    {"", "MainUI"},                // the main menu, its level list and exit question
    {"", "SettingsPanel"},         // the settings, over the menu and every level
    {"", "SceneSytem"},            // a level's system button and menu
    {"Binary", "BinaryAnimShow"},  // the binary lesson: readout, narrator, Next
    {"Binary", "ViewReset"},
};

bool growsFully(const eng::GameObject& go) {
    const std::string& scene = go.scene() ? go.scene()->name() : std::string();
    for (const GrowingScreen& g : kFullyGrowingScreens) {
        if (*g.scene && scene != g.scene) continue;
        for (const eng::GameObject* up = &go; up; up = up->parent())
            if (up->name() == g.root) return true;
    }
    return false;
}

// What the text size grows on a screen: each label's drawn text size and each button's box, in pixels,
// by object path (with a count where paths repeat).
struct Sizes {
    std::map<std::string, float> text;
    std::map<std::string, eng::Vec2> box;
};

Sizes sizesOf(eng::Engine& engine) {
    Sizes out;
    std::map<std::string, int> seen;
    auto key = [&](const eng::GameObject& go) {
        std::string p = pathOf(go);
        return p + "#" + std::to_string(seen[p]++);
    };
    for (auto* t : engine.findAll<eng::Text>(true)) {
        if (!growsFully(t->gameObject())) continue;
        // The size it is laid out for, before the renderer rounds it to whole pixels.
        auto* rt = t->rectTransform();
        if (!rt) continue;
        const eng::RectTransform::Rects r = rt->rects();
        if (r.layout.width() > 0)
            out.text[key(t->gameObject())] =
                float(t->fontSize) * r.scaleFactor * r.canvas.width() / r.layout.width();
    }
    for (auto* b : engine.findAll<eng::Button>(true)) {
        auto* rt = b->gameObject().getComponent<eng::RectTransform>();
        if (rt && growsFully(b->gameObject())) out.box[key(b->gameObject())] = rt->screenRect().size();
    }
    return out;
}

// Each label and button of the screens listed grows by the large text size at least (a little less for
// rounding), against the same scene at the normal size.
void checkGrowth(const Sizes& normal, const Sizes& large, std::vector<std::string>& misfits) {
    const float least = rb::PlayerSettings::kLargeTextScale - 0.005f;
    auto ratio = [](float a, float b) { return b > 0 ? a / b : 0.0f; };
    for (const auto& [path, px] : normal.text) {
        auto it = large.text.find(path);
        const float r = it == large.text.end() ? 0 : ratio(it->second, px);
        if (r < least) misfits.push_back(path + "'s text grows only " + std::to_string(r) + " at large text");
    }
    for (const auto& [path, size] : normal.box) {
        auto it = large.box.find(path);
        const eng::Vec2 r = it == large.box.end()
                                ? eng::Vec2(0)
                                : eng::Vec2(ratio(it->second.x, size.x), ratio(it->second.y, size.y));
        if (r.x < least || r.y < least)
            misfits.push_back(path + " grows only " + std::to_string(r.x) + " x " + std::to_string(r.y) +
                              " at large text");
    }
}

// The Latin words of a text: runs of letters, digits and punctuation between spaces, line breaks and
// Chinese characters (where a line may always break).
std::vector<std::string> latinWords(const std::string& text) {
    std::vector<std::string> out;
    std::u32string word;
    auto flush = [&] {
        if (!word.empty()) out.push_back(eng::gl::encodeUtf8(word));
        word.clear();
    };
    for (char32_t c : eng::gl::decodeUtf8(text)) {
        if (c == U' ' || c == U'\n' || eng::gl::isCjk(c))
            flush();
        else
            word += c;
    }
    flush();
    return out;
}

// The fonts a label is drawn with: the window's, and the page's rasteriser (stb_truetype) with the font
// the page's subset is cut from, where this build has it.
struct Rasteriser {
    std::string name;
    std::unique_ptr<eng::gl::Fonts> fonts;
};

class LabelFit : public rbtest::EngineTest {
protected:
    static inline std::vector<Rasteriser>* rasterisers = nullptr;
    static inline bool cjk = false;
    std::vector<std::string> misfits;
    std::set<std::string> shown;
    std::shared_ptr<rb::OfflineAdSdk> banner = std::make_shared<rb::OfflineAdSdk>();

    static void SetUpTestSuite() {
        rasterisers = new std::vector<Rasteriser>;
        auto window = std::make_unique<TtfFonts>();
        window->open();
        cjk = window->usable() && window->file().cjk;
        rasterisers->push_back({"window", std::move(window)});
#ifdef RB_WEB_FONT
        auto page = std::make_unique<eng::web::StbFonts>();
        if (page->open()) rasterisers->push_back({"page", std::move(page)});
#endif
    }
    static void TearDownTestSuite() {
        delete rasterisers;
        rasterisers = nullptr;
    }
    void SetUp() override {
        if (!cjk) GTEST_SKIP() << "no font with Chinese characters; install " << eng::sdl::kCjkFontPackage;
#ifdef RB_WEB_FONT
        ASSERT_EQ(rasterisers->size(), 2u) << "the page's rasteriser cannot open " << RB_WEB_FONT;
#endif
        engine.setBuildList(rb::buildList());
    }
    void TearDown() override {
        rb::TextManager::UseLanguage(Language::Chinese);
        eng::UISystem::setTextScale(1);
    }

    void check(const eng::Text& t) {
        eng::gl::UiItem item;
        if (!eng::gl::textItem(t, &item)) return;
        shown.insert(t.text);
        for (const Rasteriser& r : *rasterisers)
            check(*r.fonts, item, "(" + r.name + ") " + pathOf(t.gameObject()) + " \"" + t.text + "\"");
    }
    void check(eng::gl::Fonts& fonts, const eng::gl::UiItem& item, const std::string& where) {
        const eng::Rect r = item.rect;
        const std::string box = std::to_string(int(r.width())) + "x" + std::to_string(int(r.height()));
        const auto runs = eng::gl::parseMarkup(item.text);
        eng::Vec2 size = fonts.measure(runs, item.pixelSize, item.wrapWidth) * item.scale;
        if (size.x > r.width() + 1 || size.y > r.height() + 1)
            misfits.push_back(where + " needs " + std::to_string(int(std::ceil(size.x))) + "x" +
                              std::to_string(int(std::ceil(size.y))) + " px, its label is " + box);
        // What is drawn, where the renderer puts it: a pixel may spill by one (rounding), no more.
        eng::gl::Bitmap bmp =
            fonts.render(runs, eng::Color::black(), item.pixelSize, item.wrapWidth, item.align);
        const eng::Rect ink = inkOf(bmp);
        // The raster has a margin all round; ink in its outermost pixels was cut off at its edge.
        if (ink.width() > 0 && (ink.min.x < 1 || ink.min.y < 1 || ink.max.x > float(bmp.width - 1) ||
                                ink.max.y > float(bmp.height - 1)))
            misfits.push_back(where + " is cut off at the edge of its " + std::to_string(bmp.width) + "x" +
                              std::to_string(bmp.height) + " raster (ink " + std::to_string(int(ink.min.x)) +
                              ".." + std::to_string(int(ink.max.x)) + ", " + std::to_string(int(ink.min.y)) +
                              ".." + std::to_string(int(ink.max.y)) + ")");
        if (ink.width() > 0) {
            const eng::Rect at =
                eng::gl::textRasterRect(item, eng::Vec2(float(bmp.width), float(bmp.height)));
            const float k = at.width() / float(bmp.width);
            const eng::Rect drawn{at.min + ink.min * k, at.min + ink.max * k};
            const float left = r.min.x - drawn.min.x, right = drawn.max.x - r.max.x;
            const float top = r.min.y - drawn.min.y, bottom = drawn.max.y - r.max.y;
            if (std::max({left, right, top, bottom}) > 1) {
                auto px = [](float v) { return std::to_string(int(std::ceil(v))); };
                misfits.push_back(where + " is drawn past its " + box + " label by " + px(left) +
                                  " px left, " + px(right) + " right, " + px(top) + " above, " + px(bottom) +
                                  " below");
            }
        }
        if (item.wrapWidth <= 0) return;
        for (const std::string& w : latinWords(item.text)) {
            float width = fonts.measure(eng::gl::parseMarkup(w), item.pixelSize, 0).x;
            if (width > item.wrapWidth + 0.5f) misfits.push_back(where + " breaks the word \"" + w + "\"");
        }
    }
    // Buttons shown together: none covers another, none reaches off the screen.
    void checkButtons(const std::vector<eng::Button*>& buttons) {
        const eng::Vec2 screen = engine.screenSize();
        std::vector<std::pair<eng::Button*, eng::Rect>> shownRects;
        for (eng::Button* b : buttons) {
            auto* rt = b->gameObject().getComponent<eng::RectTransform>();
            if (!rt || !b->gameObject().activeInHierarchy()) continue;
            const eng::Rect r = rt->screenRect();
            if (r.width() <= 0 || r.height() <= 0) continue;
            if (r.min.x < -1 || r.min.y < -1 || r.max.x > screen.x + 1 || r.max.y > screen.y + 1)
                misfits.push_back(pathOf(b->gameObject()) + " reaches off the screen");
            shownRects.emplace_back(b, r);
        }
        for (std::size_t i = 0; i < shownRects.size(); ++i)
            for (std::size_t j = i + 1; j < shownRects.size(); ++j) {
                const eng::Rect &a = shownRects[i].second, &c = shownRects[j].second;
                const float w = std::min(a.max.x, c.max.x) - std::max(a.min.x, c.min.x);
                const float h = std::min(a.max.y, c.max.y) - std::max(a.min.y, c.min.y);
                if (w > 1 && h > 1)
                    misfits.push_back(pathOf(shownRects[i].first->gameObject()) + " and " +
                                      pathOf(shownRects[j].first->gameObject()) + " overlap");
            }
    }
    void checkAs(eng::Text* t, const std::string& text) {
        if (!t) return;
        std::string old = t->text;
        t->text = text;
        check(*t);
        t->text = old;
    }

    // Every label of the open scene, with the texts some of them take later.
    void checkScene() {
        const rb::TextManager& tex = *rb::MatManager::Tex;
        // Labels on panels not shown yet are filled when they first show.
        for (auto* c : engine.findAll<rb::ChineseTextOne>(true)) c->ReloadTexts();
        for (auto* board : engine.findAll<rb::LevelBoard>(true))
            for (bool more : {true, false}) {
                board->OnSceneEnd(more);
                if (board->doneText) check(*board->doneText);
                if (board->nextLabel) check(*board->nextLabel);
            }
        for (auto* lesson : engine.findAll<rb::BinaryAnimShow>(true))
            for (int step = 1; step <= rb::BinaryAnimShow::kLastStep; ++step)
                checkAs(lesson->speak.get(), tex.GetBinarySpeak(step));
        for (auto* panel : engine.findAll<rb::SettingsPanel>(true)) {
            for (const char* key : {"SettingsOn", "SettingsOff"}) {
                checkAs(panel->muteValue.get(), tex.GetTextForDictionary(key));
                checkAs(panel->fullscreenValue.get(), tex.GetTextForDictionary(key));
                checkAs(panel->motionValue.get(), tex.GetTextForDictionary(key));
            }
            for (const char* key : {"SettingsTextNormal", "SettingsTextLarge"})
                checkAs(panel->textSizeValue.get(), tex.GetTextForDictionary(key));
            // Its buttons side by side, shown as the panel opens.
            if (eng::GameObject* box = panel->panel.get()) {
                const bool was = box->activeSelf();
                box->setActive(true);
                checkButtons(box->getComponentsInChildren<eng::Button>());
                box->setActive(was);
            }
        }
        // The main menu's level list and exit question may be open at once, over its buttons (at the
        // large text size one at a time: they share the room there).
        for (auto* menu : engine.findAll<rb::MainUI>(true)) {
            eng::GameObject* panels[] = {menu->selectPanel.get(), menu->ExitPanel.get()};
            bool was[2] = {};
            for (int i = 0; i < 2; ++i)
                if (panels[i]) was[i] = panels[i]->activeSelf();
            const bool together = eng::UISystem::textScale() <= 1;
            for (int open = together ? 2 : 0; open < 3 && (together || open < 2); ++open) {
                for (int i = 0; i < 2; ++i)
                    if (panels[i]) panels[i]->setActive(open == 2 || open == i);
                checkButtons(engine.findAll<eng::Button>());
            }
            for (int i = 0; i < 2; ++i)
                if (panels[i]) panels[i]->setActive(was[i]);
        }
        checkButtons(engine.findAll<eng::Button>());
        // The house banner over every scene, in this table's words as the boot scene hands them over.
        banner->setBannerTexts({tex.GetTextForDictionary(rb::AdBannerTexts::kTagKey),
                                tex.GetTextForDictionary(rb::AdBannerTexts::kTitleKey)});
        if (!banner->bannerObject()) {
            banner->loadBanner("house", {});
            frame();
            banner->showBannerAtTop("house", "");
        }
        for (auto* t : engine.findAll<eng::Text>(true)) check(*t);
    }

    // ---- the play screens' panels
    // What shows together on a gate level or the full adder: the panels (the table, the guide, the done
    // card, a tip's bubble) and the live buttons, none reaching into another (a button may lie on a
    // panel) nor off the screen. In turn: as the level opens with the guide shown, then each tip open
    // over it, then the done card.
    void checkPanels() {
        auto* guide = engine.activeScene().find("Canvas/GuideText");
        auto* card = engine.activeScene().find("Canvas/SoloLogicUI/DoneCard");
        auto tips = engine.findAll<rb::TipsBtu>();
        auto showGuide = [&](bool on) {
            if (guide)
                for (const auto& p : guide->children()) p->setActive(on);
        };
        auto showTip = [&](rb::TipsBtu* tip, bool on) {
            if (tip->text) tip->text->setEnabled(on);
            if (tip->plane) tip->plane->setEnabled(on);
        };
        const bool tables = !engine.findAll<rb::LevelBoard>(true).empty();
        if (card) card->setActive(false);
        showGuide(false);
        machineClear("the table");
        showGuide(true);
        panelsApart("the guide");
        for (auto* tip : tips) {
            showTip(tip, true);
            panelsApart("the guide and " + tip->gameObject().name());
            showTip(tip, false);
        }
        showGuide(false);
        if (card && tables) {
            auto* next = engine.activeScene().find("Canvas/SoloLogicUI/NextBtn");
            auto* again = engine.activeScene().find("Canvas/SoloLogicUI/ResetSceneBtn");
            for (auto* go : {card, next, again})
                if (go) go->setActive(true);
            panelsApart("the done card");
            machineClear("the done card");
            for (auto* go : {card, next, again})
                if (go) go->setActive(false);
        }
        frame();
    }
    // The machine, as its camera shows it at rest, lies under none of the column's lasting panels (the
    // table, the done card): a grown table must not hide the outputs it asks about.
    void machineClear(const std::string& when) {
        auto framings = engine.findAll<rb::MachineFraming>();
        if (framings.empty()) return;
        frame();
        const rb::MachineFraming& f = *framings.front();
        const eng::Vec2 screen = engine.screenSize();
        const eng::gl::CameraView view = eng::gl::makeCameraView(
            eng::gl::cameraFor(f.gameObject().getComponent<eng::Camera>(), {}, screen.x / screen.y), {},
            screen, eng::UISystem::reservedTop());
        eng::Rect drawn{{1e9f, 1e9f}, {-1e9f, -1e9f}};
        for (int c = 0; c < 8; ++c) {
            const eng::Vec3 p{c & 1 ? f.max.x : f.min.x, c & 2 ? f.max.y : f.min.y,
                              c & 4 ? f.max.z : f.min.z};
            eng::Vec2 at;
            if (!view.toScreen(p, screen, &at)) continue;
            drawn.min = glm::min(drawn.min, at);
            drawn.max = glm::max(drawn.max, at);
        }
        for (auto* img : engine.findAll<eng::Image>()) {
            const std::string& n = img->gameObject().name();
            if ((n != "TruthTable" && n != "HalfFree" && n != "DoneCard") || !img->enabled() ||
                !img->gameObject().activeInHierarchy())
                continue;
            const eng::Rect r = img->gameObject().getComponent<eng::RectTransform>()->screenRect();
            if (r.width() > 0 && std::min(r.max.x, drawn.max.x) > std::max(r.min.x, drawn.min.x) + 1 &&
                std::min(r.max.y, drawn.max.y) > std::max(r.min.y, drawn.min.y) + 1)
                misfits.push_back(when + ": " + pathOf(img->gameObject()) + " lies over the machine" +
                                  str(r) + str(drawn));
        }
    }
    static std::string str(const eng::Rect& r) {
        return " [" + std::to_string(int(r.min.x)) + "," + std::to_string(int(r.min.y)) + " " +
               std::to_string(int(r.max.x)) + "," + std::to_string(int(r.max.y)) + "]";
    }
    void panelsApart(const std::string& when) {
        frame();
        const eng::Vec2 screen = engine.screenSize();
        std::vector<std::pair<std::string, eng::Rect>> panels, buttons;
        for (auto* img : engine.findAll<eng::Image>()) {
            const std::string& n = img->gameObject().name();
            const bool panel = n == "TruthTable" || n == "HalfFree" || n == "DoneCard" ||
                               n.starts_with("Guide") || n == "Backdrop";
            if (!panel || !img->enabled() || !img->gameObject().activeInHierarchy()) continue;
            const eng::Rect r = img->gameObject().getComponent<eng::RectTransform>()->screenRect();
            if (r.width() > 0 && r.height() > 0) panels.emplace_back(pathOf(img->gameObject()), r);
        }
        for (auto* b : engine.findAll<eng::Button>())
            if (eng::UISystem::whyNotPressable(*b).empty())
                buttons.emplace_back(pathOf(b->gameObject()),
                                     b->gameObject().getComponent<eng::RectTransform>()->screenRect());
        auto overlap = [](const eng::Rect& a, const eng::Rect& c) {
            return std::min(a.max.x, c.max.x) - std::max(a.min.x, c.min.x) > 1 &&
                   std::min(a.max.y, c.max.y) - std::max(a.min.y, c.min.y) > 1;
        };
        auto inside = [](const eng::Rect& in, const eng::Rect& out) {
            return in.min.x >= out.min.x - 1 && in.min.y >= out.min.y - 1 && in.max.x <= out.max.x + 1 &&
                   in.max.y <= out.max.y + 1;
        };
        for (std::size_t i = 0; i < panels.size(); ++i) {
            const auto& [a, ra] = panels[i];
            if (ra.min.x < -1 || ra.min.y < -1 || ra.max.x > screen.x + 1 || ra.max.y > screen.y + 1)
                misfits.push_back(when + ": " + a + " reaches off the screen");
            for (std::size_t j = i + 1; j < panels.size(); ++j)
                if (overlap(ra, panels[j].second))
                    misfits.push_back(when + ": " + a + " and " + panels[j].first + " overlap" + str(ra) +
                                      str(panels[j].second));
            for (const auto& [b, rb] : buttons)
                if (overlap(ra, rb) && !inside(rb, ra))
                    misfits.push_back(when + ": " + a + " and the button " + b + " overlap");
        }
    }

    // ---- growth at the large text size
    // The gate levels and the full adder: every label of the level's own interface, hidden ones too
    // (the guide, the tips, the done card), drawn at normal and at large text. Each must grow by the
    // whole text size, its box with it.
    bool isPlayScreen() {
        return !engine.findAll<rb::SoloLogicUI>(true).empty() ||
               !engine.findAll<rb::ControlFullUI>(true).empty();
    }
    struct Drawn {
        eng::Vec2 box;
        float px = 0;
    };
    std::map<std::string, Drawn> drawnLabels() {
        std::map<std::string, Drawn> out;
        for (auto* t : engine.findAll<eng::Text>(true)) {
            const std::string path = pathOf(t->gameObject());
            auto* rt = t->rectTransform();
            if (!path.starts_with("Canvas/") || !rt || t->text.empty()) continue;
            // Unrounded, as the font command reports it: a whole pixel size would blur the ratio.
            const eng::RectTransform::Rects r = rt->rects();
            if (r.layout.width() <= 0 || r.screen.height() <= 0) continue;
            const float scale = r.canvas.width() / r.layout.width();
            out[path + " \"" + t->text + "\""] = {r.screen.size(),
                                                  float(t->fontSize) * r.scaleFactor * scale};
        }
        return out;
    }
    void checkPlayGrowth() {
        const float large = eng::UISystem::textScale();
        eng::UISystem::setTextScale(1);
        frame();
        const auto normal = drawnLabels();
        eng::UISystem::setTextScale(large);
        frame();
        const float least = rb::PlayerSettings::kLargeTextScale - 0.001f;
        for (const auto& [where, big] : drawnLabels()) {
            auto was = normal.find(where);
            if (was == normal.end()) continue;
            const Drawn& small = was->second;
            const float text = big.px / small.px, w = big.box.x / small.box.x, h = big.box.y / small.box.y;
            if (text < least || w < least || h < least)
                misfits.push_back(where + " grows by " + std::to_string(text) + " (its box " +
                                  std::to_string(w) + " x " + std::to_string(h) + ") at large text");
        }
    }
};

// Both text sizes, normal and large.
class LabelFitAtSize : public LabelFit, public ::testing::WithParamInterface<bool> {};

TEST_P(LabelFitAtSize, EveryTextFitsItsLabelInBothLanguagesAtEveryWindowSize) {
    eng::LogCapture quiet;  // scenes opened without the boot scene say so; not this test's business
    const int scenes = rb::kNullScene;  // every scene but "Null"
    const float scale = GetParam() ? rb::PlayerSettings::kLargeTextScale : 1.0f;
    for (Language lang : rb::kLanguages) {
        shown.clear();
        std::set<std::string> machineKeys;
        std::vector<eng::Vec2> screens(std::begin(kScreens), std::end(kScreens));
        screens.insert(screens.end(), std::begin(kPhoneScreens), std::end(kPhoneScreens));
        for (eng::Vec2 screen : screens) {
            const bool phone = screen.x / screen.y > 2;
            rb::TextManager::UseLanguage(lang);
            engine.setScreenSize(screen);
            for (int s = rb::kMainMenuScene; s < scenes; ++s) {
                SCOPED_TRACE(std::string(rb::languageTable(lang)) + " " + sizeName(screen) + " scene " +
                             std::to_string(s) + (GetParam() ? " large text" : ""));
                misfits.clear();
                Sizes normal;
                if (scale > 1) {
                    eng::UISystem::setTextScale(1);
                    ASSERT_TRUE(engine.openScene(s));
                    frames(2);
                    normal = sizesOf(engine);
                }
                eng::UISystem::setTextScale(scale);
                ASSERT_TRUE(engine.openScene(s));
                frames(2);
                if (phone && !isPlayScreen()) continue;
                if (scale > 1) checkGrowth(normal, sizesOf(engine), misfits);
                checkScene();
                if (isPlayScreen()) checkPanels();
                if (GetParam() && isPlayScreen()) checkPlayGrowth();
                for (auto* m : engine.findAll<rb::MachineLabel>(true)) machineKeys.insert(m->key);
                for (const auto& m : misfits) ADD_FAILURE() << m;
            }
        }
        // Every text of the table was in some label (machine captions are drawn on the machine; the
        // consent dialog's texts are the boot scene's, checked below; "Say" lines are for a screen reader
        // and never drawn).
        const rb::TextManager& tex = *rb::MatManager::Tex;
        for (const auto& [key, value] : tex.texDict) {
            if (machineKeys.count(key) || key.starts_with("Privacy") || key.starts_with("Say")) continue;
            bool seen = false;
            for (const auto& s : shown) seen = seen || s.find(value) != std::string::npos;
            EXPECT_TRUE(seen) << rb::languageTable(lang) << " " << key << " \"" << value
                              << "\" was never shown";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(TextSizes, LabelFitAtSize, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             return std::string(i.param ? "Large" : "Normal");
                         });

// The consent dialog, shown to a new player by the boot scene (which has no scene registry: the dialog
// reads the table itself), in the language the player chose.
class PrivacyFit : public LabelFit, public ::testing::WithParamInterface<Language> {};

TEST_P(PrivacyFit, ThePrivacyDialogFitsAtEveryWindowSize) {
    eng::LogCapture quiet;
    const Language lang = GetParam();
    const std::string dir = rbtest::freshTempDir("rb_fit_").string();
    ASSERT_FALSE(dir.empty());
    eng::Application::setPersistentDataPath(dir);
    rb::PlayerSettings::languageFromCommandLine = lang;
    engine.openScene(rb::kBootScene);
    frames(3);
    rb::PlayerSettings::languageFromCommandLine.reset();
    eng::GameObject* dialog = engine.activeScene().find("PrivacyCanvas/PrivacyDialog");
    ASSERT_TRUE(dialog && dialog->activeInHierarchy());
    auto labels = dialog->getComponentsInChildren<eng::Text>(true);
    ASSERT_EQ(labels.size(), 6u);  // title, notice, the two answers, the language switch
    EXPECT_EQ(labels.at(0)->text, lang == Language::English ? "Your Privacy" : "隐私说明");
    for (float scale : {1.0f, rb::PlayerSettings::kLargeTextScale}) {
        for (eng::Vec2 screen : kScreens) {
            SCOPED_TRACE(sizeName(screen) + (scale > 1 ? " large text" : ""));
            engine.setScreenSize(screen);
            eng::UISystem::setTextScale(1);
            const Sizes normal = sizesOf(engine);
            eng::UISystem::setTextScale(scale);
            if (scale > 1) checkGrowth(normal, sizesOf(engine), misfits);
            for (auto* t : labels) {
                EXPECT_FALSE(t->text.empty());
                check(*t);
            }
            checkButtons(dialog->getComponentsInChildren<eng::Button>());
            for (const auto& m : misfits) ADD_FAILURE() << m;
            misfits.clear();
        }
    }
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Languages, PrivacyFit, ::testing::ValuesIn(rb::kLanguages),
                         [](const ::testing::TestParamInfo<Language>& i) {
                             return std::string(rb::languageTable(i.param));
                         });

}  // namespace
