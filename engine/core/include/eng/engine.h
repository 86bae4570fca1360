#pragma once
// Engine: the scenes, the frame loop and everything that is per-run state.
//
// One frame, in order:
//   input applied -> start phase -> fixed steps -> subsystems' input (UI clicks) -> update ->
//   routines and scheduled calls -> contacts -> audio -> lateUpdate -> deferred destroys ->
//   a requested scene change.
// Exactly one Engine is current at a time (tests make one per case).
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "eng/game_object.h"
#include "eng/input.h"
#include "eng/input_hook.h"
#include "eng/scene.h"

namespace eng {

// A per-engine service with hooks into the frame (physics, UI, audio).
class Subsystem {
public:
    virtual ~Subsystem() = default;
    virtual void fixedStep() {}
    virtual void input() {}
    virtual void contacts() {}
    virtual void audio(float /*unscaledDt*/) {}
    // Lower runs first within a phase.
    virtual int order() const { return 0; }
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& current();
    static bool exists();

    // ---- scenes
    void setBuildList(std::vector<SceneEntry> list);
    const std::vector<SceneEntry>& buildList() const { return buildList_; }
    int buildIndexOf(std::string_view name) const;
    Scene& activeScene() { return *active_; }
    Scene& persistentScene() { return *persistent_; }
    // Replaces the active scene now (start-up, tests). Returns false for an unknown index.
    bool openScene(int buildIndex);
    bool openScene(std::string_view name);
    // Replaces the active scene now with a scene made by this builder (fixture scenes in tests).
    Scene& openScene(std::string name, const SceneBuilder& build);
    // Requests: the switch happens at the end of this frame (immediate) or of the next (background).
    void loadScene(int buildIndex);
    void loadScene(std::string_view name);
    std::shared_ptr<AsyncLoad> loadSceneAsync(int buildIndex);
    std::shared_ptr<AsyncLoad> loadSceneAsync(std::string_view name);
    // A scene has been opened and its start-up (the next frame's start phase) has not run yet: the
    // scene as built, before start-up hides and fills things. Loops run the next frame before they
    // show it; startPendingScene() runs that start-up now, for a look at the scene between frames.
    bool sceneStartPending() const { return sceneStartPending_; }
    void startPendingScene();
    // A load has been asked for and the active scene is still standing.
    bool sceneChangePending() const { return hasPendingLoad_; }
    // The object belongs to the active scene and a load will replace that scene.
    bool isLeaving(const GameObject& go) const { return hasPendingLoad_ && go.scene() == active_.get(); }
    // Keeps a root object (and its subtree) across scene loads.
    void dontDestroyOnLoad(GameObject& go);

    // A new object from a template, in the active scene, awake before this returns.
    GameObject& instantiate(const Prefab& prefab, GameObject* parent = nullptr);
    // A new empty object in the active scene at run time (awake components as they are added).
    GameObject& createObject(std::string name, GameObject* parent = nullptr);

    // ---- frames
    void frame(float unscaledDt);
    void runFrames(int n, float dt);
    // Runs frames of dt until at least `seconds` of game time have passed.
    void runFor(float seconds, float dt);

    // ---- idle
    // Game seconds until anything is due: 0 when the next step may do something (a redraw asked
    // for, input waiting or held, a routine waiting on frames, a scene loading or starting, an object that
    // asked to stay awake in the last step), the time to the nearest timed routine or scheduled call
    // otherwise, infinity when only input can change the game. A window sleeps this long instead of stepping.
    double idleFor() const;
    // Anything that changes the game by the step without a timer (an animation playing, an open
    // overlay, a delivery counted in frames) calls this each step it does so.
    void stayAwake() { awakeFrame_ = frame_; }
    // A caller driving the steps (a script's wait) needs nothing of the game before game time t: the
    // window may sleep until then when nothing else is due. A time already past clears it.
    void setCallerWaitsUntil(double t) { callerDue_ = t; }
    bool callerWaiting() const { return callerDue_ > time_; }
    // Steps slept through: the clocks and the frame count move on as if n steps of dt ran, but none
    // does. Only for steps before idleFor() runs out, where a step would change nothing.
    void skipIdleSteps(int n, float unscaledDt);

    // ---- time
    // A scale below 1 shortens the steps (slow motion); above 1 it never lengthens them: the loop runs
    // speedUp() steps for each one of real time instead, so a fast game moves as a normal one does.
    float deltaTime() const { return dt_ * stepScale(); }
    float unscaledDeltaTime() const { return dt_; }
    double time() const { return time_; }
    double unscaledTime() const { return unscaledTime_; }
    unsigned long long frameCount() const { return frame_; }
    // Frames handed to the platform to show, where a FrameLoop shows them (not in a bare engine's
    // steps); a load that can wait waits for the next one.
    bool showsFrames() const { return showsFrames_; }
    void setShowsFrames() { showsFrames_ = true; }
    unsigned long long framesPresented() const { return presented_; }
    void framePresented() { ++presented_; }
    float timeScale() const { return timeScale_; }
    void setTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
    float speedUp() const { return timeScale_ > 1 ? timeScale_ : 1.0f; }
    float fixedDeltaTime() const { return fixedDt_; }

    // ---- input (fed by the platform or a script; applied at the next frame)
    // Both pass through the input hook first: false when the hook took the event.
    bool queueKey(Key k, bool down);
    bool queuePointer(const PointerEvent& e);
    // The hook is not owned; clear it (null) before it goes.
    void setInputHook(InputHook* hook) { inputHook_ = hook; }
    InputHook* inputHook() const { return inputHook_; }
    bool keyDown(Key k) const;
    bool keyHeld(Key k) const;
    const std::vector<PointerEvent>& pointerEvents() const { return pointer_; }
    Vec2 screenSize() const { return screen_; }
    void setScreenSize(Vec2 s) { screen_ = s; }
    // Screen pixels per window unit (a page's CSS pixel, a high-DPI window's point), as the platform
    // says: what a finger-sized measure is made of.
    float pixelsPerWindowUnit() const { return pixelsPerUnit_; }
    void setPixelsPerWindowUnit(float k) { pixelsPerUnit_ = k > 0 ? k : 1; }

    // ---- what the window backend drew (developer overlays)
    // Draw calls of the last frame shown; 0 where nothing is drawn (headless).
    int lastDrawCalls() const { return lastDrawCalls_; }
    void setLastDrawCalls(int n) { lastDrawCalls_ = n; }

    // ---- drawing
    // Asks the window backend to draw the next frame even if nothing it draws seems to have changed
    // (an overlay of its own, a window uncovered). Backends that draw only on change read and clear it;
    // headless runs ignore it. Anything that changes a transform, a material, a widget or a text is
    // seen without asking.
    void requestRedraw() { redrawRequested_ = true; }
    bool takeRedrawRequest() {
        bool r = redrawRequested_;
        redrawRequested_ = false;
        return r;
    }
    // Asks the window backend to bring the player's view of the machine back to the scene's own
    // camera (a button in the level); backends with a view read and clear it, headless runs ignore it.
    void requestViewReset() {
        viewResetRequested_ = true;
        redrawRequested_ = true;
    }
    bool takeViewResetRequest() {
        bool r = viewResetRequested_;
        viewResetRequested_ = false;
        return r;
    }

    // ---- quit
    void quit(int code);
    bool quitRequested() const { return quit_; }
    int exitCode() const { return exitCode_; }

    // ---- subsystems
    template <class S>
    S& subsystem() {
        auto it = subsystems_.find(typeid(S));
        if (it == subsystems_.end()) {
            auto s = std::make_unique<S>();
            S& ref = *s;
            addSubsystem(typeid(S), std::move(s));
            return ref;
        }
        return static_cast<S&>(*it->second);
    }
    template <class S>
    S* findSubsystem() {
        auto it = subsystems_.find(typeid(S));
        return it == subsystems_.end() ? nullptr : static_cast<S*>(it->second.get());
    }

    // ---- queries
    // Live components in hierarchy order: the active scene's roots depth first, then the
    // persistent objects. includeInactive also lists components of inactive objects.
    std::vector<Component*> componentsInHierarchy(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> findAll(bool includeInactive = false) const {
        std::vector<T*> out;
        for (Component* c : ofType(typeid(T), &isA<T>)) {
            if (!includeInactive && !c->gameObject().activeInHierarchy()) continue;
            if constexpr (std::is_base_of_v<Component, T>)
                out.push_back(static_cast<T*>(c));
            else if (auto* t = dynamic_cast<T*>(c))  // an interface a component also implements
                out.push_back(t);
        }
        return out;
    }
    // findAll without the copy, inactive components included, for a caller that only reads the list
    // (it must not add, remove or move components while it walks it): what a renderer gathers by.
    template <class T>
    const std::vector<Component*>& allOfType() const {
        return ofType(typeid(T), &isA<T>);
    }
    // The live components that are a `t` (is tells), inactive ones too, in hierarchy order. Kept from
    // query to query: a query costs what it finds, and the lists are rebuilt only after components
    // come or go or objects move.
    const std::vector<Component*>& ofType(std::type_index t, bool (*is)(const Component*)) const;

private:
    // ---- the plumbing behind GameObject and Component (their public calls end here)
    friend class GameObject;
    friend class Component;
    void componentAttached(Component& c);
    void requestDestroy(GameObject& go);
    void requestDestroy(Component& c);
    void activationChanged(GameObject& go, bool nowActive);
    void componentEnabledChanged(Component& c);
    RoutineHandle startRoutine(Component& owner, Routine r);
    void stopRoutinesOf(Component& owner);
    void invoke(Component& owner, std::string_view key, float delay, std::function<void()> fn);
    void cancelInvoke(const Component& owner, std::string_view key);
    bool isInvoking(const Component& owner, std::string_view key) const;
    // Objects being built (a scene builder or a prefab) are not live: no awake until handed over.
    bool isLive(const GameObject& go) const;
    // An object moved in the hierarchy: the query lists' order is stale.
    void hierarchyChanged() { ++hierarchyVersion_; }
    template <class T>
    static bool isA(const Component* c) {
        return dynamic_cast<const T*>(c) != nullptr;
    }

    struct Scheduled {
        std::shared_ptr<detail::LifeBlock> owner;
        const Component* ownerPtr;
        std::string key;
        double due;
        unsigned long long seq;
        std::function<void()> fn;
        bool cancelled = false;
    };
    struct PendingLoad {
        int buildIndex = -1;
        bool background = false;
        int framesLeft = 0;
        std::shared_ptr<AsyncLoad> op;
    };

    float stepScale() const { return timeScale_ < 1 ? timeScale_ : 1.0f; }
    void addSubsystem(std::type_index t, std::unique_ptr<Subsystem> s);
    void replaceScene(std::unique_ptr<Scene> next, const SceneBuilder* build);
    void handOver(std::vector<GameObject*> roots);
    void awakeAndEnable(std::vector<Component*>& comps);
    void enable(Component& c);
    void disable(Component& c);
    void queueStart(Component& c);
    void runStarts();
    enum Step { kFixedStep, kUpdateStep, kLateStep, kStepCount };
    void runStep(Step step, void (Component::*call)());
    void runRoutines();
    void runScheduled();
    void resume(detail::RoutineState& s);
    void processDestroys();
    void destroyNow(GameObject& go);
    void destroyComponentNow(Component& c);
    void destroyTree(GameObject& root, bool detach);
    void processSceneLoad();
    void forget(Component& c);  // a component goes: off every list
    void compactComponents();
    void collectHierarchy(const GameObject& go, bool includeInactive, std::vector<Component*>& out) const;

    std::vector<SceneEntry> buildList_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> persistent_;
    int building_ = 0;  // depth of scene/prefab builders running
    std::vector<const GameObject*> buildingRoots_;

    std::vector<Component*> components_;  // creation order; null where destroyed
    // Per step, the components whose type declares it, in creation order; null where destroyed.
    // A frame visits these, not every component.
    std::vector<Component*> steps_[kStepCount];
    bool componentsDirty_ = false;

    // ---- query lists (caches behind const queries)
    struct TypeList {
        bool (*is)(const Component*) = nullptr;
        int bit = -1;  // in Component::typeBits_; -1 past the 64th type: tested on every query
        unsigned long long version = 0;
        std::vector<Component*> members;  // hierarchy order
    };
    void refreshOrder() const;
    unsigned long long hierarchyVersion_ = 1;
    mutable unsigned long long orderVersion_ = 0;
    mutable std::vector<Component*> order_;  // every live component in hierarchy order
    mutable std::map<std::type_index, TypeList> typeLists_;
    mutable int typeBitsUsed_ = 0;
    unsigned long long nextSeq_ = 1;
    std::vector<Ref<Component>> startQueue_;
    std::vector<Ref<GameObject>> destroyObjects_;
    std::vector<Ref<Component>> destroyComponents_;

    std::vector<std::shared_ptr<detail::RoutineState>> routines_;
    std::vector<std::shared_ptr<detail::RoutineState>> routineScratch_;  // kept: a frame allocates nothing
    std::vector<unsigned long long> dueScratch_;
    std::vector<Scheduled> scheduled_;
    unsigned long long nextScheduleSeq_ = 1;

    PendingLoad pendingLoad_;
    bool hasPendingLoad_ = false;
    bool sceneStartPending_ = false;

    float dt_ = 0;
    double time_ = 0, unscaledTime_ = 0;
    float timeScale_ = 1;
    float fixedDt_ = 0.02f;
    float fixedAccumulator_ = 0;
    unsigned long long frame_ = 0;
    unsigned long long presented_ = 0;
    bool showsFrames_ = false;
    unsigned long long awakeFrame_ = ~0ull;
    double callerDue_ = -1;

    std::vector<std::pair<Key, bool>> queuedKeys_;
    std::vector<PointerEvent> queuedPointer_;
    std::vector<Key> keysDown_;
    std::vector<Key> keysHeld_;
    std::vector<PointerEvent> pointer_;
    Vec2 screen_{1920, 1080};
    float pixelsPerUnit_ = 1;
    InputHook* inputHook_ = nullptr;
    int lastDrawCalls_ = 0;

    bool quit_ = false;
    int exitCode_ = 0;
    bool redrawRequested_ = true;  // the first frame is always drawn
    bool viewResetRequested_ = false;

    std::map<std::type_index, std::unique_ptr<Subsystem>> subsystems_;
    std::vector<Subsystem*> subsystemOrder_;
    Engine* previous_ = nullptr;
};

// Short forms for game code.
inline Engine& engine() {
    return Engine::current();
}
inline GameObject& instantiate(const Prefab& p, GameObject* parent = nullptr) {
    return Engine::current().instantiate(p, parent);
}

}  // namespace eng
