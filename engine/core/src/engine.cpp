// Engine: frame loop, lifecycle, scenes, routines, scheduled calls and destruction.
//
// Sections: current engine · scenes · lifecycle · frame · routines · scheduled calls ·
// destruction · queries · input and quit.
#include "eng/engine.h"

#include <algorithm>
#include <cassert>
#include <limits>

#include "eng/log.h"

namespace eng {

// ---- current engine
namespace {
// Null while no engine exists. It is one pointer for the whole process, not one per thread.
Engine* g_current = nullptr;
}

// Engines nest like a stack: previous_ takes the old pointer before the body overwrites it, and
// the destructor puts it back, so the newest engine has to be destroyed first. Both scenes start
// out loaded, which lets isLive() accept objects made before any scene is opened.
Engine::Engine()
    : active_(std::make_unique<Scene>("Empty", -1)),
      persistent_(std::make_unique<Scene>("DontDestroyOnLoad", -1)),
      previous_(g_current) {
    active_->loaded_ = true;
    persistent_->loaded_ = true;
    g_current = this;
}

Engine::~Engine() {
    // Scenes go first, while the subsystems their components talk to still exist.
    for (auto& r : active_->roots_) destroyTree(*r, false);
    // destroyTree() ran with detach off, because erasing from roots_ would have upset the loop
    // over it. The objects are freed here, once all callbacks of the scene are through.
    active_.reset();
    for (auto& r : persistent_->roots_) destroyTree(*r, false);
    persistent_.reset();
    routines_.clear();
    subsystemOrder_.clear();
    subsystems_.clear();
    // Restored last, so callbacks and destructors that call Engine::current() during the teardown
    // still reach this engine.
    g_current = previous_;
}

Engine& Engine::current() {
    assert(g_current && "no engine");
    return *g_current;
}

bool Engine::exists() {
    return g_current != nullptr;
}

void Engine::addSubsystem(std::type_index t, std::unique_ptr<Subsystem> s) {
    Subsystem* raw = s.get();
    subsystems_.emplace(t, std::move(s));
    subsystemOrder_.push_back(raw);
    // Sorted again on each registration. Equal orders keep the order of registration: subsystems
    // added with orders 10, 0, 10 run as second, first, third.
    std::stable_sort(subsystemOrder_.begin(), subsystemOrder_.end(),
                     [](Subsystem* a, Subsystem* b) { return a->order() < b->order(); });
}

// ---- scenes
void Engine::setBuildList(std::vector<SceneEntry> list) {
    buildList_ = std::move(list);
}

// With duplicate names the first entry wins; -1 means the name isn't listed.
int Engine::buildIndexOf(std::string_view name) const {
    for (std::size_t i = 0; i < buildList_.size(); ++i)
        if (buildList_[i].name == name) return int(i);
    return -1;
}

namespace {
void reportUnknownScene(const std::string& what) {
    Log::error("Scene '" + what + "' couldn't be loaded because it has not been added to the build list.");
}
}  // namespace

// Switches before it returns, so the objects of the current scene are gone afterwards. loadScene()
// puts the same switch off to the end of the frame. A bad index changes nothing.
bool Engine::openScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= int(buildList_.size())) {
        reportUnknownScene(std::to_string(buildIndex));
        return false;
    }
    auto& entry = buildList_[std::size_t(buildIndex)];
    replaceScene(std::make_unique<Scene>(entry.name, buildIndex), &entry.build);
    return true;
}

bool Engine::openScene(std::string_view name) {
    int i = buildIndexOf(name);
    if (i < 0) {
        reportUnknownScene(std::string(name));
        return false;
    }
    return openScene(i);
}

Scene& Engine::openScene(std::string name, const SceneBuilder& build) {
    replaceScene(std::make_unique<Scene>(std::move(name), -1), &build);
    return *active_;
}

void Engine::loadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= int(buildList_.size())) {
        reportUnknownScene(std::to_string(buildIndex));
        return;
    }
    if (hasPendingLoad_ && pendingLoad_.op) pendingLoad_.op->done_ = true;  // superseded
    // The latest request replaces an earlier one. With no frames left to wait, the switch comes at
    // the next processSceneLoad().
    pendingLoad_ = PendingLoad{buildIndex, false, 0, nullptr};
    hasPendingLoad_ = true;
}

void Engine::loadScene(std::string_view name) {
    int i = buildIndexOf(name);
    if (i < 0) return reportUnknownScene(std::string(name));
    loadScene(i);
}

// The handle is never null. Its done_ flag is also set for a bad index or when a later request
// takes over, so that a waiter isn't left hanging; done alone doesn't prove that this scene was
// opened.
std::shared_ptr<AsyncLoad> Engine::loadSceneAsync(int buildIndex) {
    auto op = std::make_shared<AsyncLoad>();
    if (buildIndex < 0 || buildIndex >= int(buildList_.size())) {
        reportUnknownScene(std::to_string(buildIndex));
        op->done_ = true;
        return op;
    }
    if (hasPendingLoad_ && pendingLoad_.op) pendingLoad_.op->done_ = true;
    // A background load is ready one frame later, then switches at the end of that frame.
    pendingLoad_ = PendingLoad{buildIndex, true, 1, op};
    hasPendingLoad_ = true;
    return op;
}

std::shared_ptr<AsyncLoad> Engine::loadSceneAsync(std::string_view name) {
    int i = buildIndexOf(name);
    if (i < 0) {
        reportUnknownScene(std::string(name));
        auto op = std::make_shared<AsyncLoad>();
        op->done_ = true;
        return op;
    }
    return loadSceneAsync(i);
}

void Engine::processSceneLoad() {
    if (!hasPendingLoad_) return;
    // A plain load has 0 here and switches in this call. An async load requested during frame 10
    // has 1: frame 10 lowers it to 0, and frame 11 makes the switch.
    if (pendingLoad_.framesLeft > 0) {
        --pendingLoad_.framesLeft;
        return;
    }
    // The request is copied and the flag cleared before the switch, because the scene's builder or
    // an awake() may call loadScene() again. That new request has to survive for the next frame.
    PendingLoad load = pendingLoad_;
    hasPendingLoad_ = false;
    auto& entry = buildList_[std::size_t(load.buildIndex)];
    replaceScene(std::make_unique<Scene>(entry.name, load.buildIndex), &entry.build);
    if (load.op) load.op->done_ = true;
}

void Engine::replaceScene(std::unique_ptr<Scene> next, const SceneBuilder* build) {
    // The old scene is torn down completely before the new one is built. Until then active_ is
    // null, a case refreshOrder() allows for.
    std::unique_ptr<Scene> old = std::move(active_);
    if (old) {
        for (auto& r : old->roots_) destroyTree(*r, false);
        old->roots_.clear();
        old.reset();
        compactComponents();
    }
    active_ = std::move(next);
    if (build && *build) {
        // While the scene isn't marked loaded, isLive() is false for its objects, so attaching a
        // component doesn't wake it. The whole scene is woken together by handOver() below, in
        // execution order instead of build order.
        ++building_;
        (*build)(*active_);
        --building_;
    }
    active_->loaded_ = true;
    std::vector<GameObject*> roots;
    for (auto& r : active_->roots_) roots.push_back(r.get());
    handOver(roots);
    sceneStartPending_ = true;
}

// Runs the start() calls queued by a scene switch without waiting for a frame. Calling it is
// optional, since frame() clears the same flag and runs the starts itself.
void Engine::startPendingScene() {
    if (!sceneStartPending_) return;
    sceneStartPending_ = false;
    runStarts();
}

void Engine::dontDestroyOnLoad(GameObject& go) {
    if (go.parent()) {
        Log::warning("DontDestroyOnLoad only works for root objects.");
        return;
    }
    if (go.scene() == persistent_.get()) return;
    Scene* from = go.scene();
    auto it = std::find_if(from->roots_.begin(), from->roots_.end(), [&](auto& p) { return p.get() == &go; });
    if (it == from->roots_.end()) return;
    // Ownership moves from one root list to the other while the object keeps its address, so
    // pointers to it stay valid.
    std::unique_ptr<GameObject> self = std::move(*it);
    from->roots_.erase(it);
    std::vector<GameObject*> stack{self.get()};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        // Each descendant holds its own scene pointer, and isLive() and destroyTree() rely on it,
        // so the whole subtree has to be updated.
        g->scene_ = persistent_.get();
        for (auto& c : g->children_) stack.push_back(c.get());
    }
    persistent_->roots_.push_back(std::move(self));
    ++hierarchyVersion_;
}

GameObject& Engine::instantiate(const Prefab& prefab, GameObject* parent) {
    GameObject& go = parent ? parent->createChild(prefab.name) : active_->createObject(prefab.name);
    // While the root is listed here, isLive() is false for everything below it, so components wait
    // until the prefab is complete. A prefab instantiated inside another one's tree is likewise
    // left to the outer handOver().
    buildingRoots_.push_back(&go);
    if (prefab.build) prefab.build(go);
    buildingRoots_.erase(std::find(buildingRoots_.begin(), buildingRoots_.end(), &go));
    // Under an inactive parent nothing wakes now; activationChanged() does it when the parent is
    // switched on.
    if (isLive(go) && go.activeInHierarchy()) handOver({&go});
    return go;
}

GameObject& Engine::createObject(std::string name, GameObject* parent) {
    return parent ? parent->createChild(std::move(name)) : active_->createObject(std::move(name));
}

bool Engine::isLive(const GameObject& go) const {
    if (!go.scene() || !go.scene()->loaded_) return false;
    if (building_ > 0 && go.scene() == active_.get() && !active_->loaded_) return false;
    // buildingRoots_ holds just the top object of each prefab being built, so the ancestors have
    // to be checked as well.
    for (const GameObject* o = &go; o; o = o->parent())
        if (std::find(buildingRoots_.begin(), buildingRoots_.end(), o) != buildingRoots_.end()) return false;
    return true;
}

// ---- lifecycle
void Engine::componentAttached(Component& c) {
    // Grows with each attachment and settles ties between equal execution orders in runStarts().
    c.seq_ = nextSeq_++;
    c.index_ = components_.size();
    components_.push_back(&c);
    // The entries have to stand in the order of the Step values, since runStep() picks its list by
    // that value. A component that opts out of a step isn't listed for it and costs nothing there.
    const bool declares[kStepCount] = {!c.noFixedUpdate_, !c.noUpdate_, !c.noLateUpdate_};
    for (int s = 0; s < kStepCount; ++s) {
        if (!declares[s]) continue;
        // Remembering the slot lets forget() clear it without a search. compactComponents()
        // renumbers the slots later.
        c.stepIndex_[s] = steps_[s].size();
        steps_[s].push_back(&c);
    }
    // Types that were queried before already own a bit, so the newcomer is tested against each of
    // them. ofType() does the reverse: it marks existing components when a type is first asked
    // for.
    for (auto& [type, list] : typeLists_)
        if (list.bit >= 0 && list.is(&c)) c.typeBits_ |= std::uint64_t(1) << list.bit;
    ++hierarchyVersion_;
    // On a live, active object awake() and onEnable() run before the attaching call returns, while
    // start() is only queued.
    if (isLive(c.gameObject()) && c.gameObject().activeInHierarchy()) {
        std::vector<Component*> one{&c};
        awakeAndEnable(one);
    }
}

void Engine::handOver(std::vector<GameObject*> roots) {
    std::vector<Component*> comps;
    // Collected in full before the first callback, so objects created by an awake() aren't part of
    // this batch.
    for (GameObject* r : roots) collectHierarchy(*r, false, comps);
    std::stable_sort(comps.begin(), comps.end(),
                     [](Component* a, Component* b) { return a->executionOrder() < b->executionOrder(); });
    awakeAndEnable(comps);
}

void Engine::awakeAndEnable(std::vector<Component*>& comps) {
    // Callbacks may destroy or deactivate entries further down the list. A Ref reads null once its
    // target is destroyed, and the active state is checked again before and after awake().
    std::vector<Ref<Component>> refs(comps.begin(), comps.end());
    for (auto& r : refs) {
        Component* c = r.get();
        if (!c || !c->gameObject().activeInHierarchy()) continue;
        if (!c->awoken_) {
            // Set before the call, so that code reached from awake() can't trigger it a second
            // time.
            c->awoken_ = true;
            c->awake();
        }
        if (!r || !c->gameObject().activeInHierarchy()) continue;
        // A disabled component still gets its awake(); only onEnable() and start() wait until it
        // is enabled.
        if (c->enabled_) {
            enable(*c);
            queueStart(*c);
        }
    }
}

void Engine::enable(Component& c) {
    // enableCalled_ keeps the two callbacks in pairs: no onDisable() without an earlier
    // onEnable(), and no repeats. It changes before the callback, so a nested switch sees the new
    // state.
    if (c.enableCalled_) return;
    c.enableCalled_ = true;
    c.onEnable();
}

void Engine::disable(Component& c) {
    if (!c.enableCalled_) return;
    c.enableCalled_ = false;
    c.onDisable();
}

void Engine::queueStart(Component& c) {
    // start() runs at most once in a component's life, and a component toggled several times
    // before that is queued once.
    if (c.started_ || c.startQueued_) return;
    c.startQueued_ = true;
    startQueue_.emplace_back(&c);
}

void Engine::activationChanged(GameObject& go, bool nowActive) {
    std::vector<Component*> comps;
    collectHierarchy(go, true, comps);
    // Only the part of the subtree whose own flags are on (below the switched object) changes state.
    std::erase_if(comps, [&go](Component* c) {
        // The walk stops short of go, whose own flag is the one that changed. If child B is off
        // and its child C is on, C's components are dropped on reaching B, because they were
        // inactive before and stay so.
        for (const GameObject* o = &c->gameObject(); o && o != &go; o = o->parent())
            if (!o->activeSelf()) return true;
        return false;
    });
    if (nowActive) {
        std::stable_sort(comps.begin(), comps.end(), [](Component* a, Component* b) {
            return a->executionOrder() < b->executionOrder();
        });
        awakeAndEnable(comps);
    } else {
        // Our flags were already switched off; every listed component now stops.
        std::vector<Ref<Component>> refs(comps.begin(), comps.end());
        for (auto& r : refs) {
            if (!r) continue;
            disable(*r);
            // Deactivating an object ends its routines, whereas disabling a single component
            // leaves them running. Scheduled calls carry on in both cases.
            stopRoutinesOf(*r);
        }
    }
}

void Engine::componentEnabledChanged(Component& c) {
    // The new flag is already stored, so nothing is lost here: awakeAndEnable() reads it when the
    // object becomes live and active.
    if (!isLive(c.gameObject()) || !c.gameObject().activeInHierarchy()) return;
    if (c.enabled_) {
        // An awake() early in a batch can enable a component whose own turn hasn't come. It is
        // woken here first, and the batch then skips that step.
        if (!c.awoken_) {
            c.awoken_ = true;
            c.awake();
        }
        enable(c);
        queueStart(c);
    } else {
        disable(c);
    }
}

void Engine::runStarts() {
    // A start() may create components that queue starts of their own; those run in a further round
    // of the same call. After 64 rounds the rest stays queued, so an endless chain can't hang the
    // frame.
    for (int guard = 0; guard < 64 && !startQueue_.empty(); ++guard) {
        auto batch = std::move(startQueue_);
        startQueue_.clear();
        std::stable_sort(batch.begin(), batch.end(), [](const Ref<Component>& a, const Ref<Component>& b) {
            // Destroyed entries sort last and count as equal to each other, which keeps the
            // ordering consistent. Among live ones, order 0 with seq 5, order -10 with seq 9 and
            // order 0 with seq 3 start as 9, 3, 5.
            if (!a || !b) return bool(a) && !bool(b);
            if (a->executionOrder() != b->executionOrder()) return a->executionOrder() < b->executionOrder();
            return a->seq_ < b->seq_;
        });
        for (auto& r : batch) {
            Component* c = r.get();
            if (!c) continue;
            // Cleared even if the component turns out to be inactive, so that enabling it later
            // can queue it again.
            c->startQueued_ = false;
            if (c->started_ || !c->isActiveAndEnabled()) continue;
            c->started_ = true;
            c->start();
        }
    }
}

void Engine::runStep(Step step, void (Component::*call)()) {
    // Components added by a call wait for the next frame; ones destroyed read null.
    const std::vector<Component*>& list = steps_[step];
    // Calls run in order of attachment, not by executionOrder(). Entries are read by index because
    // an attachment may reallocate the vector, and the size is tested each time because a scene
    // switch inside a call may compact it.
    std::size_t n = list.size();
    for (std::size_t i = 0; i < n && i < list.size(); ++i) {
        Component* c = list[i];
        if (c && c->started_ && c->enabled_ && c->gameObject().activeInHierarchy()) (c->*call)();
    }
}

// ---- frame
void Engine::frame(float unscaledDt) {
    dt_ = unscaledDt < 0 ? 0 : unscaledDt;
    ++frame_;
    unscaledTime_ += dt_;
    time_ += double(deltaTime());

    keysDown_.clear();
    for (auto& [k, down] : queuedKeys_) {
        // A key pressed and released between two frames ends up in keysDown_ but not in keysHeld_,
        // so a quick tap is still noticed.
        if (down) {
            if (std::find(keysDown_.begin(), keysDown_.end(), k) == keysDown_.end()) keysDown_.push_back(k);
            if (std::find(keysHeld_.begin(), keysHeld_.end(), k) == keysHeld_.end()) keysHeld_.push_back(k);
        } else {
            std::erase(keysHeld_, k);
        }
    }
    queuedKeys_.clear();
    // Events last for exactly one frame; those queued while the frame runs wait for the next.
    pointer_ = std::move(queuedPointer_);
    queuedPointer_.clear();

    // The starts run right below, so a later startPendingScene() has nothing left to do.
    sceneStartPending_ = false;
    runStarts();

    // Whole fixed steps are taken and the rest is carried over: with fixedDt_ at 0.02 and a frame
    // of 0.05, two steps run and 0.01 remains.
    fixedAccumulator_ += deltaTime();
    int steps = 0;
    while (fixedAccumulator_ >= fixedDt_ && steps < 8) {
        runStep(kFixedStep, &Component::fixedUpdate);
        for (auto* s : subsystemOrder_) s->fixedStep();
        fixedAccumulator_ -= fixedDt_;
        ++steps;
    }
    // With the same step a frame of 1.0 runs eight steps, 0.16 in all, and drops the other 0.84.
    if (steps == 8) fixedAccumulator_ = 0;  // a stall does not snowball

    for (auto* s : subsystemOrder_) s->input();
    runStep(kUpdateStep, &Component::update);
    runRoutines();
    runScheduled();
    for (auto* s : subsystemOrder_) s->contacts();
    // Audio gets the unscaled time, so the time scale doesn't affect it.
    for (auto* s : subsystemOrder_) s->audio(dt_);
    runStep(kLateStep, &Component::lateUpdate);
    // Destruction waits until after lateUpdate(), so an object stays usable for the rest of the
    // frame that asked for it. The scene switch comes last, when no step is walking the
    // components.
    processDestroys();
    processSceneLoad();
}

void Engine::runFrames(int n, float dt) {
    for (int i = 0; i < n && !quit_; ++i) frame(dt);
}

void Engine::runFor(float seconds, float dt) {
    // Counts scaled time. The small margin keeps rounding in the summed steps from adding one more
    // frame.
    double end = time_ + seconds - 1e-9;
    while (time_ < end && !quit_ && dt > 0) frame(dt);
}

// ---- idle
double Engine::idleFor() const {
    // Any of these means that the next frame has work to do. pointer_ counts although its events
    // were already delivered, because it takes another frame to clear them.
    if (quit_ || redrawRequested_ || awakeFrame_ == frame_ || sceneStartPending_ || hasPendingLoad_ ||
        !startQueue_.empty() || !destroyObjects_.empty() || !destroyComponents_.empty() ||
        !queuedKeys_.empty() || !queuedPointer_.empty() || !keysHeld_.empty() || !pointer_.empty())
        return 0;
    // Infinity means that nothing is timed. At time 10, a routine due at 12.5 and a call due at 11
    // give 1; anything overdue gives 0.
    double due = std::numeric_limits<double>::infinity();
    for (const auto& r : routines_) {
        if (r->done || r->cancelled) continue;
        if (r->wait != detail::WaitKind::Seconds)
            return 0;  // every step, or a condition only a step can test
        due = std::min(due, r->resumeAt - time_);
    }
    for (const auto& s : scheduled_)
        if (!s.cancelled) due = std::min(due, s.due - time_);
    if (callerWaiting()) due = std::min(due, callerDue_ - time_);
    return due > 0 ? due : 0;
}

// Moves the clocks on without running components, routines or scheduled calls, so the caller has
// to stay within idleFor(). The fixed accumulator is left alone, so no physics steps are owed for
// the skipped time.
void Engine::skipIdleSteps(int n, float unscaledDt) {
    if (n <= 0) return;
    dt_ = unscaledDt < 0 ? 0 : unscaledDt;
    for (int i = 0; i < n; ++i) {  // summed step by step, as frame() does, so times stay alike
        ++frame_;
        unscaledTime_ += dt_;
        time_ += double(deltaTime());
    }
}

// ---- routines
void Routine::promise_type::unhandled_exception() {
    // Rethrowing is the way to get at the exception's type. The text is kept in the promise, so
    // resume() returns normally and finishRoutine() can log it.
    try {
        throw;
    } catch (const std::exception& e) {
        failure = e.what();
    } catch (...) {
        failure = "unknown failure";
    }
    // An empty text would read as success in finishRoutine().
    if (failure.empty()) failure = "routine failed";
}

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
    auto* s = h.promise().state;
    s->wait = detail::WaitKind::Frame;
    // runRoutines() resumes a routine only in a frame later than this one. A routine that suspends
    // in an update() of frame 7 is therefore not resumed by the routine pass of frame 7, but in
    // frame 8.
    s->waitFrame = Engine::current().frameCount();
}

void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
    auto* s = h.promise().state;
    s->wait = detail::WaitKind::Seconds;
    s->waitFrame = Engine::current().frameCount();
    // Measured in scaled time. Once suspended, even a wait of zero seconds lasts until the next
    // frame because of waitFrame.
    s->resumeAt = Engine::current().time() + double(secs);
}

void WaitUntil::await_suspend(Routine::Handle h) const {
    auto* s = h.promise().state;
    s->wait = detail::WaitKind::Until;
    s->waitFrame = Engine::current().frameCount();
    s->until = pred;
}

namespace {
void finishRoutine(detail::RoutineState& s) {
    if (s.handle) {
        // The promise lives inside the coroutine, so its failure has to be read before destroy().
        auto& failure = s.handle.promise().failure;
        if (!failure.empty()) Log::error("Routine stopped by a failure: " + failure);
        s.handle.destroy();
        s.handle = {};
    }
    s.done = true;
}

void stopRoutineState(detail::RoutineState& s) {
    if (s.done) return;
    // A routine that stops itself, directly or through its owner, isn't suspended, and destroying
    // a coroutine in that state is undefined behaviour. It is only marked, and resume() finishes
    // it when control comes back.
    if (s.running) {
        s.cancelled = true;  // ends at its next wait
    } else {
        finishRoutine(s);
    }
}
}  // namespace

void RoutineHandle::stop() {
    if (s_) stopRoutineState(*s_);
}

RoutineHandle Engine::startRoutine(Component& owner, Routine r) {
    auto s = std::make_shared<detail::RoutineState>();
    s->handle = r.release();
    if (!s->handle) return RoutineHandle();
    // Has to be set before the first resume, because the wait types write their conditions through
    // this pointer.
    s->handle.promise().state = s.get();
    s->owner = &owner;
    s->ownerLife = owner.lifeBlock();
    routines_.push_back(s);
    // Drops references to finished routines, so a component that starts many doesn't gather a
    // growing list.
    std::erase_if(owner.routines_, [](auto& w) { return w.expired(); });
    owner.routines_.push_back(s);
    // Runs the routine at once up to its next wait, before the caller gets the handle. A routine
    // without waits is already done by then.
    resume(*s);
    return RoutineHandle(s);
}

void Engine::resume(detail::RoutineState& s) {
    if (s.done || !s.handle) return;
    s.running = true;
    s.handle.resume();
    s.running = false;
    if (s.handle.done() || s.cancelled) finishRoutine(s);
}

void Engine::stopRoutinesOf(Component& owner) {
    // A copy, because ending a routine runs the destructors of its locals, and those may change
    // the owner's list.
    auto list = owner.routines_;
    for (auto& w : list)
        if (auto s = w.lock()) stopRoutineState(*s);
}

void Engine::runRoutines() {
    if (routines_.empty()) return;
    // Routines may start or stop routines: walk a copy, kept between frames.
    auto snapshot = std::move(routineScratch_);
    // The copied pointers also keep each state alive while its routine runs. Routines started
    // during this pass aren't in the copy; startRoutine() has already run them to their first
    // wait.
    snapshot.assign(routines_.begin(), routines_.end());
    for (auto& s : snapshot) {
        if (s->done) continue;
        // The life block outlasts the owner, so this test works even after the component was
        // freed.
        if (!s->ownerLife || !s->ownerLife->obj) {
            stopRoutineState(*s);
            continue;
        }
        if (frame_ <= s->waitFrame) continue;
        bool ready = false;
        switch (s->wait) {
            case detail::WaitKind::Frame:
                ready = true;
                break;
            case detail::WaitKind::Seconds:
                // The margin makes up for rounding in time_, which is a sum of many small steps.
                ready = time_ >= s->resumeAt - 1e-9;
                break;
            case detail::WaitKind::Until:
                ready = !s->until || s->until();
                break;
        }
        if (ready) resume(*s);
    }
    std::erase_if(routines_, [](auto& s) { return s->done; });
    snapshot.clear();
    routineScratch_ = std::move(snapshot);
}

// ---- scheduled calls
void Engine::invoke(Component& owner, std::string_view key, float delay, std::function<void()> fn) {
    // Keys needn't be unique: several calls may wait under one key, and cancelInvoke() drops them
    // all.
    scheduled_.push_back(Scheduled{owner.lifeBlock(), &owner, std::string(key), time_ + double(delay),
                                   nextScheduleSeq_++, std::move(fn)});
}

void Engine::cancelInvoke(const Component& owner, std::string_view key) {
    // Marks entries without erasing them. runScheduled() tests the mark before each call, so one
    // call can still cancel another that is due in the same frame.
    for (auto& s : scheduled_)
        if (s.ownerPtr == &owner && s.key == key) s.cancelled = true;
}

bool Engine::isInvoking(const Component& owner, std::string_view key) const {
    for (auto& s : scheduled_)
        if (!s.cancelled && s.ownerPtr == &owner && s.key == key && s.owner->obj) return true;
    return false;
}

void Engine::runScheduled() {
    if (scheduled_.empty()) return;
    auto due = std::move(dueScratch_);
    due.clear();
    // Collects sequence numbers, not pointers, because a call may schedule more and move the
    // entries in memory. Whatever is scheduled during the pass isn't in this list and waits for
    // the next frame, even with no delay.
    for (auto& s : scheduled_)
        if (!s.cancelled && s.due <= time_ + 1e-9) due.push_back(s.seq);
    // Earliest first; equal times in the order they were scheduled.
    std::sort(due.begin(), due.end(), [this](unsigned long long a, unsigned long long b) {
        auto fa = std::find_if(scheduled_.begin(), scheduled_.end(), [a](auto& s) { return s.seq == a; });
        auto fb = std::find_if(scheduled_.begin(), scheduled_.end(), [b](auto& s) { return s.seq == b; });
        return fa->due != fb->due ? fa->due < fb->due : a < b;
    });
    for (auto seq : due) {
        auto it = std::find_if(scheduled_.begin(), scheduled_.end(), [seq](auto& s) { return s.seq == seq; });
        if (it == scheduled_.end() || it->cancelled) continue;
        // Marked before it runs, so isInvoking() is already false for this entry inside the call,
        // and the entry is erased below.
        it->cancelled = true;
        // Only destruction of the owner drops a call; it still runs if the owner is disabled or
        // inactive.
        if (!it->owner->obj) continue;
        // Taken out of the entry first, since the call may grow scheduled_ and move the entry
        // while it runs.
        auto fn = std::move(it->fn);
        fn();
    }
    std::erase_if(scheduled_, [](auto& s) { return s.cancelled || !s.owner->obj; });
    dueScratch_ = std::move(due);
}

// ---- destruction
void Engine::requestDestroy(GameObject& go) {
    go.destroyRequested_ = true;
    // Queued as a Ref, so an object asked for twice, or destroyed along with its parent, reads
    // null on its turn and is skipped.
    destroyObjects_.emplace_back(&go);
}

void Engine::requestDestroy(Component& c) {
    c.destroyRequested_ = true;
    destroyComponents_.emplace_back(&c);
}

void Engine::processDestroys() {
    // An onDestroy() may request further destruction, which is handled in another round. After 64
    // rounds the rest waits for the next frame.
    for (int guard = 0; guard < 64 && (!destroyObjects_.empty() || !destroyComponents_.empty()); ++guard) {
        auto objs = std::move(destroyObjects_);
        destroyObjects_.clear();
        auto comps = std::move(destroyComponents_);
        destroyComponents_.clear();
        for (auto& r : objs)
            if (GameObject* g = r.get()) destroyNow(*g);
        for (auto& r : comps)
            if (Component* c = r.get()) destroyComponentNow(*c);
    }
    compactComponents();
}

void Engine::destroyNow(GameObject& go) {
    destroyTree(go, true);
}

void Engine::destroyTree(GameObject& root, bool detach) {
    std::vector<GameObject*> objs;
    std::vector<GameObject*> stack{&root};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        objs.push_back(g);
        // Children go onto the stack in reverse so that they come off in order: a root with
        // children A and B, where A has child A1, is listed as root, A, A1, B.
        for (auto it = g->children_.rbegin(); it != g->children_.rend(); ++it) stack.push_back(it->get());
    }
    std::vector<Component*> comps;
    for (GameObject* g : objs)
        for (auto& c : g->components_) comps.push_back(c.get());

    // Three passes over the whole tree: disable all, then onDestroy(), then mark as destroyed.
    // Callbacks can therefore still reach their neighbours in the tree, which aren't marked until
    // every callback has run.
    for (Component* c : comps) disable(*c);
    for (Component* c : comps) {
        stopRoutinesOf(*c);
        // A component that never woke gets no onDestroy().
        if (c->awoken_) c->onDestroy();
    }
    for (Component* c : comps) {
        forget(*c);
        c->markDestroyed();
        c->dropSubscriptions();
    }
    for (GameObject* g : objs) {
        g->markDestroyed();
        g->dropSubscriptions();
    }
    // On scene teardown the caller is looping over the root list and frees the objects itself.
    if (!detach) return;
    auto& list = root.parent() ? root.parent()->children_ : root.scene()->roots_;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &root; });
    if (it != list.end()) {
        // Taken out of the list before it is freed, so the list is already consistent when the
        // destructors run.
        std::unique_ptr<GameObject> doomed = std::move(*it);
        list.erase(it);
        doomed.reset();
    }
}

void Engine::destroyComponentNow(Component& c) {
    disable(c);
    stopRoutinesOf(c);
    if (c.awoken_) c.onDestroy();
    forget(c);
    c.markDestroyed();
    c.dropSubscriptions();
    auto& list = c.gameObject().components_;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &c; });
    if (it != list.end()) {
        std::unique_ptr<Component> doomed = std::move(*it);
        list.erase(it);
    }
}

void Engine::forget(Component& c) {
    // The slot is emptied, not erased: runStep() may be walking the lists, and erasing would shift
    // the slots that other components remember.
    if (c.index_ < components_.size() && components_[c.index_] == &c) components_[c.index_] = nullptr;
    for (int s = 0; s < kStepCount; ++s) {
        auto& list = steps_[s];
        if (c.stepIndex_[s] < list.size() && list[c.stepIndex_[s]] == &c) list[c.stepIndex_[s]] = nullptr;
    }
    componentsDirty_ = true;
    // Makes the cached order and the type lists out of date, so the next query rebuilds them.
    ++hierarchyVersion_;
}

void Engine::compactComponents() {
    if (!componentsDirty_) return;
    componentsDirty_ = false;
    // Closes the gaps while keeping the order of attachment, then renumbers, since forget()
    // depends on correct slots.
    std::erase(components_, nullptr);
    for (std::size_t i = 0; i < components_.size(); ++i) components_[i]->index_ = i;
    for (int s = 0; s < kStepCount; ++s) {
        std::erase(steps_[s], nullptr);
        for (std::size_t i = 0; i < steps_[s].size(); ++i) steps_[s][i]->stepIndex_[s] = i;
    }
}

// ---- queries
void Engine::collectHierarchy(const GameObject& go, bool includeInactive,
                              std::vector<Component*>& out) const {
    // An object that is off hides its whole subtree. Ancestors of the starting object aren't
    // looked at, so callers have to check those.
    if (!includeInactive && !go.activeSelf()) return;
    for (auto& c : go.components_)
        if (!c->isDestroyed()) out.push_back(c.get());
    for (auto& ch : go.children_) collectHierarchy(*ch, includeInactive, out);
}

void Engine::refreshOrder() const {
    // Rebuilt only when the hierarchy has changed, with the active scene ahead of the persistent
    // one. Inactive components are included, so the active state has to be filtered at each query.
    if (orderVersion_ == hierarchyVersion_) return;
    orderVersion_ = hierarchyVersion_;
    order_.clear();
    for (const Scene* s : {active_.get(), persistent_.get()}) {
        if (!s) continue;
        for (auto& r : s->roots_) collectHierarchy(*r, true, order_);
    }
}

std::vector<Component*> Engine::componentsInHierarchy(bool includeInactive) const {
    refreshOrder();
    if (includeInactive) return order_;
    std::vector<Component*> out;
    for (Component* c : order_)
        if (c->gameObject().activeInHierarchy()) out.push_back(c);
    return out;
}

// Returns the cached list itself, inactive components included. A later call for the same type
// rewrites it if the hierarchy has changed in between.
const std::vector<Component*>& Engine::ofType(std::type_index t, bool (*is)(const Component*)) const {
    auto [it, made] = typeLists_.try_emplace(t);
    TypeList& list = it->second;
    if (made) {
        list.is = is;
        // The first 64 types asked for get a bit each, which turns a rebuild into a mask test.
        // Later types work too, but call is() on each component.
        if (typeBitsUsed_ < 64) {
            list.bit = typeBitsUsed_++;
            for (Component* c : components_)
                if (c && is(c)) c->typeBits_ |= std::uint64_t(1) << list.bit;
        }
    }
    if (list.version == hierarchyVersion_) return list.members;
    refreshOrder();
    list.version = hierarchyVersion_;
    list.members.clear();
    if (list.bit >= 0) {
        const std::uint64_t mask = std::uint64_t(1) << list.bit;
        for (Component* c : order_)
            if (c->typeBits_ & mask) list.members.push_back(c);
    } else {
        for (Component* c : order_)
            if (is(c)) list.members.push_back(c);
    }
    return list.members;
}

// ---- input and quit
bool Engine::queueKey(Key k, bool down) {
    // The hook sees the event first. If it takes it, the event isn't queued and the caller gets
    // false.
    if (inputHook_ && inputHook_->key(k, down)) return false;
    queuedKeys_.emplace_back(k, down);
    return true;
}
bool Engine::queuePointer(const PointerEvent& e) {
    if (inputHook_ && inputHook_->pointer(e)) return false;
    queuedPointer_.push_back(e);
    return true;
}
bool Engine::keyDown(Key k) const {
    return std::find(keysDown_.begin(), keysDown_.end(), k) != keysDown_.end();
}
bool Engine::keyHeld(Key k) const {
    return std::find(keysHeld_.begin(), keysHeld_.end(), k) != keysHeld_.end();
}

void Engine::quit(int code) {
    // The first exit code stands. The current frame still finishes; runFrames() and runFor() stop
    // before the next.
    if (!quit_) exitCode_ = code;
    quit_ = true;
}

}  // namespace eng
