// [Present][Settings] The player's settings file: its entries, damaged and unknown entries, the file
// beside the save, atomic rewrites, and the levels the audio sources play at.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include "eng/application.h"
#include "eng/audio/audio_source.h"
#include "eng/ui/ui_system.h"
#include "present/AudioManager.h"
#include "present/PlayerSettings.h"
#include "present/TextManager.h"
#include "temp_dir.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using rb::Language;
using rb::PlayerSettings;
using rb::SettingsValues;

// Tests the player's settings from text to effect. The first part feeds text to the parser and
// compares values and warnings, writes values out and reads them back, and checks which language a
// start picks. The second part runs the settings service on an object with audio sources: a test
// prepares the file, locale or command line, calls StartUp, makes changes, then looks at the file,
// the log and the state of application, texts and sources. Much of that state is static and shared
// by the process, so whatever a test changes has to be put back.
struct ParseCase {
    const char* what;
    const char* text;
    SettingsValues expect;
    std::vector<std::string> warnings;  // each a piece of one warning line, in order
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; a failure then
// shows the case's name instead of the raw bytes of the struct.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.what;
}

// Starts from the defaults and lets the callable, which must take the values by reference, change
// what differs. A case so names just the fields it is about.
SettingsValues with(auto change) {
    SettingsValues v;
    change(v);
    return v;
}

class SettingsParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(SettingsParse, DamagedOrUnknownEntriesFallBackWithOneWarningEach) {
    const ParseCase& c = GetParam();
    std::vector<std::string> warnings;
    SettingsValues v = PlayerSettings::Parse(c.text, "settings.ini", &warnings);
    EXPECT_EQ(v, c.expect);
    // Fatal on purpose: the loop below indexes both lists by the same number, so their sizes must
    // agree first.
    ASSERT_EQ(warnings.size(), c.warnings.size());
    for (std::size_t i = 0; i < warnings.size(); ++i) {
        EXPECT_NE(warnings[i].find(c.warnings[i]), std::string::npos) << warnings[i];
        // Warnings quote text from the file, and a line break in one would split it over two log
        // lines.
        EXPECT_EQ(warnings[i].find('\n'), std::string::npos) << warnings[i];
    }
}

// Must stand above the instantiation, which copies the table during static initialisation in the
// order of the source. An expected value of {} means the defaults. In the last row the string is
// split before "2J" because a hex escape takes in every hex digit that follows, and the 2 would
// become part of it.
const ParseCase kParseCases[] = {
    {"empty", "", {}, {}},
    {"every entry",
     "music_volume = 30\nsound_volume=0\nmute = true\nfullscreen = 1\nlanguage = en\n",
     with([](SettingsValues& v) {
         // The row mixes spellings on purpose: spaces around the equals sign are optional, and 1
         // counts as true just like the word.
         v.musicVolume = 30;
         v.soundVolume = 0;
         v.mute = true;
         v.fullscreen = true;
         v.language = Language::English;
     }),
     {}},
    {"comments blank lines CR LF and a byte order mark",
     "\xEF\xBB\xBF# mine\r\n\r\n; also a comment\r\n  music_volume =  55 \r\n",
     with([](SettingsValues& v) { v.musicVolume = 55; }),
     {}},
    {"a volume out of range or not a number",
     "music_volume = 101\nsound_volume = loud\nmusic_volume = -5\n",
     {},
     {"line 1: music_volume \"101\"", "line 2: sound_volume \"loud\"", "line 3: music_volume \"-5\""}},
    {"a damaged entry keeps the others",
     "music_volume = 40\nmute = maybe\nlanguage = fr\nsound_volume = 70\n",
     with([](SettingsValues& v) {
         v.musicVolume = 40;
         v.soundVolume = 70;
     }),
     {"line 2: mute \"maybe\" is not true or false; using false.",
      "line 3: language \"fr\" is not zh or en; the locale's is used."}},
    {"unknown names and lines that are no entry",
     "volume = 3\n[audio]\nmusic_volume 20\nlanguage = en\n",
     with([](SettingsValues& v) { v.language = Language::English; }),
     {"line 1: unknown setting \"volume\"", "line 2: \"[audio]\" is not a setting",
      "line 3: \"music_volume 20\""}},
    {"motion and text size",
     "reduced_motion = false\ntext_size = large\n",
     with([](SettingsValues& v) {
         // An explicit false is not the same as no entry: unset follows the system's wish, false
         // overrules it.
         v.reducedMotion = false;
         v.largeText = true;
     }),
     {}},
    {"damaged motion and text size fall back to the system's wish and normal",
     "reduced_motion = slow\ntext_size = huge\ntext_size = Large\n",
     {},
     {"line 1: reduced_motion \"slow\" is not true or false; the system's wish is used.",
      "line 2: text_size \"huge\" is not normal or large; using normal.", "line 3: text_size \"Large\""}},
    {"control characters, bytes that are no UTF-8 and long junk are quoted safely",
     "name\x1b[31m = 1\n\xff\xfe junk\nmode\xc2\x9b"
     "2J = 1\n"
     "music_volume = 99999999999999999999999999999999999999999999999999999\n",
     {},
     {"unknown setting \"name\\x1b[31m\"", "line 2: \"\\xff\\xfe junk\"",
      "unknown setting \"mode\\xc2\\x9b2J\"", "\"9999999999999999999999999999999999999999...\""}},
};

INSTANTIATE_TEST_SUITE_P(Settings, SettingsParse, ::testing::ValuesIn(kParseCases),
                         rbtest::caseName<ParseCase>);

// Runs once with the defaults and once with every field set by the lambda. The defaults matter
// because they hold unset choices, which must come back unset and without a warning.
TEST(SettingsFormat, WhatIsWrittenReadsBackTheSame) {
    SettingsValues v = with([](SettingsValues& s) {
        s.musicVolume = 10;
        s.soundVolume = 90;
        s.mute = true;
        s.fullscreen = true;
        s.language = Language::English;
        s.reducedMotion = true;
        s.largeText = true;
    });
    for (const SettingsValues& x : {SettingsValues{}, v}) {
        std::vector<std::string> warnings;
        EXPECT_EQ(PlayerSettings::Parse(PlayerSettings::Format(x), "f", &warnings), x);
        EXPECT_TRUE(warnings.empty());
    }
}

// The language a start uses: --lang for the run, then the file's choice, then the locale's variables
// in the order POSIX gives them (an empty one counts as unset), Chinese for any Chinese and English
// for any other language; a locale that names none (C, POSIX, nothing set) keeps the game's Chinese.
TEST(StartLanguage, TheCommandLineThenTheFileThenTheLocaleThenChinese) {
    using L = Language;
    struct Case {
        // A null pointer stands for a variable that is not set, "" for one that is set but empty.
        // Both occur in the table and must lead on to the next variable.
        const char *lcAll, *lcMessages, *lang;
        std::optional<L> file, commandLine;
        L want;
    };
    const std::optional<L> none;
    // Rows go from the weakest source to the strongest. In the row with LC_ALL "C" and LANG
    // "en_US.UTF-8" the first variable wins and names no language, so the result is Chinese and
    // LANG is not asked.
    const Case cases[] = {
        {nullptr, nullptr, "en_US.UTF-8", none, none, L::English},
        {nullptr, nullptr, "zh_CN.UTF-8", none, none, L::Chinese},
        {nullptr, nullptr, "zh_TW.Big5", none, none, L::Chinese},
        {nullptr, nullptr, "zh", none, none, L::Chinese},
        {nullptr, nullptr, "de_DE@euro", none, none, L::English},
        {nullptr, nullptr, "zu_ZA.UTF-8", none, none, L::English},  // "z" and "h" alone are no Chinese
        {"en_GB.UTF-8", nullptr, "zh_CN.UTF-8", none, none, L::English},
        {"zh_CN.UTF-8", "en_US.UTF-8", "en_US.UTF-8", none, none, L::Chinese},
        {nullptr, "en_US.UTF-8", "zh_CN.UTF-8", none, none, L::English},
        {"", "", "en_US.UTF-8", none, none, L::English},
        {"C", nullptr, "en_US.UTF-8", none, none, L::Chinese},  // LC_ALL=C: the C locale, no language
        {nullptr, nullptr, "C.UTF-8", none, none, L::Chinese},
        {nullptr, nullptr, "POSIX", none, none, L::Chinese},
        {nullptr, nullptr, nullptr, none, none, L::Chinese},
        {nullptr, nullptr, "zh_CN.UTF-8", L::English, none, L::English},
        {"en_US.UTF-8", nullptr, nullptr, L::Chinese, none, L::Chinese},
        {"en_US.UTF-8", nullptr, nullptr, L::Chinese, L::English, L::English},
        {nullptr, nullptr, "en_US.UTF-8", none, L::Chinese, L::Chinese},
    };
    for (const Case& c : cases) {
        // Works in two steps as at a start: the three variables become one language tag, then the
        // tag competes with the command line and the file. The tag is printed on failure to show
        // which step went wrong.
        const std::string tag = eng::Application::localeLanguageOf(c.lcAll, c.lcMessages, c.lang);
        EXPECT_EQ(rb::startLanguage(c.commandLine, c.file, tag), c.want)
            << "LC_ALL=" << (c.lcAll ? c.lcAll : "(unset)")
            << " LC_MESSAGES=" << (c.lcMessages ? c.lcMessages : "(unset)")
            << " LANG=" << (c.lang ? c.lang : "(unset)") << " file "
            << (c.file ? rb::languageCode(*c.file) : "-") << " --lang "
            << (c.commandLine ? rb::languageCode(*c.commandLine) : "-") << " (tag \"" << tag << "\")";
    }
}

// The service on an object of its own with an audio service beside it, as on the boot object.
class SettingsFileTest : public rbtest::EngineTest {
protected:
    eng::LogCapture log;
    // Made when the fixture is constructed, so each test has an empty folder of its own.
    fs::path dir = rbtest::freshTempDir("rb_settings_");
    PlayerSettings* settings = nullptr;
    rb::AudioManager* audio = nullptr;

    // Only builds the objects. StartUp is left to the tests, because it reads the file, the locale
    // and the command line, which they have to prepare first. The sources get no clips, as only
    // their gain and volume are looked at.
    void SetUp() override {
        eng::Application::setPersistentDataPath(dir.string());
        scene([&](eng::Scene& s) {
            auto& go = s.createObject("Boot");
            audio = &go.addComponent<rb::AudioManager>();
            audio->musicSource = &go.createChild("Music").addComponent<eng::AudioSource>();
            audio->uiSource = &go.createChild("UI").addComponent<eng::AudioSource>();
            audio->ballMoveSource.emplace_back(&go.createChild("Ball").addComponent<eng::AudioSource>());
            settings = &go.addComponent<PlayerSettings>();
        });
    }
    // Language, full screen, config path and locale are static, so without this a test would hand
    // its choices on to the next one.
    void TearDown() override {
        rb::TextManager::UseLanguage(Language::Chinese);
        eng::Application::setFullscreen(false);
        eng::Application::setConfigPath("");
        eng::Application::setLocaleLanguage("zh-CN");
        fs::remove_all(dir);
    }
    // The place in the data folder. The tests that set a config path build the other place
    // themselves.
    fs::path file() const { return dir / "settings.ini"; }
    // Replaces the whole file. The temporary stream closes at the end of the statement, so a
    // StartUp on the next line sees the full text.
    void write(const std::string& text) { std::ofstream(file(), std::ios::binary) << text; }
    // Gives an empty string when there is no file, so a search for an entry then fails instead of
    // throwing.
    std::string read() const {
        std::ifstream in(file(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Temporary files left beside the settings file.
    int leftovers() const {
        int n = 0;
        for (const auto& e : fs::directory_iterator(dir))
            n += e.path().filename().string().starts_with("settings.ini.");
        return n;
    }
    // Counts over the whole log since the capture began or was last cleared, not since the
    // previous call.
    int warnings() const {
        int n = 0;
        for (const auto& l : log.lines()) n += l.level == eng::LogLevel::Warning;
        return n;
    }
};

// A missing file is a normal first start, not an error: the path is known at once, but the file
// appears only with a change.
TEST_F(SettingsFileTest, AFirstStartHasTheDefaultsWritesNothingAndWarnsOfNothing) {
    settings->StartUp();
    EXPECT_EQ(settings->values, SettingsValues{});
    EXPECT_EQ(settings->filePath, file().string());
    EXPECT_FALSE(fs::exists(file()));
    EXPECT_EQ(warnings(), 0);
    EXPECT_EQ(rb::TextManager::CurrentLanguage(), Language::Chinese);
}

// The locale's language is applied without becoming the player's choice. SetMute rewrites the
// file, which must still hold no language entry; otherwise a later change of locale would have no
// effect. Once the file says zh, it wins over the en-US locale.
TEST_F(SettingsFileTest, WithoutAChoiceInTheFileTheLocalesLanguageIsUsedAndNotWritten) {
    eng::Application::setLocaleLanguage("en-US");
    settings->StartUp();
    EXPECT_EQ(rb::TextManager::CurrentLanguage(), Language::English);
    EXPECT_TRUE(log.contains("Settings: music 100, sound 100, language en."));
    settings->SetMute(true);
    EXPECT_EQ(read().find("language ="), std::string::npos);
    write("language = zh\n");
    settings->StartUp();
    EXPECT_EQ(rb::TextManager::CurrentLanguage(), Language::Chinese);
}

// A page marks its document with the language its texts are in: the start's, then each switch.
TEST_F(SettingsFileTest, ThePlatformHearsTheLanguageAtTheStartAndAtEachSwitch) {
    std::vector<std::string> heard;
    eng::Application::setLanguageHook([&](const std::string& tag) { heard.push_back(tag); });
    write("language = en\n");
    settings->StartUp();
    rb::TextManager::SwitchLanguage(Language::Chinese);
    // The hook holds a reference to the local list, so it has to be removed before the test
    // returns.
    eng::Application::setLanguageHook(nullptr);
    // The platform gets a language tag, zh-CN, where the settings file uses the short code zh.
    EXPECT_EQ(heard, (std::vector<std::string>{"en", "zh-CN"}));
}

// F11 switches the window itself; the choice is kept like the panel's and applies at the next start.
TEST_F(SettingsFileTest, FullScreenSwitchedAtTheWindowIsKept) {
    settings->StartUp();
    eng::Application::fullscreenSwitchedAtWindow(true);
    EXPECT_NE(read().find("fullscreen = true"), std::string::npos);
    eng::Application::fullscreenSwitchedAtWindow(false);
    EXPECT_NE(read().find("fullscreen = false"), std::string::npos);
    eng::Application::fullscreenSwitchedAtWindow(true);
    // Changes the window's state without touching the file, so the true seen after the second
    // StartUp can only come from what was stored.
    eng::Application::setFullscreen(false);
    settings->StartUp();
    EXPECT_TRUE(eng::Application::fullscreen());
    EXPECT_EQ(warnings(), 0);
}

// The settings folder apart from the data folder (the player's own, by the XDG rules): a file the data
// folder holds from an earlier version is moved there once, as it was; a move that cannot be made
// keeps the old file in use, with one warning, and loses nothing.
TEST_F(SettingsFileTest, SettingsInTheDataFolderAreMovedToTheSettingsFolderOnce) {
    // Neither of these two folders exists yet, so the move has to create both.
    const fs::path config = dir / "config" / "rollingbits";
    eng::Application::setConfigPath(config.string());
    // The comment line is what shows a true move: parsing the file and writing it anew would not
    // bring it back byte for byte.
    const std::string old = "# mine\nmusic_volume = 40\nlanguage = en\n";
    write(old);
    settings->StartUp();
    EXPECT_FALSE(fs::exists(file()));
    std::ifstream in(config / "settings.ini", std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), old);
    EXPECT_EQ(settings->filePath, (config / "settings.ini").string());
    EXPECT_EQ(settings->values.musicVolume, 40);
    EXPECT_EQ(log.count("Moved the settings from " + file().string() + " to " + settings->filePath + "."), 1);
    EXPECT_EQ(warnings(), 0);

    // Once: a file left in the data folder later is not read over the moved one.
    write("music_volume = 10\n");
    settings->StartUp();
    EXPECT_EQ(settings->values.musicVolume, 40);
    EXPECT_TRUE(fs::exists(file()));
    EXPECT_EQ(log.count("Moved the settings from " + file().string() + " to " + settings->filePath + "."), 1);
}

TEST_F(SettingsFileTest, AMoveThatFailsKeepsTheOldFileInUseWithOneWarning) {
    // A plain file takes the name of the parent folder, so the settings folder cannot be created
    // and the move fails.
    std::ofstream(dir / "config") << "a file where the settings folder would be";
    eng::Application::setConfigPath((dir / "config" / "rollingbits").string());
    write("music_volume = 40\n");
    settings->StartUp();
    EXPECT_EQ(settings->filePath, file().string());
    EXPECT_EQ(settings->values.musicVolume, 40);
    EXPECT_EQ(warnings(), 1);
    EXPECT_TRUE(log.containsSubstring("The settings stay in " + file().string()));
    // Later changes have to go to the old file as well, or they would be lost at the next start.
    settings->SetMusicVolume(60);
    EXPECT_NE(read().find("music_volume = 60"), std::string::npos);
}

// Reduced motion follows the system's wish (a page's prefers-reduced-motion) until the player chooses;
// the choice is kept and wins. The text size applies to the interface at once.
TEST_F(SettingsFileTest, MotionFollowsTheSystemUntilChosenAndTheTextSizeApplies) {
    // Neither reduced motion nor the text scale is put back by TearDown. A destructor does it even
    // if the test is left early.
    struct Reset {
        ~Reset() {
            eng::Application::setSystemPrefersReducedMotion(false);
            eng::Application::setReducedMotion(false);
            eng::UISystem::setTextScale(1);
        }
    } reset;
    eng::Application::setSystemPrefersReducedMotion(true);
    settings->StartUp();
    EXPECT_TRUE(eng::Application::reducedMotion());
    EXPECT_TRUE(log.contains("Settings: music 100, sound 100, language zh, reduced motion."));
    settings->SetLargeText(true);
    EXPECT_FLOAT_EQ(eng::UISystem::textScale(), PlayerSettings::kLargeTextScale);
    EXPECT_EQ(read().find("\nreduced_motion ="), std::string::npos);  // not chosen, not written
    // The system still asks for reduced motion, so this false and the one after the restart can
    // only come from the player's choice.
    settings->SetReducedMotion(false);
    EXPECT_FALSE(eng::Application::reducedMotion());
    settings->StartUp();
    EXPECT_FALSE(eng::Application::reducedMotion());  // the player's choice over the system's
    EXPECT_FLOAT_EQ(eng::UISystem::textScale(), PlayerSettings::kLargeTextScale);
    // Replaces the whole file, which drops the stored motion choice along with the large text. The
    // system's wish therefore applies again at the next StartUp.
    write("text_size = normal\n");
    settings->StartUp();
    EXPECT_FLOAT_EQ(eng::UISystem::textScale(), 1);
    EXPECT_TRUE(eng::Application::reducedMotion());
}

TEST_F(SettingsFileTest, TheFilesValuesApplyAtStartUp) {
    write("music_volume = 40\nsound_volume = 70\nfullscreen = true\nlanguage = en\n");
    settings->StartUp();
    // A stored percentage becomes a gain between 0 and 1, so 40 gives 0.4. The sound volume
    // governs the interface and the rolling balls alike.
    EXPECT_FLOAT_EQ(audio->musicSource->gain(), 0.4f);
    EXPECT_FLOAT_EQ(audio->uiSource->gain(), 0.7f);
    EXPECT_FLOAT_EQ(audio->ballMoveSource[0]->gain(), 0.7f);
    EXPECT_EQ(audio->musicSource->volume(), 1.0f);  // the music's own fades stay the game's
    EXPECT_TRUE(eng::Application::fullscreen());
    EXPECT_EQ(rb::TextManager::CurrentLanguage(), Language::English);
}

TEST_F(SettingsFileTest, TheCommandLinesLanguageAndWindowHoldForTheRunAndAreNotStored) {
    write("fullscreen = true\nlanguage = en\n");
    // These two are static and stand in for the command line. They have to be set before StartUp,
    // which reads them, and are cleared after it so that they do not reach other tests.
    PlayerSettings::languageFromCommandLine = Language::Chinese;
    PlayerSettings::windowFromCommandLine = true;
    settings->StartUp();
    PlayerSettings::languageFromCommandLine.reset();
    PlayerSettings::windowFromCommandLine = false;
    EXPECT_EQ(rb::TextManager::CurrentLanguage(), Language::Chinese);
    EXPECT_FALSE(eng::Application::fullscreen());
    // An unrelated change rewrites the whole file, so this shows that the run's language and
    // window were kept apart from the stored values: the file still says en and full screen.
    settings->SetSoundVolume(50);
    EXPECT_NE(read().find("language = en"), std::string::npos);
    EXPECT_NE(read().find("fullscreen = true"), std::string::npos);
}

TEST_F(SettingsFileTest, EveryChangeAppliesAtOnceAndIsWrittenWholeWithNoTemporaryLeft) {
    settings->StartUp();
    // The setter clamps, 150 becoming 100, while the parser treats a number out of range as
    // damaged and warns.
    settings->SetMusicVolume(150);
    EXPECT_EQ(settings->values.musicVolume, 100);
    settings->SetSoundVolume(30);
    // Muting brings the gains to 0 but leaves the volumes alone, so unmuting returns to 0.3 from
    // the kept 30.
    settings->SetMute(true);
    EXPECT_EQ(audio->musicSource->gain(), 0.0f);
    EXPECT_EQ(audio->uiSource->gain(), 0.0f);
    settings->SetMute(false);
    EXPECT_FLOAT_EQ(audio->uiSource->gain(), 0.3f);
    settings->SetLanguage(Language::English);
    EXPECT_EQ(rb::TextManager::CurrentLanguage(), Language::English);
    EXPECT_EQ(leftovers(), 0);
    std::vector<std::string> w;
    SettingsValues back = PlayerSettings::Parse(read(), "f", &w);
    EXPECT_EQ(back, settings->values);
    EXPECT_EQ(back.soundVolume, 30);
    EXPECT_EQ(back.language, Language::English);
    EXPECT_EQ(warnings(), 0);
}

TEST_F(SettingsFileTest, TemporaryFilesOfAnInterruptedWriteGoAtTheNextStartAndTheFileStays) {
    write("music_volume = 60\n");
    // Looks like a write cut off before its rename. Its value of 1 must not be used: the real
    // file's 60 counts, and the leftover is removed.
    std::ofstream(dir / "settings.ini.tmp.k3j2h1g0") << "music_volume = 1";
    // Has the same prefix but is a directory, and the clean-up takes away files alone.
    fs::create_directory(dir / "settings.ini.tmp.adir");  // not ours to remove
    settings->StartUp();
    EXPECT_EQ(settings->values.musicVolume, 60);
    EXPECT_FALSE(fs::exists(dir / "settings.ini.tmp.k3j2h1g0"));
    EXPECT_TRUE(fs::exists(dir / "settings.ini.tmp.adir"));
    EXPECT_TRUE(
        log.contains("Removed settings.ini.tmp.k3j2h1g0, a temporary file an earlier run left behind."));
}

TEST_F(SettingsFileTest, AFileThatCannotBeReadGivesTheDefaultsWithOneWarning) {
    // Two ways to be unreadable: one byte more than the size limit, and a directory where the file
    // should be.
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind);
        // Frees the name for this round; the directory could not be created while the oversized
        // file of the round before is there.
        fs::remove_all(file());
        if (kind == 0)
            write(std::string(PlayerSettings::kMaxFileBytes + 1, 'x'));
        else
            fs::create_directory(file());
        // The expectation is one warning per round, so the count has to start again.
        log.clear();
        settings->StartUp();
        EXPECT_EQ(settings->values, SettingsValues{});
        EXPECT_EQ(warnings(), 1);
    }
}

// A file of junk as large as is read: the first few lines are named, the rest counted in one line.
TEST_F(SettingsFileTest, AFileOfJunkGivesAFewWarningsNotOneALine) {
    // Each line is two bytes, and the loop stops before the limit is passed: a limit of 7 would
    // give 6 bytes and three lines. The file is thus still small enough to be read and has size /
    // 2 bad lines.
    std::string junk;
    while (junk.size() + 2 <= PlayerSettings::kMaxFileBytes) junk += "a\n";
    write(junk);
    settings->StartUp();
    // The extra one is the summary line, which gives the number of lines left after the listed
    // ones.
    EXPECT_EQ(warnings(), int(PlayerSettings::kMaxWarnings) + 1);
    EXPECT_TRUE(log.containsSubstring(file().string() + " line 10: \"a\" is not a setting"));
    EXPECT_TRUE(log.contains(file().string() + ": " +
                             std::to_string(junk.size() / 2 - PlayerSettings::kMaxWarnings) +
                             " more lines like these; not listed."));
    EXPECT_EQ(settings->values, SettingsValues{});
}

TEST_F(SettingsFileTest, AFailedWriteIsOneWarningAndTheSettingStillApplies) {
    settings->StartUp();
    // Made after StartUp on purpose: a start that finds a directory here gives a warning of its
    // own, and the count below would be two.
    fs::create_directory(file());  // nothing can be renamed over a directory
    settings->SetMusicVolume(20);
    EXPECT_FLOAT_EQ(audio->musicSource->gain(), 0.2f);
    EXPECT_EQ(warnings(), 1);
    EXPECT_TRUE(log.containsSubstring("Settings not saved"));
    // The temporary file has to go after a failed rename too, not just after a good one.
    EXPECT_EQ(leftovers(), 0);
}

}  // namespace
