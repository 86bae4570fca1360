// [Event] the program-wide subscribe / unsubscribe / raise rules, and the destroyed-receiver safety net.
#include "eng/event.h"

#include <functional>
#include <string>
#include <vector>

#include "eng/game_object.h"
#include "test_support.h"

namespace {

// Checks how an event calls, matches and drops its handlers, above all when the list changes
// during a raise. Each table row prepares an event with two listeners that write to one log; the
// parameterized test raises twice and compares the log after each raise, so effects that only show
// later are caught. The tests after it cover arguments, virtual methods, and lists copied from one
// event to another. Two more use engine components as receivers, to show what becomes of a
// subscription when its receiver is destroyed between raises or in the middle of one.
struct Listener {
    std::vector<std::string>* log;
    std::string name;
    void On() { log->push_back(name); }
    void OnAgain() { log->push_back(name + "'"); }
};

// One row: a script run against an event with listeners a and b, and the calls expected over two raises.
struct ReentryCase {
    const char* what;
    // Runs once, before the first raise. Handlers made here may keep references to the event and
    // the listeners, because all three are locals of the test body and outlive both raises.
    std::function<void(eng::Event<>&, Listener&, Listener&)> setup;
    std::vector<std::string> firstRaise;
    std::vector<std::string> secondRaise;
};

class EventRules : public ::testing::TestWithParam<ReentryCase> {};

TEST_P(EventRules, RaisesExactlyTheExpectedHandlers) {
    std::vector<std::string> log;
    // Both listeners share one log, so the order of calls between them is checked as well as their
    // number.
    Listener a{&log, "a"}, b{&log, "b"};
    eng::Event<> ev;
    GetParam().setup(ev, a, b);
    ev.raise();
    EXPECT_EQ(log, GetParam().firstRaise) << GetParam().what;
    // Only the log is reset. The subscriptions stay as the first raise left them, so the second
    // comparison shows what handlers changed in the list.
    log.clear();
    ev.raise();
    EXPECT_EQ(log, GetParam().secondRaise) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Event, EventRules,
    ::testing::Values(
        ReentryCase{"duplicate handlers are each called",
                    [](eng::Event<>& e, Listener& a, Listener& b) {
                        e.subscribe(&a, &Listener::On);
                        e.subscribe(&b, &Listener::On);
                        e.subscribe(&a, &Listener::On);
                    },
                    {"a", "b", "a"},
                    {"a", "b", "a"}},
        ReentryCase{"unsubscribe removes the last equal entry only",
                    [](eng::Event<>& e, Listener& a, Listener& b) {
                        e.subscribe(&a, &Listener::On);
                        e.subscribe(&b, &Listener::On);
                        e.subscribe(&a, &Listener::On);
                        EXPECT_TRUE(e.unsubscribe(&a, &Listener::On));  // [a, b, a] -> [a, b], not [b, a]
                    },
                    {"a", "b"},
                    {"a", "b"}},
        ReentryCase{"unsubscribing an absent handler does nothing",
                    [](eng::Event<>& e, Listener& a, Listener& b) {
                        e.subscribe(&a, &Listener::On);
                        EXPECT_FALSE(e.unsubscribe(&b, &Listener::On));
                        // The receiver is subscribed but with another method, so a match needs
                        // both receiver and method to be equal.
                        EXPECT_FALSE(e.unsubscribe(&a, &Listener::OnAgain));
                    },
                    {"a"},
                    {"a"}},
        ReentryCase{"a handler unsubscribing itself is called once in that raise, then never",
                    [](eng::Event<>& e, Listener& a, Listener& b) {
                        // Lambdas can't be compared with each other, so this form takes a text
                        // key; the receiver and the key together name the entry to unsubscribe.
                        e.subscribe(&a, "self", [&e, &a] {
                            a.log->push_back("self");
                            e.unsubscribe(&a, "self");
                        });
                        e.subscribe(&b, &Listener::On);
                    },
                    {"self", "b"},
                    {"b"}},
        ReentryCase{"a handler unsubscribing a later one: the later is still called in this raise",
                    [](eng::Event<>& e, Listener& a, Listener& b) {
                        e.subscribe(&a, "cut", [&e, &a, &b] {
                            a.log->push_back("cut");
                            // Removes an entry the running raise has not reached yet. The first
                            // raise still logs cut, b; the second logs only cut.
                            e.unsubscribe(&b, &Listener::On);
                        });
                        e.subscribe(&b, &Listener::On);
                    },
                    {"cut", "b"},
                    {"cut"}},
        ReentryCase{"a handler subscribed during a raise is not called in that raise",
                    [](eng::Event<>& e, Listener& a, Listener& b) {
                        e.subscribe(&a, "add", [&e, &a, &b] {
                            a.log->push_back("add");
                            // Runs on every raise: the first adds b without calling it, and the
                            // second calls that b once while adding another entry for the raise
                            // after.
                            e.subscribe(&b, &Listener::On);
                        });
                    },
                    {"add"},
                    {"add", "b"}},
        ReentryCase{
            "an event without handlers does nothing", [](eng::Event<>&, Listener&, Listener&) {}, {}, {}}));

TEST(Event, ArgumentsReachEveryHandlerInOrder) {
    eng::Event<int, bool> ev;
    rbtest::Recorder<int, bool> r1(ev), r2(ev);
    ev.raise(3, true);
    // Stops the test here if nothing was recorded, before the first call is read from the list.
    ASSERT_EQ(r1.count(), 1u);
    EXPECT_EQ(r1.calls[0], std::make_tuple(3, true));
    EXPECT_EQ(r2.calls[0], std::make_tuple(3, true));
}

TEST(Event, HandlersOfADerivedClassMatchThroughTheBaseOperation) {
    struct Base {
        virtual ~Base() = default;
        virtual void Reset() { ++baseCalls; }
        int baseCalls = 0;
    };
    struct Derived : Base {
        void Reset() override { ++derivedCalls; }
        int derivedCalls = 0;
    };
    Derived d;
    eng::Event<> ev;
    // A pointer to a virtual method dispatches on the object's real type, so raising through
    // Base::Reset counts in derivedCalls.
    ev.subscribe(&d, &Base::Reset);
    ev.raise();
    EXPECT_EQ(d.derivedCalls, 1);  // bound to the most derived version
    // Subscribed through a Derived pointer, removed through a Base pointer: both must count as the
    // same receiver.
    EXPECT_TRUE(ev.unsubscribe(static_cast<Base*>(&d), &Base::Reset));
    EXPECT_TRUE(ev.empty());
}

class Probe : public eng::Component {
    RB_COMPONENT(Probe)
public:
    int calls = 0;
    void Hit() { ++calls; }
};

TEST(Event, DestroyedReceiverDropsItsSubscriptions) {
    eng::Engine engine;
    eng::Event<> ev;
    Probe* p = nullptr;
    Probe* other = nullptr;
    engine.openScene("Fixture", [&](eng::Scene& s) {
        p = &s.createObject("p").addComponent<Probe>();
        other = &s.createObject("other").addComponent<Probe>();
    });
    ev.subscribe(p, &Probe::Hit);
    ev.subscribe(other, &Probe::Hit);
    // A keyed lambda also belongs to its receiver. With two entries for p and one for other, the
    // count must fall from 3 to 1 when p goes.
    ev.subscribe(p, "lambda", [] {});
    EXPECT_EQ(ev.count(), 3u);
    p->gameObject().destroy();
    ev.raise();  // destruction is deferred: p is still there this frame
    EXPECT_EQ(p->calls, 1);
    // The end of this frame carries out the destruction; p dangles from here on and must not be
    // read again.
    engine.frame(0.1f);
    EXPECT_EQ(ev.count(), 1u);
    ev.raise();
    // The surviving receiver was hit by both raises, before and after p was dropped.
    EXPECT_EQ(other->calls, 2);
}

TEST(Event, ReceiverDestroyedDuringARaiseIsNotCalledAfterwards) {
    eng::Engine engine;
    eng::Event<> ev;
    Probe* victim = nullptr;
    engine.openScene("Fixture", [&](eng::Scene& s) { victim = &s.createObject("v").addComponent<Probe>(); });
    // The raw pointer dangles once the scene changes, so the test asks this Ref whether the object
    // still lives.
    eng::Ref<Probe> ref(victim);
    // A scene change inside a raise frees objects; the snapshot must not call into them.
    struct Killer {
        eng::Engine* e;
        void Kill() {
            // openScene replaces the scene at once, unlike loadScene, which waits for the end of
            // the frame; the victim is therefore gone while the raise is still running.
            e->openScene("Other", [](eng::Scene&) {});
        }
    } killer{&engine};
    // Must be subscribed before the victim's handler: handlers run in subscription order, and the
    // scene has to change before the victim's turn comes.
    ev.subscribe(&killer, &Killer::Kill);
    ev.subscribe(victim, &Probe::Hit);
    ev.raise();
    EXPECT_FALSE(ref);
}

TEST(Event, HandlerListsCanBeHandedOverAsTheyStand) {
    std::vector<std::string> log;
    Listener a{&log, "a"}, b{&log, "b"};
    eng::Event<> source, target;
    source.subscribe(&a, &Listener::On);
    // Takes the entries present at this moment; the two events share no list afterwards.
    target.subscribeAll(source.handlers());
    source.subscribe(&b, &Listener::On);  // added later: not handed over
    target.raise();
    EXPECT_EQ(log, std::vector<std::string>{"a"});
}

}  // namespace
