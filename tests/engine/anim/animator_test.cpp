// [Anim][Animator] Clips sampled and applied to the objects under the animator, transitions on triggers
// and at a clip's end, events at their times (also when one frame passes several), state behaviours told
// of entering and leaving, and data that could spin or point nowhere.
#include "eng/anim/animator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "eng/render.h"
#include "eng/ui/widgets.h"
#include "test_support.h"

namespace {

using eng::Animator;
using eng::AnimClip;
using eng::AnimProperty;
using eng::AnimTransition;
using eng::Vec3;

// What happened, in one list: events as "Name(arg)@state", behaviours as "enter X" / "exit X".
using Journal = std::vector<std::string>;

class Receiver : public eng::Component, public eng::AnimEventTarget {
    RB_COMPONENT(Receiver)
public:
    Journal* journal = nullptr;
    Animator* animator = nullptr;
    std::function<void(int)> onReport;

    void Report(int x) {
        journal->push_back("Report(" + std::to_string(x) + ")@" + animator->currentStateName());
        if (onReport) onReport(x);
    }
    void Ping() { journal->push_back("Ping@" + animator->currentStateName()); }
    void animationFunctions(eng::AnimEventFunctions& out) override {
        out.add("Report", this, &Receiver::Report);
        out.add("Ping", this, &Receiver::Ping);
    }
};

class Tell : public eng::StateBehaviour {
public:
    explicit Tell(Journal& j) : journal_(j) {}
    void onStateEnter(Animator&, const eng::AnimState& s) override { journal_.push_back("enter " + s.name); }
    void onStateExit(Animator&, const eng::AnimState& s) override { journal_.push_back("exit " + s.name); }

private:
    Journal& journal_;
};

// Moves straight on to another state when its state is entered.
class Redirect : public eng::StateBehaviour {
public:
    explicit Redirect(std::string to) : to_(std::move(to)) {}
    void onStateEnter(Animator& a, const eng::AnimState&) override { a.play(to_); }

private:
    std::string to_;
};

class AnimatorTest : public rbtest::EngineTest {
protected:
    eng::LogCapture log;
    Journal journal;
    Animator* anim = nullptr;
    Receiver* receiver = nullptr;
    eng::GameObject* ball = nullptr;
    eng::GameObject* glow = nullptr;
    eng::Text* label = nullptr;
    eng::MeshRenderer* housing = nullptr;

    // An animator on "Rig" with a ball, a glow under the ball, a text label and a labelled housing.
    // `states` fills the animator; every state reports to the journal through a Tell behaviour.
    void open(const std::function<void(Animator&)>& states) {
        scene([&](eng::Scene& s) {
            auto& rig = s.createObject("Rig");
            anim = &rig.addComponent<Animator>();
            receiver = &rig.addComponent<Receiver>();
            receiver->journal = &journal;
            receiver->animator = anim;
            ball = &rig.createChild("Ball");
            glow = &ball->createChild("Glow");
            label = &rig.createChild("Label").addComponent<eng::Text>();
            housing = &rig.createChild("Housing").addComponent<eng::MeshRenderer>();
            states(*anim);
            for (auto& st : anim->states) st.behaviours.push_back(std::make_shared<Tell>(journal));
        });
    }
    void step(float seconds) { engine.frame(seconds); }
};

// ---- sampling
TEST(AnimCurve, SamplesLinearlyBetweenKeysAndHoldsSteppedValues) {
    AnimClip c;
    c.position("P", {{1, {0, 0, 0}}, {3, {4, -2, 8}}, {3, {10, 10, 10}}, {4, {12, 10, 10}}});
    c.active("P", {{1, false}, {2, true}});
    c.text("P", {{0, "a"}, {0.5f, "b"}, {2, "c"}});
    c.color("P", {{0, eng::Color::black()}, {2, eng::Color::white()}});
    ASSERT_EQ(c.curves().size(), 4u);
    const auto& pos = c.curves()[0];
    struct Case {
        float t;
        Vec3 want;
    };
    for (const Case& k : {Case{0, {0, 0, 0}},         // before the first key: the first key
                          Case{2, {2, -1, 4}},        // half way
                          Case{2.5f, {3, -1.5f, 6}},  //
                          Case{3, {10, 10, 10}},      // two keys at one time: a jump to the later
                          Case{3.5f, {11, 10, 10}},   //
                          Case{9, {12, 10, 10}}}) {   // after the last key: the last
        SCOPED_TRACE(k.t);
        eng::Vec4 v = pos.sample(k.t);
        EXPECT_NEAR(v.x, k.want.x, 1e-5);
        EXPECT_NEAR(v.y, k.want.y, 1e-5);
        EXPECT_NEAR(v.z, k.want.z, 1e-5);
    }
    const auto& flag = c.curves()[1];
    EXPECT_EQ(flag.sample(1.99f).x, 0);  // no blending of the flag
    EXPECT_EQ(flag.sample(2).x, 1);
    const auto& text = c.curves()[2];
    EXPECT_EQ(text.sampleText(0.49f), "a");
    EXPECT_EQ(text.sampleText(0.5f), "b");
    EXPECT_EQ(text.sampleText(7), "c");
    EXPECT_NEAR(c.curves()[3].sample(0.5f).x, 0.25f, 1e-6);
    EXPECT_NEAR(c.curves()[3].sample(0.5f).w, 1.0f, 1e-6);
    EXPECT_FLOAT_EQ(c.duration(), 4);
}

TEST(AnimClip, KeepsKeysAndEventsInTimeOrderWhateverOrderTheyCameIn) {
    AnimClip c;
    c.scale("S", 2, {2, 2, 2}).scale("S", -1, {0, 0, 0}).scale("S", 1, {1, 1, 1});
    c.event(0.5f, "B").event(0.25f, "A").event(0.5f, "C");
    const auto& keys = c.curves()[0].keys;
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].time, 0);  // a negative time counts as 0
    EXPECT_EQ(keys[1].time, 1);
    EXPECT_EQ(keys[2].time, 2);
    std::string order;
    for (const auto& e : c.events()) order += e.function;
    EXPECT_EQ(order, "ABC");
    c.length = 1.5f;
    EXPECT_FLOAT_EQ(c.duration(), 1.5f);
}

// ---- applying a clip
TEST_F(AnimatorTest, AppliesEveryKindOfPropertyToTheObjectsUnderIt) {
    open([](Animator& a) {
        AnimClip c("Show");
        c.position("Ball", {{0, {0, 0, 0}}, {1, {8, 0, -4}}});
        c.rotation("Ball", {{0, {0, 0, 0}}, {1, {0, 90, 0}}});
        c.scale("Ball", {{0, {1, 1, 1}}, {1, {3, 3, 3}}});
        c.active("Ball/Glow", {{0, false}, {0.5f, true}});
        c.color("Label", {{0, eng::Color::black()}, {1, eng::Color::white()}});
        c.text("Label", {{0, "zero"}, {0.75f, "three"}});
        c.text("Housing", {{0, "OFF"}, {0.5f, "ON"}});
        a.addState("Show", c);
    });
    step(0);  // started: the pose at 0
    EXPECT_FALSE(glow->activeSelf());
    EXPECT_EQ(label->text, "zero");
    EXPECT_EQ(housing->label, "OFF");
    step(0.25f);
    EXPECT_NEAR(ball->transform().localPosition().x, 2, 1e-4);
    EXPECT_NEAR(ball->transform().localPosition().z, -1, 1e-4);
    EXPECT_NEAR(ball->transform().localEulerAngles().y, 22.5f, 1e-3);
    EXPECT_NEAR(ball->transform().localScale().y, 1.5f, 1e-4);
    EXPECT_NEAR(label->color.r, 0.25f, 1e-4);
    step(0.5f);  // t = 0.75
    EXPECT_TRUE(glow->activeSelf());
    EXPECT_EQ(label->text, "three");
    EXPECT_EQ(housing->label, "ON");
    step(5);  // past the end: the last pose holds
    EXPECT_EQ(ball->transform().localPosition(), Vec3(8, 0, -4));
    EXPECT_EQ(label->color, eng::Color::white());
    EXPECT_TRUE(anim->clipEnded());
    EXPECT_EQ(anim->currentStateName(), "Show");
}

TEST_F(AnimatorTest, AMissingObjectIsReportedOnceAndTheRestStillPlays) {
    open([](Animator& a) {
        AnimClip c("Show");
        c.position("Ball", {{0, {0, 0, 0}}, {1, {4, 0, 0}}});
        c.position("Nowhere", {{0, {0, 0, 0}}, {1, {4, 0, 0}}});
        c.color("Ball", {{0, eng::Color::black()}});  // a ball has nothing to colour
        a.addState("Show", c);
    });
    engine.runFrames(30, 1.0f / 60);
    EXPECT_NEAR(ball->transform().localPosition().x, 2, 1e-3);
    EXPECT_EQ(log.count(eng::LogLevel::Warning,
                        "Rig (Animator): state 'Show' animates 'Nowhere', which is not under Rig"),
              1);
    EXPECT_EQ(
        log.count(eng::LogLevel::Warning,
                  "Rig (Animator): state 'Show' animates 'Ball', which has no image or label to colour"),
        1);
}

// ---- transitions
TEST_F(AnimatorTest, ATriggerMovesOnOnceAndIsUsedUp) {
    open([](Animator& a) {
        a.addState("Idle").transitions = {AnimTransition::onTrigger("Step", "One")};
        AnimClip one("One");
        one.position("Ball", {{0, {1, 0, 0}}, {1, {2, 0, 0}}});
        a.addState("One", one).transitions = {AnimTransition::onTrigger("Step", "Two")};
        AnimClip two("Two");
        two.position("Ball", {{0, {5, 0, 0}}});
        a.addState("Two", two);
    });
    frames(20);
    EXPECT_EQ(anim->currentStateName(), "Idle");  // nothing moves on by itself
    anim->setTrigger("Step");
    step(0.25f);
    EXPECT_EQ(anim->currentStateName(), "One");
    EXPECT_FALSE(anim->isTriggerSet("Step"));
    EXPECT_NEAR(ball->transform().localPosition().x, 1.25f, 1e-5);  // the new state played the whole frame
    step(0.25f);
    EXPECT_EQ(anim->currentStateName(), "One");  // a used trigger takes no second step
    anim->setTrigger("Step");
    anim->setTrigger("Step");  // setting it twice is setting it
    step(0.25f);
    EXPECT_EQ(anim->currentStateName(), "Two");
    EXPECT_EQ(ball->transform().localPosition().x, 5);
    // Two has no way on: the trigger stays set for whoever uses it.
    anim->setTrigger("Step");
    step(0.25f);
    EXPECT_TRUE(anim->isTriggerSet("Step"));
    EXPECT_EQ(journal, (Journal{"enter Idle", "exit Idle", "enter One", "exit One", "enter Two"}));
}

TEST_F(AnimatorTest, AtTheEndOfAClipTheNextStateTakesTheRestOfTheFrame) {
    open([](Animator& a) {
        AnimClip one("One");
        one.position("Ball", {{0, {0, 0, 0}}, {1, {1, 0, 0}}});
        a.addState("One", one).transitions = {AnimTransition::atClipEnd("Two")};
        AnimClip two("Two");
        two.position("Ball", {{0, {10, 0, 0}}, {1, {20, 0, 0}}});
        auto& s = a.addState("Two", two);
        s.speed = 2;                                             // plays its clip twice as fast
        s.transitions = {AnimTransition{"One", "Again", true}};  // only once Two has ended
    });
    step(0);
    step(0.3f);
    step(0.3f);
    step(0.3f);
    EXPECT_EQ(anim->currentStateName(), "One");
    step(0.3f);  // 1.2 s: 0.2 s beyond One's end, which is 0.4 s of Two's clip
    EXPECT_EQ(anim->currentStateName(), "Two");
    EXPECT_NEAR(anim->stateTime(), 0.4f, 1e-4);
    EXPECT_NEAR(ball->transform().localPosition().x, 14, 1e-3);
    anim->setTrigger("Again");
    step(0.1f);
    EXPECT_EQ(anim->currentStateName(), "Two");  // waits for the end
    step(0.3f);
    EXPECT_EQ(anim->currentStateName(), "One");
    EXPECT_FALSE(anim->isTriggerSet("Again"));
    EXPECT_EQ(journal, (Journal{"enter One", "exit One", "enter Two", "exit Two", "enter One"}));
}

// ---- events
TEST_F(AnimatorTest, EventsFireAtTheirTimesInOrderEvenWhenOneFramePassesThemAll) {
    open([](Animator& a) {
        AnimClip one("One");
        one.length = 1;
        one.event(0.1f, "Report", 1).event(0.2f, "Ping").event(0.3f, "Report", 3).event(1, "Report", 4);
        a.addState("One", one).transitions = {AnimTransition::atClipEnd("Two")};
        AnimClip two("Two");
        two.length = 5;
        two.event(0.5f, "Report", 5).event(2.5f, "Report", 6);
        a.addState("Two", two);
    });
    step(0);
    EXPECT_EQ(journal, (Journal{"enter One"}));
    step(0.1f);  // an event exactly at the frame's time fires in that frame
    EXPECT_EQ(journal, (Journal{"enter One", "Report(1)@One"}));
    journal.clear();
    step(2.0f);  // past One's remaining events, its end, and 1.1 s into Two
    EXPECT_EQ(journal, (Journal{"Ping@One", "Report(3)@One", "Report(4)@One", "exit One", "enter Two",
                                "Report(5)@Two"}));
    journal.clear();
    engine.runFrames(300, 1.0f / 60);
    EXPECT_EQ(journal, (Journal{"Report(6)@Two"}));  // once, and never again while Two holds
}

TEST_F(AnimatorTest, ALoopingClipFiresItsEventsEveryRoundAndNeverEnds) {
    open([](Animator& a) {
        AnimClip spin("Spin");
        spin.length = 1;
        spin.loop = true;
        spin.event(0, "Ping").event(0.5f, "Report", 1);
        a.addState("Spin", spin).transitions = {AnimTransition::atClipEnd("Never")};
        a.addState("Never");
    });
    step(0);
    step(2.75f);
    EXPECT_EQ(anim->currentStateName(), "Spin");
    EXPECT_NEAR(anim->stateTime(), 0.75f, 1e-4);
    int pings = 0, reports = 0;
    for (const auto& j : journal) {
        pings += j == "Ping@Spin";
        reports += j == "Report(1)@Spin";
    }
    EXPECT_EQ(pings, 3);  // at 0, 1 and 2
    EXPECT_EQ(reports, 3);
}

TEST_F(AnimatorTest, AnEventWithoutAReceiverIsReportedOnce) {
    open([](Animator& a) {
        AnimClip one("One");
        one.length = 1;
        one.loop = true;
        one.event(0.5f, "Nobody", 2);
        a.addState("One", one);
    });
    engine.runFrames(200, 1.0f / 60);
    EXPECT_EQ(
        log.count(eng::LogLevel::Warning,
                  "Rig (Animator): animation event Nobody at 0.50 s of state 'One' has no receiver on Rig"),
        1);
}

TEST_F(AnimatorTest, APlayAskedForByAnEventTakesOverWhenTheEventReturns) {
    open([](Animator& a) {
        AnimClip one("One");
        one.length = 1;
        one.event(0.2f, "Report", 1).event(0.4f, "Report", 2);
        a.addState("One", one);
        AnimClip two("Two");
        two.length = 1;
        two.event(0, "Ping");
        a.addState("Two", two);
    });
    receiver->onReport = [this](int x) {
        if (x == 1) anim->play("Two");
    };
    step(0);
    step(1.0f);
    // One's second event belongs to a part of One that never played; Two starts at its beginning.
    EXPECT_EQ(journal, (Journal{"enter One", "Report(1)@One", "exit One", "enter Two", "Ping@Two"}));
    step(1.0f);
    EXPECT_EQ(journal.size(), 5u);
    // A behaviour that plays another state on entering its own: the entering finishes first.
    anim->findState("One")->behaviours.push_back(std::make_shared<Redirect>("Two"));
    journal.clear();
    anim->play("One");
    EXPECT_EQ(anim->currentStateName(), "Two");
    EXPECT_EQ(journal, (Journal{"exit Two", "enter One", "exit One", "enter Two"}));
}

// ---- data that could hurt
TEST_F(AnimatorTest, ARingOfClipsWithoutLengthOrAWayToNowhereNeitherHangsNorBreaks) {
    open([](Animator& a) {
        a.addState("A").transitions = {AnimTransition::atClipEnd("B")};
        a.addState("B").transitions = {AnimTransition::atClipEnd("A")};
        a.addState("Lost").transitions = {AnimTransition::onTrigger("Go", "Missing")};
    });
    frames(3);
    EXPECT_EQ(log.count(eng::LogLevel::Warning,
                        "Rig (Animator): animation states change round and round without "
                        "time passing; stopped for this frame"),
              1);
    anim->play("Lost");
    anim->play("Nowhere");
    anim->setTrigger("Go");
    frames(3);
    EXPECT_EQ(anim->currentStateName(), "Lost");
    EXPECT_TRUE(log.contains("Rig (Animator): no animation state 'Nowhere'"));
    EXPECT_EQ(log.count(eng::LogLevel::Warning,
                        "Rig (Animator): a transition leads to the unknown animation state 'Missing'"),
              1);
}

TEST_F(AnimatorTest, AnInactiveAnimatorStandsStillAndGoesOnWhereItWas) {
    open([](Animator& a) {
        AnimClip c("Move");
        c.position("Ball", {{0, {0, 0, 0}}, {2, {2, 0, 0}}});
        a.addState("Move", c);
    });
    step(0);
    step(0.5f);
    anim->gameObject().setActive(false);
    step(1);
    EXPECT_NEAR(ball->transform().localPosition().x, 0.5f, 1e-4);
    anim->gameObject().setActive(true);
    step(0.25f);
    EXPECT_NEAR(ball->transform().localPosition().x, 0.75f, 1e-4);
}

}  // namespace
