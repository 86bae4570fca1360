// [Backend][Game] the clips the build synthesizes, as the audio service loads them, and the keyboard
// shortcuts pressing the same buttons as a finger.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "eng/audio/audio_source.h"
#include "eng/files.h"
#include "eng/game_object.h"
#include "eng/log.h"
#include "eng/resources.h"
#include "eng/ui/ui.h"
#include "present/GameClips.h"
#include "present/KeyShortcuts.h"
#include "test_support.h"

namespace {

struct ResourcesRoot {
    std::string saved = eng::Resources::root();
    explicit ResourcesRoot(const std::string& dir) { eng::Resources::setRoot(dir); }
    ~ResourcesRoot() { eng::Resources::setRoot(saved); }
};

float peak(const eng::AudioClip& c) {
    float p = 0;
    for (std::size_t i = 0; i < c.samples.size(); ++i) p = std::max(p, std::fabs(c.sample(i)));
    return p;
}

TEST(Clips, EverySoundTheGameUsesIsSynthesizedAndSane) {
    ResourcesRoot root(RB_ASSET_DIR);
    eng::LogCapture log;
    rb::GameClips c = rb::loadGameClips();
    EXPECT_TRUE(log.lines().empty()) << log.texts()[0];
    ASSERT_EQ(c.uiClips.size(), 6u);
    ASSERT_EQ(c.levelClips.size(), 2u);
    ASSERT_EQ(c.animSound.size(), 2u);
    std::vector<eng::ClipPtr> shortOnes = c.uiClips;
    shortOnes.insert(shortOnes.end(), c.levelClips.begin(), c.levelClips.end());
    shortOnes.insert(shortOnes.end(), c.animSound.begin(), c.animSound.end());
    for (const auto& clip : shortOnes) {
        ASSERT_TRUE(clip);
        // Interface sounds answer a press at once and are over quickly; none clips.
        EXPECT_GT(clip->length(), 0.03) << clip->name;
        EXPECT_LT(clip->length(), 1.5) << clip->name;
        EXPECT_GT(peak(*clip), 0.1f) << clip->name;
        EXPECT_LT(peak(*clip), 0.99f) << clip->name;
        EXPECT_LT(std::fabs(clip->sample(0)), 0.01f) << clip->name << " starts with a click";
    }
    // The loops join without a seam: their last sample leads into their first.
    for (const auto& clip : {c.runNoise, c.typeWriter, c.ballMove}) {
        ASSERT_TRUE(clip);
        EXPECT_GT(clip->length(), 1.0) << clip->name;
        EXPECT_LT(std::fabs(clip->sample(clip->samples.size() - 1) - clip->sample(0)), 0.05f) << clip->name;
    }
    auto music = eng::Resources::loadClip("Music/Marked");
    ASSERT_TRUE(music);
    EXPECT_TRUE(music->stream) << "the music is read as it plays, not held";
    EXPECT_GE(music->length(), 30.0);
    EXPECT_LE(music->length(), 120.0);
    for (int ch = 0; ch < music->channels; ++ch) {
        const long long last = music->frames() - 1;
        EXPECT_LT(std::fabs(music->sampleAt(last, ch) - music->sampleAt(0, ch)), 0.05f) << "channel " << ch;
    }
}

#ifdef RB_OGG_DIR
// The page's copies: the same length, rate and channels as the WAVE clip, close to it sample by
// sample, and a loop still joins; damaged streams give null and a reason, never a crash.
TEST(Clips, OggCopiesDecodeToTheClipsAndDamagedOnesAreRefused) {
    for (const char* name : {"Audio/runNoise", "Audio/ui3"}) {
        eng::ClipPtr wav, ogg;
        {
            ResourcesRoot root(RB_ASSET_DIR);
            wav = eng::Resources::loadClip(name);
        }
        {
            ResourcesRoot root(RB_OGG_DIR);
            eng::LogCapture log;
            ogg = eng::Resources::loadClip(name);
            EXPECT_TRUE(log.lines().empty()) << log.texts()[0];
        }
        ASSERT_TRUE(wav && ogg) << name;
        EXPECT_EQ(ogg->sampleRate, wav->sampleRate) << name;
        EXPECT_EQ(ogg->channels, wav->channels) << name;
        ASSERT_EQ(ogg->samples.size(), wav->samples.size()) << name;
        double err = 0, power = 0;
        for (std::size_t i = 0; i < wav->samples.size(); ++i) {
            err += std::pow(double(ogg->sample(i) - wav->sample(i)), 2);
            power += std::pow(double(wav->sample(i)), 2);
        }
        EXPECT_LT(err, power * 0.05) << name << ": the copy differs by more than 13 dB below the signal";
    }

    std::string bytes;
    {
        eng::FileRead r = eng::readFileBounded(std::string(RB_OGG_DIR) + "/Audio/ui3.ogg", 1 << 20);
        ASSERT_TRUE(r.ok()) << r.why;
        bytes = r.bytes;
    }
    auto decode = [](const std::string& b, std::string* why) {
        return eng::decodeOgg(std::span(reinterpret_cast<const unsigned char*>(b.data()), b.size()), "x",
                              why);
    };
    std::string garbled = bytes;
    for (std::size_t i = 60; i < garbled.size(); i += 7) garbled[i] = char(garbled[i] ^ 0x5A);
    const struct {
        const char* what;
        std::string bytes;
    } damaged[] = {
        {"empty", ""},
        {"no Ogg page", "RIFF....WAVE"},
        {"only the header", bytes.substr(0, 40)},
        {"headers cut", bytes.substr(0, 200)},
        {"garbled after the first page", garbled},
    };
    for (const auto& d : damaged) {
        std::string why;
        eng::ClipPtr clip = decode(d.bytes, &why);
        // Garbled audio data may still decode to noise; what matters is that nothing crashes and a
        // refusal says why.
        if (!clip) {
            EXPECT_FALSE(why.empty()) << d.what;
        }
    }
    std::string why;
    EXPECT_FALSE(decode("", &why));
    EXPECT_FALSE(decode(bytes.substr(0, 40), &why));
    // A vendor length far past its packet (the first page holds the 30-byte identification alone, so
    // the comment packet starts on the second): refused before the decoder trusts it.
    std::string longVendor = bytes;
    const std::size_t second = 27 + 1 + 30;
    ASSERT_EQ(longVendor.compare(second, 4, "OggS"), 0);
    const std::size_t vendor =
        second + 27 + std::size_t(static_cast<unsigned char>(longVendor[second + 26])) + 7;
    longVendor.replace(vendor, 4, std::string("\x00\x00\x00\xC6", 4));
    EXPECT_FALSE(decode(longVendor, &why));
    EXPECT_EQ(why, "damaged comment header");
    // Cut half way: the first half plays.
    eng::ClipPtr half = decode(bytes.substr(0, bytes.size() / 2), &why);
    if (half) {
        EXPECT_GT(half->samples.size(), 0u);
    }
}
#endif

TEST(Clips, MissingClipsStaySilentWithOneErrorLine) {
    auto empty = std::filesystem::temp_directory_path() / "rb_no_clips";
    std::filesystem::create_directories(empty);
    ResourcesRoot root(empty.string());
    eng::LogCapture log;
    rb::GameClips c = rb::loadGameClips();
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, eng::LogLevel::Error);
    EXPECT_NE(log.lines()[0].text.find("Audio/ui0"), std::string::npos);
    EXPECT_NE(log.lines()[0].text.find("Audio/ballRoll"), std::string::npos);
    ASSERT_EQ(c.uiClips.size(), 6u);  // the indices stay where the game expects them
    EXPECT_FALSE(c.uiClips[3]);
}

}  // namespace

// Stand-ins with the game's type names, so the shortcut finds them as it finds the real panels.
namespace fixture {

class SoloLogicUI : public eng::Component {
    RB_COMPONENT(SoloLogicUI)
public:
    eng::Ref<eng::Button> A_Btu, B_Btu, startBtu;
    void reflect(eng::Reflector& r) override {
        r.ref("A_Btu", A_Btu);
        r.ref("B_Btu", B_Btu);
        r.ref("startBtu", startBtu);
    }
};

class SceneSytem : public eng::Component {
    RB_COMPONENT(SceneSytem)
public:
    eng::Ref<eng::Button> sysBtn, cancelBtn;
    void reflect(eng::Reflector& r) override {
        r.ref("sysBtn", sysBtn);
        r.ref("cancelBtn", cancelBtn);
    }
};

}  // namespace fixture

namespace {

class Shortcuts : public rbtest::EngineTest {
protected:
    std::vector<std::string> clicks;
    fixture::SoloLogicUI* panel = nullptr;
    fixture::SceneSytem* sys = nullptr;
    eng::GameObject* menu = nullptr;
    eng::GameObject* cover = nullptr;

    eng::Button& button(eng::GameObject& parent, const std::string& name, eng::Vec2 at) {
        auto& go = parent.createChild(name);
        go.addComponent<eng::RectTransform>().setAnchoredPosition(at);
        go.addComponent<eng::Image>();
        auto& b = go.addComponent<eng::Button>();
        b.onClick.subscribe([this, name] { clicks.push_back(name); });
        return b;
    }

    void SetUp() override {
        scene([this](eng::Scene& s) {
            auto& canvas = s.createObject("Canvas");
            canvas.addComponent<eng::Canvas>();
            panel = &canvas.addComponent<fixture::SoloLogicUI>();
            panel->A_Btu = &button(canvas, "A", {-300, 0});
            panel->B_Btu = &button(canvas, "B", {0, 0});
            panel->startBtu = &button(canvas, "Start", {300, 0});
            sys = &canvas.addComponent<fixture::SceneSytem>();
            sys->sysBtn = &button(canvas, "System", {-800, 450});
            menu = &canvas.createChild("Menu");
            menu->addComponent<eng::RectTransform>();
            sys->cancelBtn = &button(*menu, "Cancel", {0, 300});
            menu->setActive(false);
            cover = &canvas.createChild("Cover");
            cover->addComponent<eng::RectTransform>().sizeDelta = {200, 200};
            cover->getComponent<eng::RectTransform>()->setAnchoredPosition({300, 0});
            cover->addComponent<eng::Image>();
            cover->setActive(false);
            s.createObject("Keys").addComponent<rb::KeyShortcuts>();
        });
        engine.subsystem<eng::UISystem>();
    }

    void press(eng::Key k) {
        engine.queueKey(k, true);
        frame();
        engine.queueKey(k, false);
        frame();  // the tap lands on the next frame
    }
};

TEST_F(Shortcuts, KeysPressTheirButtonsThroughTheHitTest) {
    press(eng::Key::A);
    press(eng::Key::B);
    press(eng::Key::Space);
    EXPECT_EQ(clicks, (std::vector<std::string>{"A", "B", "Start"}));

    // What a finger could not press, a key does not either.
    clicks.clear();
    cover->setActive(true);
    press(eng::Key::Space);
    cover->setActive(false);
    panel->A_Btu->interactable = false;
    press(eng::Key::A);
    EXPECT_TRUE(clicks.empty());
}

TEST_F(Shortcuts, EscapeOpensTheSystemMenuAndClosesItAgain) {
    sys->sysBtn->onClick.subscribe([this] { menu->setActive(true); });
    sys->cancelBtn->onClick.subscribe([this] { menu->setActive(false); });
    press(eng::Key::Escape);
    EXPECT_TRUE(menu->activeSelf());
    press(eng::Key::Escape);
    EXPECT_FALSE(menu->activeSelf());
    EXPECT_EQ(clicks, (std::vector<std::string>{"System", "Cancel"}));
}

}  // namespace
