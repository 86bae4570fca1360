// [App][Script] parsing, press paths through the real hit test, until-log, count, text.
#include "script.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "eng/application.h"
#include "eng/backend/headless.h"
#include "eng/engine.h"
#include "eng/frame_loop.h"
#include "eng/log.h"
#include "eng/printable.h"
#include "eng/ui/canvas.h"
#include "eng/ui/rect_transform.h"
#include "eng/ui/ui_system.h"
#include "eng/ui/widgets.h"

namespace {
using rb::app::parseScript;
using K = rb::app::ScriptCommand::Kind;

// Takes scripts from text to outcome. parseScript gives commands or one error naming file and
// line; ScriptRunner carries the commands out on a small engine, asking a PressDriver about
// buttons, labels and rectangles. Results are read from the exit code, from click counts kept by
// fixture components and from captured log lines. Frames come from the callback given to the
// runner or, with advance(), from the test's own loop. The fixture's scene lives on between
// scripts of one test, so clicks and changed fields carry over from one run to the next.
TEST(Script, ParsesEveryCommand) {
    auto s = parseScript(
        "# a comment\n"
        "\n"
        "press MainUI.sclectBtn[3]\n"
        "press TipsBtu[1].button\n"
        "press PlusButtonUI.inputButtonA.btus[0]\n"
        "tap 960 540\n"
        "key Space\n"
        "key Shift+Tab\n"
        "focusable\n"
        "wait 2.5\n"
        "frames 10\n"
        "until-log \"Save \\\"done\\\".\" 5\n"
        "until-shown\n"
        "count Ball\n"
        "screenshot out.png\n"
        "quit\n",
        "t.txt");
    ASSERT_TRUE(s.ok()) << s.error;
    ASSERT_EQ(s.commands.size(), 14u);
    EXPECT_EQ(s.commands[0].kind, K::Press);
    EXPECT_EQ(s.commands[0].line, 3);
    // Part 0 of a path names the component and the later parts its fields. An index on part 0, as
    // in TipsBtu[1], picks among components; an index on a field picks from a list.
    EXPECT_EQ(s.commands[0].path[1].name, "sclectBtn");
    EXPECT_EQ(s.commands[0].path[1].index, 3);
    EXPECT_EQ(s.commands[1].path[0].index, 1);
    EXPECT_EQ(s.commands[2].path.size(), 3u);
    EXPECT_EQ(s.commands[4].keys, std::vector<eng::Key>{eng::Key::Space});
    EXPECT_EQ(s.commands[5].keys, (std::vector<eng::Key>{eng::Key::Shift, eng::Key::Tab}));  // held in order
    EXPECT_EQ(s.commands[6].kind, K::Focusable);
    EXPECT_EQ(s.commands[9].kind, K::UntilLog);
    // A backslash keeps the quote after it inside the text, so the text ends at the first quote
    // without one.
    EXPECT_EQ(s.commands[9].text, "Save \"done\".");
    EXPECT_FLOAT_EQ(s.commands[9].seconds, 5.0f);
    EXPECT_EQ(s.commands[10].kind, K::UntilShown);
}

TEST(Script, MalformedLinesNameTheFileAndLine) {
    // Each line breaks one rule: a missing part or argument, an extra word, a key unknown or held
    // twice, or a time out of range. 86401 is one second past the limit, and 2147483648 is one
    // more than a 32-bit int holds.
    const char* bad[] = {"jump 3",
                         "press startBtu",
                         "press A..b",
                         "tap 1",
                         "key NoSuchKey",
                         "key Shift+",
                         "key +Tab",
                         "key Tab+Tab",
                         "key Shift+Nope",
                         "focusable now",
                         "wait soon",
                         "frames -2",
                         "until-log unquoted",
                         "until-log \"open",
                         "count",
                         "quit now",
                         "press X.y[z]",
                         "text",
                         "text caption",
                         "text A.b c",
                         "until-log \"x\" 0",
                         "until-log \"x\" 86401",
                         "until-log \"x\" 2147483648",
                         "wait 86401"};
    for (const char* line : bad) {
        auto s = parseScript(std::string("wait 1\n") + line + "\n", "play.txt");
        EXPECT_FALSE(s.ok()) << line;
        EXPECT_EQ(s.error.rfind("play.txt:2: ", 0), 0u) << s.error;
    }
}

TEST(Script, AByteOrderMarkIsSkippedOnlyAtTheStart) {
    auto s = parseScript("\xEF\xBB\xBFwait 1\nquit\n", "bom.txt");
    ASSERT_TRUE(s.ok()) << s.error;
    EXPECT_EQ(s.commands.size(), 2u);
    EXPECT_EQ(s.commands[0].kind, K::Wait);
    // Later in the text the three bytes belong to the word that follows, which is then no known
    // command.
    EXPECT_FALSE(parseScript("wait 1\n\xEF\xBB\xBFquit\n", "bom.txt").ok());
}

TEST(Script, OutsideTextInMessagesCannotDriveTheTerminal) {
    using eng::printable;
    struct Case {
        std::string in, out;
    };
    // Readable text passes unchanged, backslashes included; control bytes and bytes that are not
    // valid UTF-8 turn into \x and two hex digits. The string with a zero byte gives its length,
    // as a plain literal would end at that byte.
    const Case cases[] = {
        {"press MainUI.sclectBtn[3]", "press MainUI.sclectBtn[3]"},
        {"白球是 1, \"quoted\" C:\\dir", "白球是 1, \"quoted\" C:\\dir"},
        {"\x1b[2J\x1b]0;owned\x07", "\\x1b[2J\\x1b]0;owned\\x07"},
        {"tab\there\r\n\x7f", "tab\\x09here\\x0d\\x0a\\x7f"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"\xC2\x9B"
         "1m",
         "\\xc2\\x9b1m"},  // CSI as a UTF-8 C1 control
        {"\x9B"
         "1m",
         "\\x9b1m"},  // ... and as a raw byte
        {"\xC2\xA0\xE2\x82\xAC\xF0\x9F\x8E\xB2", "\xC2\xA0\xE2\x82\xAC\xF0\x9F\x8E\xB2"},
        {"\xC0\xAF\xE0\x80\xAF", "\\xc0\\xaf\\xe0\\x80\\xaf"},  // overlong forms
        {"\xED\xA0\x80", "\\xed\\xa0\\x80"},                    // a surrogate
        {"\xE7\x99", "\\xe7\\x99"},                             // cut short
        {"\xF4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},           // beyond U+10FFFF
    };
    for (const Case& c : cases) {
        EXPECT_EQ(printable(c.in), c.out) << c.in;
        // Escaping twice must equal escaping once, so text already made printable can go into
        // another message without its backslashes doubling. The price is that the result cannot be
        // turned back: a typed \x1b looks the same as an escaped one.
        EXPECT_EQ(printable(c.out), c.out) << "twice: " << c.out;
    }
    // Both the file name and the command carry an escape byte, as both end up in the message.
    auto bad = parseScript("wait 1\n\x1b[31mfly\n", "play\x1b.txt");
    EXPECT_EQ(bad.error, "play\\x1b.txt:2: unknown command '\\x1b[31mfly'");
}

// A fixture scene: a panel component holding two buttons, one of them covered.
class Panel : public eng::Component {
    RB_COMPONENT(Panel)
public:
    // The references are filled in SetUp, after the buttons exist.
    eng::Ref<eng::Button> startBtu;
    std::vector<eng::Ref<eng::Button>> btus;
    eng::Ref<eng::Text> caption;
    int clicks = 0;
    // The names given here are the ones a script path uses after "Panel.", so renaming one breaks
    // the scripts in these tests. The click count is not listed; tests read it directly.
    void reflect(eng::Reflector& r) override {
        r.ref("startBtu", startBtu);
        r.ref("caption", caption);
        r.list("btus", btus);
    }
};

class NullPress : public rb::app::PressDriver {
public:
    // An empty answer means the press may go ahead; otherwise the answer is the reason for
    // refusing. The point is set before the button is judged, so a refused button still has one,
    // while a component that is no button leaves it untouched.
    std::string check(eng::Component& c, eng::Vec2* where) override {
        auto* b = dynamic_cast<eng::Button*>(&c);
        if (!b) return "not a button";
        *where = eng::UISystem::screenCenter(*b);
        return eng::UISystem::whyNotPressable(*b);
    }
    // False means the component is no label, and the output keeps its old value; the runner turns
    // that into "not a text label".
    bool labelText(eng::Component& c, std::string* out) override {
        auto* t = dynamic_cast<eng::Text*>(&c);
        if (t) *out = t->text;
        return t != nullptr;
    }
    bool screenRect(eng::Component& c, float out[4]) override {
        auto* b = dynamic_cast<eng::Button*>(&c);
        if (!b) return false;
        eng::Rect r = b->gameObject().getComponent<eng::RectTransform>()->screenRect();
        // The four numbers are the minimum corner and then width and height, not two corners.
        out[0] = r.min.x, out[1] = r.min.y, out[2] = r.width(), out[3] = r.height();
        return true;
    }
    bool fontPixels(eng::Component& c, float* out) override {
        auto* t = dynamic_cast<eng::Text*>(&c);
        if (t) *out = float(t->fontSize) * 0.3149f;  // as a phone draws the reference canvas
        return t != nullptr;
    }
    std::vector<LiveButton> liveButtons() override {
        std::vector<LiveButton> out;
        for (eng::Button* b : eng::Engine::current().findAll<eng::Button>())
            if (eng::UISystem::whyNotPressable(*b).empty()) {
                // The entry is stored with an empty rectangle first and filled in place, so the
                // numbers land in the list and not in a copy.
                out.push_back({b->gameObject().name(), {}});
                screenRect(*b, out.back().rect);
            }
        return out;
    }
};

class ScriptRun : public ::testing::Test {
protected:
    eng::Engine engine;
    eng::HeadlessPlatform platform;
    NullPress press;
    // Owned by the scene, so the pointer holds as long as the fixture's scene stays open.
    Panel* panel = nullptr;

    // Builds a 200 by 100 button from a rectangle, an image and the button itself. Start at x 0
    // and Covered at x 400 are further apart than their width, so they do not overlap and just the
    // intended one is covered.
    eng::Button& button(eng::Scene& s, eng::GameObject& parent, const char* name, eng::Vec2 pos) {
        auto& go = s.createObject(name, &parent);
        auto& rt = go.addComponent<eng::RectTransform>();
        rt.setAnchoredPosition(pos);
        rt.sizeDelta = {200, 100};
        go.addComponent<eng::Image>();
        return go.addComponent<eng::Button>();
    }

    void SetUp() override {
        engine.openScene("Fixture", [&](eng::Scene& s) {
            auto& canvas = s.createObject("Canvas");
            canvas.addComponent<eng::Canvas>();
            canvas.addComponent<eng::RectTransform>();
            panel = &canvas.addComponent<Panel>();
            auto& start = button(s, canvas, "Start", {0, 0});
            start.onClick.subscribe(panel, "count", [this] { ++panel->clicks; });
            panel->startBtu = &start;
            // Covered is the single entry of the list: Panel.btus[0] is the one good index, and
            // the tests use 3 and 5 as bad ones.
            panel->btus.push_back(&button(s, canvas, "Covered", {400, 0}));
            button(s, canvas, "Cover", {400, 0});  // drawn later, on top
            panel->caption = &s.createObject("Caption", &canvas).addComponent<eng::Text>();
        });
        // One frame passes before the first script, so each test starts from a scene that has
        // already run.
        engine.frame(1.0f / 60.0f);
    }

    // Parses and runs one script on the fixture's engine, with a new runner each time and a
    // sixtieth of a second a frame.
    rb::app::ScriptOutcome run(const char* text) {
        auto s = parseScript(text, "t.txt");
        // EXPECT and not ASSERT, because an ASSERT may only stand in a function returning void.
        EXPECT_TRUE(s.ok()) << s.error;
        rb::app::ScriptRunner r(std::move(s), "t.txt", engine, platform, press,
                                [&] { engine.frame(1.0f / 60.0f); });
        return r.run();
    }
};

TEST_F(ScriptRun, PressClicksThroughTheHitTest) {
    // Two presses with no wait between them must give two clicks: the first has to be fully
    // released before the second goes down.
    auto out = run("press Panel.startBtu\npress Panel.startBtu\n");
    EXPECT_EQ(out.exitCode, 0);
    EXPECT_EQ(panel->clicks, 2);
}

TEST_F(ScriptRun, RefusedPressIsLoggedAndTheScriptGoesOn) {
    eng::LogCapture log;
    panel->startBtu->interactable = false;
    // A refused press is a fact about the game and not a mistake in the script, so the count after
    // it still runs and the code is 0. A path that leads to no button ends with 2 instead.
    auto out = run("press Panel.startBtu\npress Panel.btus[0]\ncount Panel\n");
    EXPECT_EQ(out.exitCode, 0);
    EXPECT_EQ(panel->clicks, 0);
    EXPECT_TRUE(log.containsSubstring("press Panel.startBtu refused: not interactable"));
    EXPECT_TRUE(log.containsSubstring("press Panel.btus[0] refused: covered by Cover"));
    EXPECT_TRUE(log.contains("count Panel = 1"));
}

TEST_F(ScriptRun, PathsNamingNoButtonStopWithCodeTwo) {
    // In order: no such component, no such field, an index past the list, a list without an index,
    // a second Panel that does not exist, and an index on a single reference.
    const char* bad[] = {"press Missing.startBtu", "press Panel.nothing",     "press Panel.btus[5]",
                         "press Panel.btus",       "press Panel[1].startBtu", "press Panel.startBtu[0]"};
    for (const char* line : bad) {
        // A new capture for each line, so that an earlier line's message cannot satisfy a later
        // check.
        eng::LogCapture log;
        EXPECT_EQ(run(line).exitCode, 2) << line;
        EXPECT_TRUE(log.containsSubstring("t.txt:1: press")) << line;
    }
}

TEST_F(ScriptRun, TextLogsWhatALabelShowsOnOneLine) {
    eng::LogCapture log;
    // The line break must be logged as a backslash and an n, or the entry would split in two; the
    // Chinese text stays readable.
    panel->caption->text = "白球是 1\n黑球是 0";
    EXPECT_EQ(run("text Panel.caption\n").exitCode, 0);
    EXPECT_TRUE(log.contains("text Panel.caption = \"白球是 1\\n黑球是 0\""));
    EXPECT_EQ(run("text Panel.startBtu\n").exitCode, 2);
    EXPECT_TRUE(log.contains("t.txt:1: text Panel.startBtu: not a text label"));
}

TEST_F(ScriptRun, UntilLogWaitsForALaterLineOrTimesOut) {
    // The line comes after one second, inside the three allowed. It is wrapped in colour tags, and
    // the wait must still find the plain words in it.
    panel->invoke("say", 1.0f, [] { eng::Log::info("<color=#00AAFF>Save done.</color>"); });
    EXPECT_EQ(run("until-log \"Save done.\" 3\n").exitCode, 0);
    eng::LogCapture log;
    EXPECT_EQ(run("until-log \"Save done.\" 0.5\n").exitCode, 1);  // the earlier line does not count
    EXPECT_TRUE(log.containsSubstring("timed out"));
}

// A long run logs a great deal (every scene change, every ball); until-log needs only what comes while
// it waits, so nothing of it may pile up, neither before an until-log nor while one waits.
TEST_F(ScriptRun, ALongRunDoesNotKeepItsLogLines) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator is not what mallinfo2 reports on";
#else
    // Bytes in use from the ordinary heap plus those in blocks mapped on their own: large blocks
    // go the second way, and a growing buffer could hide there.
    auto heap = [] {
        struct mallinfo2 m = mallinfo2();
        return m.uordblks + m.hblkhd;
    };
    const std::string chatter(1000, 'x');
    constexpr int kFrames = 30000;
    int frame = 0;
    std::size_t base = 0, grown = 0;
    // The first 15000 frames pass before the until-log and the other 15000 while it waits. Those
    // take 250 s of game time, well inside the 1000 s timeout.
    auto s = parseScript("frames 15000\nuntil-log \"the end\" 1000\n", "t.txt");
    ASSERT_TRUE(s.ok()) << s.error;
    rb::app::ScriptRunner r(std::move(s), "t.txt", engine, platform, press, [&] {
        engine.frame(1.0f / 60.0f);
        if (++frame == kFrames) {
            // Measured on the last frame, while the runner is still waiting and would still hold
            // what it had kept. The min stops the unsigned subtraction from wrapping round to a
            // huge number if the heap has shrunk.
            grown = heap() - std::min(heap(), base);
            eng::Log::info("the end");
        } else {
            eng::Log::info(chatter);
        }
    });
    // Taken after the script is parsed and the runner built, so their own memory is not counted as
    // growth.
    base = heap();
    EXPECT_EQ(r.run().exitCode, 0);
    // The wait must end on the very frame that logged the text, not one later.
    EXPECT_EQ(frame, kFrames);
    // The limit is 2 MiB, against 30000 lines of 1000 characters if they were kept.
    EXPECT_LT(grown, 2u << 20) << "about 30 MB of log lines were kept";
#endif
}

TEST_F(ScriptRun, AGameThatQuitsEndsTheScriptWithItsCode) {
    // The quit falls inside the five-second wait, so the script is cut short and the game's own
    // code, 3, comes back in place of the script's.
    panel->invoke("bye", 0.1f, [] { eng::Application::quit(3); });
    auto out = run("wait 5\npress Panel.startBtu\n");
    EXPECT_TRUE(out.gameQuit);
    EXPECT_EQ(out.exitCode, 3);
}

TEST_F(ScriptRun, RectLogsAButtonsRectangleInWindowPixels) {
    eng::LogCapture log;
    eng::Rect r = panel->startBtu->gameObject().getComponent<eng::RectTransform>()->screenRect();
    EXPECT_EQ(run("rect Panel.startBtu\n").exitCode, 0);
    // Rounds to the nearest whole pixel, which is what the runner must log for the strings to
    // match.
    auto px = [](float v) { return std::to_string(int(std::lround(v))); };
    EXPECT_TRUE(log.contains("rect Panel.startBtu = " + px(r.min.x) + " " + px(r.min.y) + " " +
                             px(r.width()) + " " + px(r.height())));
    EXPECT_EQ(run("rect Panel.caption\n").exitCode, 2);
    EXPECT_TRUE(log.contains("t.txt:1: rect Panel.caption: not a button"));
    EXPECT_EQ(run("rect Panel.btus[3]\n").exitCode, 2);
}

TEST_F(ScriptRun, FontAndButtonsLogWhatAFingerAndAnEyeMeet) {
    eng::LogCapture log;
    panel->caption->fontSize = 38;  // 11.97 px: a tenth's rounding must not make it 12
    EXPECT_EQ(run("font Panel.caption\nbuttons\n").exitCode, 0);
    // 38 times 0.3149 is 11.966, so the tenth is cut off and not rounded: a label just under 12 px
    // must not read as large enough.
    EXPECT_TRUE(log.contains("font Panel.caption = 11.9"));
    EXPECT_TRUE(log.contains("buttons 2"));  // the covered one is left out
    eng::Rect r = panel->startBtu->gameObject().getComponent<eng::RectTransform>()->screenRect();
    auto px = [](float v) { return std::to_string(int(std::lround(v))); };
    EXPECT_TRUE(log.contains("button Start = " + px(r.min.x) + " " + px(r.min.y) + " " + px(r.width()) + " " +
                             px(r.height())));
    EXPECT_FALSE(log.containsSubstring("button Covered"));
    EXPECT_EQ(run("font Panel.startBtu\n").exitCode, 2);
    EXPECT_TRUE(log.contains("t.txt:1: font Panel.startBtu: not a text label"));
    EXPECT_FALSE(parseScript("buttons now\n", "t.txt").ok());
    EXPECT_FALSE(parseScript("font\n", "t.txt").ok());
}

// A page at three pixels a CSS pixel whose last frame captioned the machine at 29.97 pixels.
struct CaptionedPlatform : eng::HeadlessPlatform {
    // 29.97 over 3 pixels a unit is 9.99, which ordinary rounding to a tenth would show as 10.0.
    float caption = 29.97f;
    float pixelsPerWindowUnit() const override { return 3; }
    float smallestCaptionPixels() const override { return caption; }
};

TEST_F(ScriptRun, CaptionsLogsTheSmallestMachineCaptionInWindowPixels) {
    eng::LogCapture log;
    EXPECT_EQ(run("captions\n").exitCode, 0);
    EXPECT_TRUE(log.contains("captions none"));  // nothing is drawn headless
    CaptionedPlatform page;
    // The fixture's run() is tied to the plain headless platform, so this case builds its own
    // runner.
    rb::app::ScriptRunner r(parseScript("captions\n", "t.txt"), "t.txt", engine, page, press,
                            [&] { engine.frame(1.0f / 60.0f); });
    EXPECT_EQ(r.run().exitCode, 0);
    EXPECT_TRUE(log.contains("captions = 9.9"));  // under 10, never rounded up to it
    EXPECT_FALSE(parseScript("captions all\n", "t.txt").ok());
}

// A browser runs the script from its frame callback, one advance() a frame: the same frames, the
// same clicks and the same outcome as run().
TEST_F(ScriptRun, AdvanceStepsTheSameFramesAsRun) {
    // Mixes commands that take frames with ones that may take none, such as "frames 0" and
    // "count", where the two ways of running could drift apart by a frame.
    const char* text = "frames 3\npress Panel.startBtu\nkey Space\nwait 0.05\nframes 0\ncount Panel\n";
    int runFrames = 0;
    {
        rb::app::ScriptRunner r(parseScript(text, "t.txt"), "t.txt", engine, platform, press, [&] {
            ++runFrames;
            engine.frame(1.0f / 60.0f);
        });
        EXPECT_EQ(r.run().exitCode, 0);
    }
    // The callback does nothing here: the loop below supplies the frames.
    rb::app::ScriptRunner r(parseScript(text, "t.txt"), "t.txt", engine, platform, press, [] {});
    int steps = 0;
    std::optional<rb::app::ScriptOutcome> end;
    // An empty result means the script needs another frame; the outcome comes once it has ended.
    // The frame must follow the call, or the script would see the game one step ahead of run().
    while (!(end = r.advance())) {
        ++steps;
        engine.frame(1.0f / 60.0f);
    }
    EXPECT_EQ(steps, runFrames);
    EXPECT_EQ(end->exitCode, 0);
    // One click from each runner, as both work on the same panel.
    EXPECT_EQ(panel->clicks, 2);
}

// until-shown ends with the first frame presented after the scene on its way has opened and started,
// however many steps that takes; a game that never settles times out instead of holding the run.
class OpensNext : public eng::Component {
    RB_COMPONENT(OpensNext)
public:
    // Set by the scene builder, before start() reads it.
    std::string next;
    void start() override { eng::Engine::current().loadSceneAsync(next); }
};

TEST(ScriptUntilShown, EndsWithTheFirstFrameOfTheSceneOnItsWay) {
    struct Case {
        const char* bootOpens;  // the scene the boot's start-up opens
        int exitCode;
    };
    // Menu opens nothing further, so the wait can end. Boot opens itself again at each start, so
    // there is always another scene on its way and the timeout has to end it.
    for (Case c : {Case{"Menu", 0}, Case{"Boot", 1}}) {
        eng::Engine engine;
        eng::HeadlessPlatform platform;
        NullPress press;
        engine.setBuildList(
            {{"Boot",
              [&](eng::Scene& s) { s.createObject("b").addComponent<OpensNext>().next = c.bootOpens; }},
             {"Menu", [](eng::Scene& s) { s.createObject("m"); }}});
        engine.openScene(0);
        eng::FrameLoop loop(engine, platform, 1.0f / 60.0f);
        std::vector<std::string> shown;  // the scene of each frame presented
        eng::LogCapture log;
        rb::app::ScriptRunner r(parseScript("until-shown\n", "t.txt"), "t.txt", engine, platform, press, [&] {
            // A step may pass without presenting a frame while a scene loads, so the count before
            // and after tells whether this one showed anything.
            const auto before = engine.framesPresented();
            loop.step();
            if (engine.framesPresented() > before) shown.push_back(engine.activeScene().name());
        });
        EXPECT_EQ(r.run().exitCode, c.exitCode) << c.bootOpens;
        if (c.exitCode == 0) {
            ASSERT_FALSE(shown.empty());
            EXPECT_EQ(shown.back(), "Menu");
            EXPECT_EQ(std::count(shown.begin(), shown.end(), "Menu"), 1);  // no frame beyond the first
        } else {
            EXPECT_TRUE(log.containsSubstring("t.txt:1: until-shown timed out after 60 s"));
        }
    }
    EXPECT_FALSE(parseScript("until-shown 3\n", "t.txt").ok());
}

}  // namespace

// A scene whose start-up uncovers its button (a menu hides its panels there): a press on the very
// first frame after the change must reach the button, not the cover as the scene was built.
class Uncover : public eng::Component {
    RB_COMPONENT(Uncover)
public:
    // Left out of reflect(), so a script path cannot name it; start() alone uses it.
    eng::Ref<eng::GameObject> cover;
    eng::Ref<eng::Button> playBtu;
    int clicks = 0;
    void reflect(eng::Reflector& r) override { r.ref("playBtu", playBtu); }
    void start() override { cover->setActive(false); }
};

TEST(ScriptSceneChange, APressOnTheFirstFrameOfANewSceneReachesItsButton) {
    eng::Engine engine;
    eng::HeadlessPlatform platform;
    NullPress press;
    // Both scenes need a canvas with one button of 200 by 100, differing in name alone.
    auto canvasWithButton = [](eng::Scene& s, const char* name) -> eng::Button& {
        auto& canvas = s.createObject("Canvas");
        canvas.addComponent<eng::Canvas>();
        canvas.addComponent<eng::RectTransform>();
        auto& go = s.createObject(name, &canvas);
        go.addComponent<eng::RectTransform>().sizeDelta = {200, 100};
        go.addComponent<eng::Image>();
        return go.addComponent<eng::Button>();
    };
    // Stays null until the Menu scene is built, which makes it the proof that the change happened.
    Uncover* menu = nullptr;
    engine.setBuildList({{"Boot",
                          [&](eng::Scene& s) {
                              auto& panel = s.createObject("Panel").addComponent<Panel>();
                              auto& go = canvasWithButton(s, "Go");
                              // Scene 1 is the second entry of the build list, the Menu.
                              go.onClick.subscribe(&panel, "go", [&engine] { engine.loadScene(1); });
                              panel.startBtu = &go;
                          }},
                         {"Menu", [&](eng::Scene& s) {
                              auto& play = canvasWithButton(s, "Play");
                              // Created after Play under the same parent and twice its width, so
                              // as built it lies over the button and would take the press.
                              auto& cover = s.createObject("Box", play.gameObject().parent());
                              cover.addComponent<eng::RectTransform>().sizeDelta = {400, 300};
                              cover.addComponent<eng::Image>();
                              menu = &s.createObject("Menu").addComponent<Uncover>();
                              menu->cover = &cover;
                              menu->playBtu = &play;
                              play.onClick.subscribe(menu, "play", [&menu] { ++menu->clicks; });
                          }}});
    engine.openScene(0);
    eng::LogCapture log;
    // No frame is asked for between the two presses, so the second one meets the new scene as
    // early as a script can.
    auto s = parseScript("frames 1\npress Panel.startBtu\npress Uncover.playBtu\nframes 1\n", "t.txt");
    ASSERT_TRUE(s.ok()) << s.error;
    rb::app::ScriptRunner r(std::move(s), "t.txt", engine, platform, press, [&] { engine.frame(1.0f / 60); });
    EXPECT_EQ(r.run().exitCode, 0);
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->clicks, 1);
    // A refused press leaves the exit code at 0, so the log has to be searched as well.
    EXPECT_FALSE(log.containsSubstring("refused")) << "the press landed on the scene as built";
}
