// [Routine] coroutines: inline first step, waits, stopping (also from inside), owner lifetime; and
// scheduled calls.
#include "eng/routine.h"

#include <vector>

#include "eng/engine.h"
#include "eng/game_object.h"
#include "eng/time.h"
#include "test_support.h"

namespace {

// Checks coroutines and delayed calls through a component that records each step it reaches. Each
// test gets a host object in its own scene, starts a routine or schedules calls on it, advances
// the engine by whole frames and compares the record with the frames passed. The timing tests fix
// the frame length first, because a count of frames stands for a known time only then.
class Host : public eng::Component {
    RB_COMPONENT(Host)
public:
    std::vector<int> steps;
    // StopsItself stops through this handle, so it must be assigned before the routine's second
    // step. The first step runs inside startRoutine, before the caller can store the result.
    eng::RoutineHandle handle;

    eng::Routine Count(int n) {
        for (int i = 0; i < n; ++i) {
            steps.push_back(i);
            co_await eng::nextFrame();
        }
    }
    eng::Routine Timed() {
        steps.push_back(0);
        co_await eng::seconds(0.5f);
        steps.push_back(1);
    }
    eng::Routine StopsItself() {
        steps.push_back(0);
        co_await eng::nextFrame();
        handle.stop();  // stopping the running routine ends it at its next wait
        steps.push_back(1);
        co_await eng::nextFrame();
        steps.push_back(2);
    }
};

class RoutineTest : public rbtest::EngineTest {
protected:
    Host* host = nullptr;
    void SetUp() override {
        scene([&](eng::Scene& s) { host = &s.createObject("host").addComponent<Host>(); });
        frame();
    }
};

TEST_F(RoutineTest, FirstStepRunsInsideTheStartingCallThenOneStepPerFrame) {
    host->startRoutine(host->Count(3));
    EXPECT_EQ(host->steps, (std::vector<int>{0}));
    frame();
    EXPECT_EQ(host->steps, (std::vector<int>{0, 1}));
    // More frames than the loop needs, to show that nothing is recorded once it has ended.
    frames(5);
    EXPECT_EQ(host->steps, (std::vector<int>{0, 1, 2}));
}

TEST_F(RoutineTest, SecondsFollowScaledTime) {
    // An exact binary fraction, so the sums carry no rounding: three frames make 0.375 s, four
    // make 0.5 s.
    dt = 0.125f;
    host->startRoutine(host->Timed());
    frames(3);
    EXPECT_EQ(host->steps.size(), 1u);
    frame();  // 0.5 s
    EXPECT_EQ(host->steps.size(), 2u);

    host->steps.clear();
    // Each frame now adds 0.0625 s of scaled time: seven make 0.4375 s, the eighth reaches 0.5 s.
    engine.setTimeScale(0.5f);
    host->startRoutine(host->Timed());
    frames(7);
    EXPECT_EQ(host->steps.size(), 1u);
    frame();
    EXPECT_EQ(host->steps.size(), 2u);
}

TEST_F(RoutineTest, StoppedRoutineNeverResumes) {
    auto h = host->startRoutine(host->Count(10));
    frame();
    h.stop();
    EXPECT_FALSE(h.running());
    frames(3);
    // Step 0 came from the starting call and step 1 from the single frame before the stop.
    EXPECT_EQ(host->steps.size(), 2u);
}

TEST_F(RoutineTest, RoutineStoppedFromItsOwnStepEndsAtItsNextWait) {
    host->handle = host->startRoutine(host->StopsItself());
    frame();
    EXPECT_EQ(host->steps, (std::vector<int>{0, 1}));
    EXPECT_FALSE(host->handle.running());
    frames(2);
    EXPECT_EQ(host->steps, (std::vector<int>{0, 1}));
}

TEST_F(RoutineTest, RoutinesEndWithTheirOwner) {
    auto h = host->startRoutine(host->Count(10));
    host->gameObject().destroy();
    frames(3);
    EXPECT_FALSE(h.running());
}

TEST_F(RoutineTest, ScheduledCallsRunOnTimeAndCanBeCancelled) {
    dt = 0.25f;
    int a = 0, b = 0;
    host->invoke("a", 1.0f, [&] { ++a; });
    host->invoke("b", 0.5f, [&] { ++b; });
    frames(2);
    // Two frames make 0.5 s, so b is due while a still has 0.5 s to wait.
    EXPECT_EQ(b, 1);
    EXPECT_TRUE(host->isInvoking("a"));
    host->cancelInvoke("a");
    // Runs on to 1.5 s, past the moment a would have been called.
    frames(4);
    EXPECT_EQ(a, 0);
    EXPECT_FALSE(host->isInvoking("a"));
}

}  // namespace
