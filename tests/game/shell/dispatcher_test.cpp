// [Dispatcher] work posted from other threads runs on the main loop, at its three points of the frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "shell/MainThreadDispatcher.h"
#include "test_support.h"

namespace {

using rb::MainThreadDispatcher;

// Has no lock, because only the probe, the posted actions and the routine add to it, and these run
// on the main loop. The test with worker threads records into vectors of its own.
std::vector<std::string> g_trace;

// Marks the engine's phases in the trace; made before the dispatcher, so it runs first in each phase.
class PhaseProbe : public eng::Component {
    RB_COMPONENT(PhaseProbe)
public:
    void fixedUpdate() override { g_trace.push_back("fixed"); }
    void update() override { g_trace.push_back("update"); }
    void lateUpdate() override { g_trace.push_back("late"); }
};

class DispatcherTest : public rbtest::EngineTest {
protected:
    void SetUp() override {
        g_trace.clear();
        scene([](eng::Scene& s) { s.createObject("Probe").addComponent<PhaseProbe>(); });
    }
    // Leaves no work in the class-wide queues for the next test.
    void TearDown() override {
        // The queues outlive any dispatcher, but only a dispatcher empties them. Some tests end
        // without one, so it is made here before the frames run.
        if (!MainThreadDispatcher::Instance()) MainThreadDispatcher::Create();
        // More than one frame is needed because an action may post another, which runs only in the
        // following frame.
        engine.runFrames(3, 0.02f);
    }
};

TEST_F(DispatcherTest, CreatingTwiceLeavesOneThatSurvivesLoadsAndDisablingForgetsIt) {
    EXPECT_EQ(MainThreadDispatcher::Instance(), nullptr);
    MainThreadDispatcher::Create();
    MainThreadDispatcher* first = MainThreadDispatcher::Instance();
    ASSERT_NE(first, nullptr);
    // A second Create must keep the first object, whatever its argument, or queued work would be
    // served by two dispatchers.
    MainThreadDispatcher::Create(true);
    EXPECT_EQ(MainThreadDispatcher::Instance(), first);
    EXPECT_EQ(engine.findAll<MainThreadDispatcher>().size(), 1u);
    EXPECT_EQ(first->gameObject().name(), "MainThreadExecuter");

    scene([](eng::Scene&) {});  // another scene: the dispatcher stays
    EXPECT_EQ(MainThreadDispatcher::Instance(), first);

    first->setEnabled(false);
    EXPECT_EQ(MainThreadDispatcher::Instance(), nullptr);
}

TEST_F(DispatcherTest, EachQueueRunsAtItsPointOfTheFrameAndLaterWorkWaitsForTheNextStep) {
    MainThreadDispatcher::Create();
    // The inner Post happens while the frame queue is being run. It has to wait for the next
    // frame, so that an action which posts itself again cannot hold up the current one.
    MainThreadDispatcher::Post([] {
        g_trace.push_back("frame action");
        MainThreadDispatcher::Post([] { g_trace.push_back("posted while running"); });
    });
    MainThreadDispatcher::PostLate([] { g_trace.push_back("late action"); });
    MainThreadDispatcher::PostFixed([] { g_trace.push_back("fixed action"); });
    // The actions were posted in the order frame, late, fixed, but they run by phase: fixed,
    // update, late. In each phase the probe's mark comes before the action's.
    engine.frame(0.02f);  // one fixed step
    EXPECT_EQ(g_trace, (std::vector<std::string>{"fixed", "fixed action", "update", "frame action", "late",
                                                 "late action"}));
    g_trace.clear();
    engine.frame(0.02f);
    // Only the nested action is left for the second frame, which also shows that each of the first
    // three ran just once.
    EXPECT_EQ(g_trace, (std::vector<std::string>{"fixed", "update", "posted while running", "late"}));
}

TEST_F(DispatcherTest, EightThreadsPostAndEveryActionRunsOnTheMainLoopInOrder) {
    MainThreadDispatcher::Create();
    constexpr int kThreads = 8, kEach = 2000;
    const auto mainThread = std::this_thread::get_id();
    // Touched only by the actions, which all run on this thread.
    std::vector<std::vector<int>> seen[3];
    // Indexed by queue, then by thread. The inner lists are made before any thread starts, so
    // actions only append to them.
    for (auto& s : seen) s.resize(kThreads);
    int offMain = 0;

    std::vector<std::thread> threads;
    // Atomic because the main loop reads it while the workers are still counting up.
    std::atomic<int> done{0};
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                // Builds the action for one queue. The numbers t, i and queue are copied, since
                // the loops have moved on by the time the action runs, while seen and offMain are
                // shared by reference.
                auto record = [&, t, i](int queue) {
                    return [&, t, i, queue] {
                        if (std::this_thread::get_id() != mainThread) ++offMain;
                        seen[queue][t].push_back(i);
                    };
                };
                MainThreadDispatcher::Post(record(0));
                MainThreadDispatcher::PostLate(record(1));
                MainThreadDispatcher::PostFixed(record(2));
            }
            ++done;
        });
    }
    // The main loop keeps running frames while the threads post.
    for (int f = 0; f < 100000 && done < kThreads; ++f) engine.frame(0.02f);
    for (auto& th : threads) th.join();
    // After the join nothing more can be posted, so these frames run whatever the workers queued
    // after the last frame of the loop.
    engine.runFrames(2, 0.02f);

    EXPECT_EQ(offMain, 0);
    std::vector<int> expected(kEach);
    // Each list must be exactly 0 to 1999. A lost, doubled or reordered action breaks the
    // equality, while the order between different threads is left open.
    for (int i = 0; i < kEach; ++i) expected[i] = i;
    for (int q = 0; q < 3; ++q)
        for (int t = 0; t < kThreads; ++t)
            EXPECT_EQ(seen[q][t], expected) << "queue " << q << " thread " << t;
}

TEST_F(DispatcherTest, EmptyActionsAreRefusedNamingTheArgument) {
    for (auto post :
         {&MainThreadDispatcher::Post, &MainThreadDispatcher::PostLate, &MainThreadDispatcher::PostFixed}) {
        try {
            // No dispatcher exists in this test, so the refusal must come from the posting call
            // itself and not from a later frame.
            post({});
            ADD_FAILURE() << "no failure";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "action");
        }
    }
}

TEST_F(DispatcherTest, AFailingActionIsLoggedAndTheRestStillRun) {
    MainThreadDispatcher::Create();
    eng::LogCapture log;
    // The failing action is posted first, so "after" can appear within the single frame only if
    // the queue goes on past the exception.
    MainThreadDispatcher::Post([] { throw std::runtime_error("boom"); });
    MainThreadDispatcher::Post([] { g_trace.push_back("after"); });
    frame();
    EXPECT_NE(std::find(g_trace.begin(), g_trace.end(), "after"), g_trace.end());
    EXPECT_TRUE(log.containsSubstring("boom"));
}

// The body must not start when Greet() is called, only when the dispatcher runs it. Otherwise
// "Hello" would show up even for the dropped routine.
eng::Routine Greet() {
    g_trace.push_back("Hello");
    co_await eng::seconds(2.0f);
    g_trace.push_back("Test");
}

TEST_F(DispatcherTest, APostedRoutineRunsOnTheDispatcherOnlyWhenOneExists) {
    MainThreadDispatcher::PostRoutine(Greet());  // no dispatcher yet: dropped
    MainThreadDispatcher::Create();
    frame();
    EXPECT_EQ(std::count(g_trace.begin(), g_trace.end(), "Hello"), 0);

    g_trace.clear();
    MainThreadDispatcher::PostRoutine(Greet());
    frame();
    EXPECT_EQ(std::count(g_trace.begin(), g_trace.end(), "Hello"), 1);
    EXPECT_EQ(std::count(g_trace.begin(), g_trace.end(), "Test"), 0);
    // The wait is 2 seconds, so one frame shows only "Hello", and a further 2.1 seconds is enough
    // to reach "Test".
    engine.runFor(2.1f, dt);
    EXPECT_EQ(std::count(g_trace.begin(), g_trace.end(), "Test"), 1);
}

}  // namespace
