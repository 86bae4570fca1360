// [Lifecycle] phase order, per-type start order, activation, deferred destruction, Refs.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "eng/engine.h"
#include "eng/game_object.h"
#include "test_support.h"

namespace {

// Checks when the engine wakes, starts, steps, disables and destroys components, and what its
// queries and input hook report. Most tests build a small scene, run frames one at a time and
// compare this shared log with the exact sequence of calls expected. The log outlives each test,
// so the fixture empties it first, and tests clear it again to look at a single frame. Later tests
// change the scene in the middle of a step, or compare the engine's queries with a plain walk of
// the hierarchy.
std::vector<std::string> g_log;

// Writes one log entry for each lifecycle call, made of its id and the phase, so a whole run can
// be compared as a list of strings.
class Phases : public eng::Component {
    RB_COMPONENT(Phases)
public:
    std::string id;
    int order = 0;
    int executionOrder() const override { return order; }
    void awake() override { g_log.push_back(id + ".awake"); }
    void onEnable() override { g_log.push_back(id + ".enable"); }
    void start() override { g_log.push_back(id + ".start"); }
    void update() override { g_log.push_back(id + ".update"); }
    void onDisable() override { g_log.push_back(id + ".disable"); }
    void onDestroy() override { g_log.push_back(id + ".destroy"); }
};

// Per-frame steps that also call the engine's own (empty) step, directly or from a base in between.
class CallsBaseSteps : public eng::Component {
    RB_COMPONENT(CallsBaseSteps)
public:
    int updates = 0, lateUpdates = 0;
    void update() override {
        Component::update();
        ++updates;
    }
    void lateUpdate() override {
        Component::lateUpdate();
        ++lateUpdates;
    }
};
// Adds no step of its own, so the engine has to recognise the steps inherited from the class in
// between.
class InheritsSteps : public CallsBaseSteps {
    RB_COMPONENT(InheritsSteps)
};

class LifecycleTest : public rbtest::EngineTest {
protected:
    void SetUp() override { g_log.clear(); }
    // The id and order are set after the component is added. That works inside a scene builder
    // because awake runs only once the builder is done; an earlier awake would log an empty id and
    // use order 0.
    Phases& add(eng::Scene& s, const std::string& id, int order = 0, eng::GameObject* parent = nullptr) {
        auto& p = s.createObject(id, parent).addComponent<Phases>();
        p.id = id;
        p.order = order;
        return p;
    }
};

TEST_F(LifecycleTest, EveryAwakeRunsBeforeAnyStartAndStartsFollowTheTypeOrder) {
    scene([&](eng::Scene& s) {
        add(s, "panel", 10);
        add(s, "controller", -10);
        add(s, "plain", 0);
    });
    // Sorted by order, -10, 0, 10, rather than by creation. Each component gets awake and enable
    // together before the next one wakes.
    EXPECT_EQ(g_log, (std::vector<std::string>{"controller.awake", "controller.enable", "plain.awake",
                                               "plain.enable", "panel.awake", "panel.enable"}));
    g_log.clear();
    frame();
    // Starts follow the type order, but updates follow creation order: panel was made first and
    // updates first, despite its order of 10.
    EXPECT_EQ(g_log, (std::vector<std::string>{"controller.start", "plain.start", "panel.start",
                                               "panel.update", "controller.update", "plain.update"}));
}

TEST_F(LifecycleTest, InactiveObjectsWakeWhenActivatedAndStartOnce) {
    Phases* p = nullptr;
    scene([&](eng::Scene& s) {
        p = &add(s, "late");
        // Switched off inside the builder, before anything has woken, so not even awake is logged
        // until it is activated.
        p->gameObject().setActive(false);
    });
    frame();
    EXPECT_TRUE(g_log.empty());
    p->gameObject().setActive(true);
    // Activation runs awake and enable before setActive returns; start waits for the next frame.
    EXPECT_EQ(g_log, (std::vector<std::string>{"late.awake", "late.enable"}));
    frame();
    // Off and on again after the start: this gives one disable and another enable, but must not
    // lead to a second start.
    p->gameObject().setActive(false);
    p->gameObject().setActive(true);
    frame();
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "late.start"), 1);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "late.disable"), 1);
}

TEST_F(LifecycleTest, ChildOfInactiveParentStaysAsleep) {
    Phases* child = nullptr;
    scene([&](eng::Scene& s) {
        auto& parent = s.createObject("parent");
        // The parent is off before the child exists, so the child is never active in the hierarchy
        // while the scene is built.
        parent.setActive(false);
        child = &add(s, "child", 0, &parent);
    });
    child->gameObject().setActive(true);  // own flag was already on; the parent still hides it
    frame();
    EXPECT_TRUE(g_log.empty());
    child->gameObject().parent()->setActive(true);
    EXPECT_EQ(g_log.front(), "child.awake");
}

TEST_F(LifecycleTest, DestructionIsDeferredToTheEndOfTheFrame) {
    Phases* p = nullptr;
    scene([&](eng::Scene& s) { p = &add(s, "doomed"); });
    frame();
    // Taken while the object lives; the raw pointer p is of no use after the frame that destroys
    // it, but a Ref can still be asked.
    eng::Ref<Phases> ref(p);
    eng::Ref<eng::GameObject> obj(p->gameObject());
    p->gameObject().destroy();
    p->gameObject().destroy();  // a second request is harmless
    EXPECT_TRUE(ref);
    EXPECT_FALSE(ref->isDestroyed());
    g_log.clear();
    frame();
    // The object gets a last update in the frame it was destroyed in, then disable before destroy,
    // each once although destroy was requested twice.
    EXPECT_EQ(g_log, (std::vector<std::string>{"doomed.update", "doomed.disable", "doomed.destroy"}));
    EXPECT_FALSE(ref);
    EXPECT_FALSE(obj);
    // Asks the Ref itself, with a dot; the earlier check went through the arrow to the object,
    // which no longer exists.
    EXPECT_TRUE(ref.isDestroyed());
    EXPECT_EQ(engine.activeScene().roots().size(), 0u);
}

TEST_F(LifecycleTest, ObjectsMadeAtRunTimeWakeAtOnceAndStartNextFrame) {
    scene([](eng::Scene&) {});
    // The builder sets the id before awake runs, as the expected ball.awake entry shows.
    eng::Prefab prefab{"Ball", [](eng::GameObject& go) {
                           auto& p = go.addComponent<Phases>();
                           p.id = "ball";
                       }};
    auto& go = eng::instantiate(prefab);
    EXPECT_EQ(go.name(), "Ball");
    EXPECT_EQ(g_log, (std::vector<std::string>{"ball.awake", "ball.enable"}));
    frame();
    EXPECT_EQ(g_log.back(), "ball.update");
}

TEST_F(LifecycleTest, PersistentObjectsSurviveSceneLoads) {
    engine.setBuildList({{"A", [](eng::Scene& s) { s.createObject("a"); }},
                         {"B", [](eng::Scene& s) { s.createObject("b"); }}});
    ASSERT_TRUE(engine.openScene(0));
    // Made in the active scene A first, then moved out of it by dontDestroyOnLoad; without that
    // move it would go when A is replaced.
    auto& boot = engine.createObject("boot");
    boot.addComponent<Phases>().id = "boot";
    engine.dontDestroyOnLoad(boot);
    engine.loadScene(1);
    EXPECT_EQ(engine.activeScene().name(), "A");  // immediate loads switch at the end of the frame
    frame();
    EXPECT_EQ(engine.activeScene().name(), "B");
    EXPECT_NE(engine.activeScene().find("b"), nullptr);
    // The query also covers objects kept outside the active scene, so the component is found once
    // after the switch.
    EXPECT_EQ(engine.findAll<Phases>().size(), 1u);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "boot.destroy"), 0);
}

TEST_F(LifecycleTest, BackgroundLoadReportsDoneOnceSwitched) {
    engine.setBuildList({{"A", {}}, {"B", {}}});
    engine.openScene(0);
    auto op = engine.loadSceneAsync("B");
    // A background load needs two frames here: after the first it is still pending, after the
    // second it has switched. An immediate load switches at the end of the first.
    frame();
    EXPECT_FALSE(op->isDone());
    frame();
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(engine.activeScene().name(), "B");
    eng::LogCapture log;
    // Only indices 0 and 1 exist in the build list. The failure is reported in the log, which is
    // why the capture is set up just before.
    engine.loadScene(7);
    EXPECT_TRUE(log.containsSubstring("couldn't be loaded"));
}

TEST_F(LifecycleTest, HierarchyOrderListsDepthFirstThenPersistentObjects) {
    scene([&](eng::Scene& s) {
        auto& a = s.createObject("a");
        add(s, "a1", 0, &a);
        add(s, "a2", 0, &a);
        add(s, "b");
    });
    auto all = engine.findAll<Phases>();
    // The parent a carries no such component and is not listed, yet its children still come before
    // the later root b.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0]->id, "a1");
    EXPECT_EQ(all[1]->id, "a2");
    EXPECT_EQ(all[2]->id, "b");
    EXPECT_EQ(all[0]->displayString(), "a1 (Phases)");
}

// An input hook sees keys and pointer events as they are queued; what it takes never reaches the frame.
TEST(InputHook, TakenEventsNeverReachTheFrameAndTheRestPassUnchanged) {
    // Takes F3 and every pointer event with id 0. Returning true takes an event, and the queue
    // call then returns false to its caller.
    struct TakeF3AndTheMouse : eng::InputHook {
        int seen = 0;
        // The comma counts the event first and then yields the comparison, so events that are
        // passed on are counted too.
        bool key(eng::Key k, bool) override { return ++seen, k == eng::Key::F3; }
        bool pointer(const eng::PointerEvent& e) override { return ++seen, e.id == 0; }
    } hook;
    eng::Engine engine;
    engine.setInputHook(&hook);
    EXPECT_FALSE(engine.queueKey(eng::Key::F3, true));
    EXPECT_TRUE(engine.queueKey(eng::Key::Space, true));
    EXPECT_FALSE(engine.queuePointer({eng::PointerEvent::Kind::Down, {1, 2}, 0, 0}));
    EXPECT_TRUE(engine.queuePointer({eng::PointerEvent::Kind::Down, {3, 4}, 1, 0}));
    engine.frame(0.01f);
    // Two keys and two pointer events: the hook is asked once for each, whether it takes it or
    // not.
    EXPECT_EQ(hook.seen, 4);
    EXPECT_FALSE(engine.keyDown(eng::Key::F3));
    EXPECT_TRUE(engine.keyDown(eng::Key::Space));
    ASSERT_EQ(engine.pointerEvents().size(), 1u);
    EXPECT_EQ(engine.pointerEvents()[0].id, 1);
    // Once the hook is removed, the same F3 press is accepted.
    engine.setInputHook(nullptr);
    EXPECT_TRUE(engine.queueKey(eng::Key::F3, true));
}

}  // namespace

TEST_F(LifecycleTest, AStepThatCallsTheBaseStepStillRunsEveryFrameAsDoesOneInheritedFromABase) {
    CallsBaseSteps* own = nullptr;
    CallsBaseSteps* inherited = nullptr;
    scene([&](eng::Scene& s) {
        own = &s.createObject("own").addComponent<CallsBaseSteps>();
        inherited = &s.createObject("inherited").addComponent<InheritsSteps>();
    });
    for (int i = 0; i < 3; ++i) frame();
    for (CallsBaseSteps* c : {own, inherited}) {
        // One call for each of the three frames. Fewer would mean that calling the empty base step
        // stopped later ones; more, that a step ran twice in a frame.
        EXPECT_EQ(c->updates, 3) << c->typeName();
        EXPECT_EQ(c->lateUpdates, 3) << c->typeName();
    }
}

namespace {

// A per-frame step that logs its id and may run a change once, in the middle of the step.
class Stepper : public eng::Component {
    RB_COMPONENT(Stepper)
public:
    std::string id;
    std::function<void()> once;
    void update() override {
        g_log.push_back(id);
        // The exchange empties the member before the call, so the change can't run again on a
        // later frame, and the function being run is held by a temporary until it returns.
        if (once) std::exchange(once, nullptr)();
    }
};

class Still : public eng::Component {  // no per-frame step
    RB_COMPONENT(Still)
};

struct Marked {  // an interface some components also implement
    virtual ~Marked() = default;
};
// Can be found both by class, as a Phases, and by interface, as a Marked, which is not a component
// type itself.
class MarkedPhases : public Phases, public Marked {
    RB_COMPONENT(MarkedPhases)
};

// The hierarchy walked by hand: what a query must list, in this order.
template <class T>
std::vector<T*> walk(eng::Engine& e, bool includeInactive) {
    std::vector<T*> out;
    // Held in a std::function so that the lambda can call itself by name for the children.
    std::function<void(const eng::GameObject&)> visit = [&](const eng::GameObject& go) {
        // Returning here leaves out the whole subtree, so an object's own flag is enough: nothing
        // below a hidden parent is ever visited.
        if (!includeInactive && !go.activeSelf()) return;
        // An object's own components come before those of its children, which makes the order
        // depth first.
        for (auto& c : go.components())
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->isDestroyed()) out.push_back(t);
        for (auto& ch : go.children()) visit(*ch);
    };
    // Objects kept across loads are listed after everything in the active scene.
    for (eng::Scene* s : {&e.activeScene(), &e.persistentScene()})
        for (auto& r : s->roots()) visit(*r);
    return out;
}

}  // namespace

// The engine visits only the components whose type has the step, yet in the order and with the
// changes made during a step exactly as a visit of every component would.
TEST_F(LifecycleTest, StepsRunInCreationOrderAndFollowChangesMadeDuringTheStep) {
    std::vector<Stepper*> s;
    scene([&](eng::Scene& sc) {
        for (const char* id : {"p", "a", "b", "c"}) {
            auto& st = sc.createObject(id).addComponent<Stepper>();
            st.id = id;
            s.push_back(&st);
            // Puts a component without a step between each two that have one, so skipping such
            // components must not disturb the order of the rest.
            sc.createObject("still").addComponent<Still>();
        }
    });
    frame();
    // p is off as the next frame begins, so its turn has gone by when a, the second in line,
    // switches it on again.
    s[0]->setEnabled(false);
    s[1]->once = [&] {
        s[0]->setEnabled(true);   // already passed: from the next frame
        s[2]->setEnabled(false);  // not reached yet: skipped now
        auto& e = engine.createObject("e").addComponent<Stepper>();
        e.id = "e";                    // made now: starts, and steps, next frame
        s[3]->gameObject().destroy();  // deferred: still steps this frame
    };
    g_log.clear();
    frame();
    // a logs and makes the changes, b is now disabled, and c still steps although its destruction
    // was requested; p and e have to wait.
    EXPECT_EQ(g_log, (std::vector<std::string>{"a", "c"}));
    g_log.clear();
    frame();
    // p returns to its first place instead of joining the end, e comes last as the newest, b is
    // still disabled and c is gone.
    EXPECT_EQ(g_log, (std::vector<std::string>{"p", "a", "e"}));
}

// The queries keep their lists between calls; after every kind of change they still list what a walk
// of the hierarchy finds, in its order, with and without inactive objects, by class and by interface.
TEST_F(LifecycleTest, QueriesFollowMovesActivationAndDestruction) {
    // These pointers are used by the changes further down, so each change may only touch objects
    // that earlier ones have left alive.
    eng::GameObject *a = nullptr, *b = nullptr, *c = nullptr;
    scene([&](eng::Scene& s) {
        a = &add(s, "a").gameObject();
        add(s, "a1", 0, a);
        b = &add(s, "b").gameObject();
        c = &s.createObject("c");
        c->addComponent<MarkedPhases>().id = "c";
    });
    frame();
    // The changes build on one another and must stay in this order. b goes under a1, then a1 moves
    // to the roots and takes b with it, so hiding a afterwards hides neither of them.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"built", [] {}},
        {"moved under another", [&] { b->setParent(a->child(0)); }},
        {"moved to the roots", [&] { a->child(0)->setParent(nullptr); }},
        {"hidden", [&] { a->setActive(false); }},
        {"added to an earlier object", [&] { a->addComponent<MarkedPhases>().id = "a+"; }},
        {"shown", [&] { a->setActive(true); }},
        {"destroyed", [&] { b->destroy(), frame(); }},
        {"kept across loads", [&] { engine.dontDestroyOnLoad(*c); }},
        {"a new scene", [&] { scene([&](eng::Scene& s) { add(s, "n"); }); }},
    };
    for (auto& [what, change] : changes) {
        change();
        // Querying both ways after each change makes sure that both kinds of kept list are brought
        // up to date.
        for (bool inactive : {false, true}) {
            // Compares the pointers in sequence, so a missing, repeated or misplaced component
            // fails, not just a wrong count.
            EXPECT_EQ(engine.findAll<Phases>(inactive), walk<Phases>(engine, inactive)) << what;
            EXPECT_EQ(engine.findAll<Marked>(inactive), walk<Marked>(engine, inactive)) << what;
            EXPECT_EQ(engine.componentsInHierarchy(inactive), walk<eng::Component>(engine, inactive)) << what;
        }
    }
    EXPECT_EQ(engine.findAll<Marked>().size(), 1u);  // c, kept; a+ went with its scene
}
