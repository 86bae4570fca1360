#pragma once
// The real level 9 scene from the build list (opened on its own, the text table from the source tree),
// pressed through the real pointer hit test. It builds the scene, so a test using it links the whole game.
#include "adder_fixture.h"
#include "build_list.h"
#include "shell/LevelCatalogue.h"

namespace addertest {

constexpr int kAdderScene = rb::firstLevelOf(rb::LevelKind::Adder).scene;

// The level 9 scene, with a record of every bit the readout announces.
class AdderLevel : public rbtest::EngineTest {
protected:
    eng::LogCapture log;
    std::string oldRoot;
    struct Score {
        int lot;
        std::vector<bool> bits;
    };
    std::vector<Score> scores;

    void SetUp() override {
        rbtest::clearLevelEvents();
        oldRoot = eng::Resources::root();
        eng::Resources::setRoot(RB_ASSETS);
        engine.setBuildList(rb::buildList());
    }
    void TearDown() override {
        eng::Resources::setRoot(oldRoot);
        rbtest::clearLevelEvents();
    }

    void openLevel() {
        ASSERT_TRUE(engine.openScene(kAdderScene));
        frames(2);
        rb::ControlFull::ScoreAction.subscribe(this, "scores",
                                               [this](int lot, const std::vector<bool>& bits) {
                                                   scores.push_back({lot, bits});
                                               });
    }

    rb::PlusButtonUI& plus() { return *rb::ControlFullUI::PlusBtu; }
    rb::PlayButtonUI& play() { return *rb::ControlFullUI::PlayBtu; }
    rb::SpeedButtonUI& speedPanel() { return *rb::ControlFullUI::SpeedBtu; }
    template <class T>
    T& only() {
        auto all = engine.findAll<T>();
        EXPECT_EQ(all.size(), 1u) << T::kTypeName;
        return *all.at(0);
    }
    rb::OutputView& output() { return only<rb::OutputView>(); }
    rb::StepIndex& steps() { return only<rb::StepIndex>(); }
    int speed() { return rb::MatManager::Set->GetSpeed(); }

    // A tap at the button's centre through the UI's own hit test; false when the press is refused.
    bool press(const eng::Ref<eng::Button>& b) { return bool(rbtest::tapAndFrame(engine, b.get(), dt)); }
    std::string whyNot(const eng::Ref<eng::Button>& b) { return eng::UISystem::whyNotPressable(*b); }

    // Presses the bits that differ, so the panel shows the value.
    void setInput(rb::InputButton& panel, int value) {
        for (std::size_t i = 0; i < panel.btus.size(); ++i) {
            if (panel.boolList.at(i) != bool((value >> i) & 1)) {
                ASSERT_TRUE(press(panel.btus[i])) << "bit " << i;
            }
        }
    }
    void setInputs(int a, int b) {
        setInput(*plus().inputButtonA, a);
        setInput(*plus().inputButtonB, b);
    }

    // Frames until the readout has read bit 4 (the pass is over); false if it never did.
    bool runPass(int maxFrames = 60 * 120) {
        for (int i = 0; i < maxFrames; ++i) {
            if (!scores.empty() && scores.back().lot == 4) return true;
            frame();
        }
        return !scores.empty() && scores.back().lot == 4;
    }

    std::string shown() { return output().textValue->text; }
    int ballCount() { return int(engine.findAll<rb::Ball>().size()); }
};

inline int value(const std::vector<bool>& bits) {
    int v = 0;
    for (std::size_t i = 0; i < bits.size(); ++i) v |= int(bits[i]) << i;
    return v;
}

}  // namespace addertest
