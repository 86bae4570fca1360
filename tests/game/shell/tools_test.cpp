// [Tools] bits, UTF-16 digits, clearing a component's declared events, language, time and threads.
#include "shell/Tools.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "test_support.h"

namespace {

using rb::Tools;

TEST(ToolsBitsTest, BoolToByteReadsTheFirstValueAsTheLowestBit) {
    // The value at index i adds 2 to the power i: true, false, true, true gives 1 + 4 + 8 = 13. In
    // a list of eight the last value adds 128.
    const std::pair<std::vector<bool>, int> cases[] = {
        {{true}, 1},
        {{false}, 0},
        {{false, false, false, true}, 8},
        {{true, false, true, true}, 13},
        {{true, true, true, true, true, true, true, true}, 255},
        {{false, false, false, false, false, false, false, true}, 128},
    };
    eng::LogCapture log;
    for (auto& [bits, value] : cases) EXPECT_EQ(Tools::BoolToByte(bits), value) << bits.size() << " bits";
    EXPECT_TRUE(log.lines().empty());
}

TEST(ToolsBitsTest, BoolToByteOutsideOneToEightValuesComplainsAndStaysInAByte) {
    eng::LogCapture log;
    // Nine set bits would make 511, more than a byte holds; the result stays at 255 and an error
    // is logged, with nothing thrown. The empty list gives 0 and an error of its own, hence the
    // two lines expected below.
    EXPECT_EQ(Tools::BoolToByte({}), 0);
    EXPECT_EQ(Tools::BoolToByte(std::vector<bool>(9, true)), 255);
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0].level, eng::LogLevel::Error);
    EXPECT_EQ(log.lines()[1].text, "BoolToByte takes 1 to 8 values, got 9.");
}

std::string withoutSpaces(std::string s) {
    std::erase(s, ' ');
    return s;
}

// A character above U+FFFF becomes a surrogate pair: 0x1F600 less 0x10000 is 0xF600, whose upper
// ten bits 0x3D give D83D and lower ten 0x200 give DE00. Broken input is replaced, not refused.
// The cut E4 B8 is a proper beginning and gives one U+FFFD, but ED cannot be followed by A0, so
// there each byte gives its own, as in C0 AF.
TEST(ToolsTextTest, StringToBinaryGivesUtf16LittleEndianBytes) {
    // Expected digits are written a byte at a time, low byte of each UTF-16 unit first.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"A", "01000001 00000000"},
        {"Ab", "01000001 00000000 01100010 00000000"},
        {"中", "00101101 01001110"},                                  // U+4E2D
        {"\xF0\x9F\x98\x80", "00111101 11011000 00000000 11011110"},  // U+1F600 as D83D DE00
        {"\xFF", "11111101 11111111"},                                // broken byte: U+FFFD
        {"\xE4\xB8\x41", "11111101 11111111 01000001 00000000"},      // cut sequence, then 'A' (0x41)
        {"\xED\xA0\x80", "11111101 11111111 11111101 11111111 11111101 11111111"},  // a surrogate
        {"\xC0\xAF", "11111101 11111111 11111101 11111111"},                        // overlong '/'
    };
    for (auto& [text, digits] : cases) EXPECT_EQ(Tools::StringToBinary(text), withoutSpaces(digits)) << text;
}

// ---- declared events
class Listener : public eng::Component {
    RB_COMPONENT(Listener)
public:
    int calls = 0;
    void OnClick() { ++calls; }
};

class Emitter : public eng::Component {
    RB_COMPONENT(Emitter)
public:
    eng::Event<> ActionEnd;
    eng::Event<int> ActionValue;
    static eng::Event<> Shared;
    // An event is looked up by the name registered here. The first flag marks it public and the
    // second static; hidden has both false, so the tests can tell a lookup by name from the
    // clearing of public events.
    void reflect(eng::Reflector& r) override {
        r.event("ActionEnd", ActionEnd, true, false);
        r.event("ActionValue", ActionValue, true, false);
        r.event("Shared", Shared, true, true);
        r.event("hidden", hidden, false, false);
    }
    eng::Event<>& Hidden() { return hidden; }

private:
    eng::Event<> hidden;
};
eng::Event<> Emitter::Shared;

// Registers no events of its own, so a lookup on it finds nothing and clearing it has nothing to
// do.
class Quiet : public eng::Component {
    RB_COMPONENT(Quiet)
};

class ToolsEventsTest : public rbtest::EngineTest {
protected:
    Emitter* emitter = nullptr;
    Listener* listener = nullptr;
    Quiet* quiet = nullptr;
    int other = 0;

    void SetUp() override {
        scene([&](eng::Scene& s) {
            emitter = &s.createObject("Emitter").addComponent<Emitter>();
            listener = &s.createObject("Listener").addComponent<Listener>();
            quiet = &s.createObject("Quiet").addComponent<Quiet>();
        });
        // Member, tagged and anonymous handlers, one of them twice.
        emitter->ActionEnd.subscribe(listener, &Listener::OnClick);
        // The same handler goes in twice on purpose: ActionEnd then holds 3 handlers, and a clear
        // that removed only one match for each would leave one behind.
        emitter->ActionEnd.subscribe(listener, &Listener::OnClick);
        emitter->ActionEnd.subscribe(this, "other", [this] { ++other; });
        emitter->ActionValue.subscribe([this](int v) { other += v; });
        Emitter::Shared.subscribe(listener, &Listener::OnClick);
        emitter->Hidden().subscribe(listener, &Listener::OnClick);
    }
    // Shared is static and outlives the scene. Left uncleared, its handler would stay into the
    // next test in this process, where the expected count of 1 would be wrong.
    void TearDown() override { Emitter::Shared.clear(); }
};

TEST_F(ToolsEventsTest, GetObjectEventListGivesTheHandlersOrNone) {
    auto list = Tools::GetObjectEventList(emitter, "ActionEnd");
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(*list, emitter->ActionEnd.handlerKeys());
    EXPECT_EQ(list->size(), 3u);
    EXPECT_TRUE(Tools::GetObjectEventList(emitter, "hidden").has_value())
        << "non-public events are found too";

    // An event that exists but has no handlers gives the same answer as one that does not exist,
    // so a caller cannot tell the two apart from the result.
    emitter->ActionValue.clear();
    EXPECT_FALSE(Tools::GetObjectEventList(emitter, "ActionValue").has_value()) << "empty";
    EXPECT_FALSE(Tools::GetObjectEventList(emitter, "NoSuchEvent").has_value());
    EXPECT_FALSE(Tools::GetObjectEventList(quiet, "ActionEnd").has_value());
    EXPECT_FALSE(Tools::GetObjectEventList(nullptr, "ActionEnd").has_value());
}

TEST_F(ToolsEventsTest, ClearEventsEmptiesOneEventDuplicatesIncluded) {
    Tools::ClearEvents(emitter, "ActionEnd");
    EXPECT_TRUE(emitter->ActionEnd.empty());
    emitter->ActionEnd.raise();
    EXPECT_EQ(listener->calls, 0);
    EXPECT_EQ(other, 0);
    EXPECT_EQ(emitter->ActionValue.count(), 1u) << "other events keep their handlers";

    // Clearing by name reaches a non-public event, while ClearAllEvents leaves it alone.
    Tools::ClearEvents(emitter, "hidden");
    EXPECT_TRUE(emitter->Hidden().empty());
    Tools::ClearEvents(emitter, "NoSuchEvent");  // nothing to do, nothing breaks
    Tools::ClearEvents(nullptr, "ActionEnd");
}

TEST_F(ToolsEventsTest, ClearAllEventsEmptiesEveryPublicEventInstanceAndStatic) {
    eng::LogCapture log;
    Tools::ClearAllEvents(emitter);
    EXPECT_TRUE(emitter->ActionEnd.empty());
    EXPECT_TRUE(emitter->ActionValue.empty());
    EXPECT_TRUE(Emitter::Shared.empty());
    EXPECT_EQ(emitter->Hidden().count(), 1u) << "a non-public event is left alone";
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(ToolsEventsTest, ClearAllEventsOfNothingLogsAndOfAnObjectWithoutEventsDoesNothing) {
    eng::LogCapture log;
    Tools::ClearAllEvents(nullptr);
    EXPECT_EQ(log.texts(), std::vector<std::string>{"Event null."});
    log.clear();
    Tools::ClearAllEvents(quiet);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(emitter->ActionEnd.count(), 3u);
    EXPECT_EQ(Emitter::Shared.count(), 1u);
}

// ---- language
TEST(ToolsLanguageTest, DeviceLanguagesMapToTheGamesLanguages) {
    using L = Tools::UserLanguage;
    // clang-format off
    const std::pair<const char*, L> cases[] = {
        {"ar", L::Arabic},           {"ar-EG", L::Arabic},          {"zh-CN", L::Chinese},
        {"zh", L::Chinese},          {"zh-Hans-HK", L::Chinese},    {"zh-TW", L::ChineseTraditional},
        {"zh_HK", L::ChineseTraditional}, {"zh-Hant", L::ChineseTraditional}, {"fr-FR", L::French},
        {"de-DE", L::German},        {"ja-JP", L::Japanese},        {"ko-KR", L::Korean},
        {"pt-BR", L::Portuguese},    {"ru-RU", L::Russian},         {"es-ES", L::Spanish},
        {"en-US", L::English},       {"it-IT", L::English},         {"", L::English},
        {"FR_ca.UTF-8", L::French},
    };
    // clang-format on
    for (auto& [tag, language] : cases) EXPECT_EQ(Tools::LanguageOfTag(tag), language) << tag;
    // The numbers themselves are pinned, so adding or moving a language ahead of these two fails
    // here even if the mapping above still holds.
    EXPECT_EQ(static_cast<int>(L::ChineseTraditional), 10);
    EXPECT_EQ(static_cast<int>(L::Chinese), 9);
}

// ---- time and threads
long long nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

TEST(ToolsTimeTest, TimeStampIsMillisecondsSinceTheEpoch) {
    long long before = nowMs();
    std::string stamp = Tools::GetTimeStamp();
    long long after = nowMs();
    ASSERT_FALSE(stamp.empty());
    EXPECT_EQ(stamp.find_first_not_of("0123456789"), std::string::npos) << stamp;
    long long value = std::stoll(stamp);
    // The stamp is taken between the two readings and must lie between them, with 1 ms allowed
    // each way. The digits check comes first because stoll would stop silently at a trailing
    // character.
    EXPECT_GE(value, before - 1);
    EXPECT_LE(value, after + 1);
}

std::chrono::local_time<std::chrono::milliseconds> localIn(std::chrono::milliseconds ahead) {
    // Local wall-clock time as the C library sees it, `ahead` from now.
    using namespace std::chrono;
    auto now = system_clock::now() + ahead;
    std::time_t t = system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    // time_t counts whole seconds, so the milliseconds are kept apart and added back. The C fields
    // are shifted: tm_year 124, tm_mon 4 and tm_mday 17 make 17 May 2024.
    auto sub = duration_cast<milliseconds>(now - system_clock::from_time_t(t));
    return local_days{year{tm.tm_year + 1900} / month{unsigned(tm.tm_mon + 1)} / day{unsigned(tm.tm_mday)}} +
           hours{tm.tm_hour} + minutes{tm.tm_min} + seconds{tm.tm_sec} + sub;
}

TEST(ToolsThreadTest, ScheduledAndReportedActionsRunOnTheirOwnThreadsWithoutBlocking) {
    using namespace std::chrono;
    eng::LogCapture log;
    // Shared, so a thread finishing after a failed assertion still has its promise.
    auto scheduled = std::make_shared<std::promise<std::thread::id>>();
    auto reported = std::make_shared<std::promise<std::thread::id>>();
    auto start = steady_clock::now();
    Tools::ScheduleAction([scheduled] { scheduled->set_value(std::this_thread::get_id()); },
                          localIn(milliseconds(300)));
    Tools::ThreadReport([reported] { reported->set_value(std::this_thread::get_id()); });
    EXPECT_LT(steady_clock::now() - start, milliseconds(100)) << "neither call waits";

    auto scheduledRun = scheduled->get_future();
    // The wait is bounded and asserted, since get() on a promise that is never set would block the
    // test for good.
    ASSERT_EQ(scheduledRun.wait_for(seconds(5)), std::future_status::ready);
    // The schedule asks for 300 ms; the 50 ms of slack cover the difference between the wall clock
    // it is given in and the steady clock measured here.
    EXPECT_GE(steady_clock::now() - start, milliseconds(250)) << "not before its time";
    EXPECT_NE(scheduledRun.get(), std::this_thread::get_id());

    auto reportedRun = reported->get_future();
    ASSERT_EQ(reportedRun.wait_for(seconds(10)), std::future_status::ready);
    EXPECT_GE(steady_clock::now() - start, milliseconds(2900));
    EXPECT_NE(reportedRun.get(), std::this_thread::get_id());
    // Compared without further waiting, so the three lines must be logged before the reported
    // action runs.
    EXPECT_EQ(log.texts(), (std::vector<std::string>{"ThreadProc:  0", "ThreadProc:  1", "ThreadProc:  2"}));
}

TEST(ToolsThreadTest, EmptyActionsAreRefused) {
    // The refusal has to come from the call itself. An exception thrown on the new thread would
    // not reach the caller, and left uncaught there it would end the process.
    EXPECT_THROW(Tools::ThreadReport({}), std::invalid_argument);
    EXPECT_THROW(Tools::ScheduleAction({}, localIn(std::chrono::milliseconds(0))), std::invalid_argument);
}

}  // namespace
