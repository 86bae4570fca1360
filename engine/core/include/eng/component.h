#pragma once
// Component: game behaviour attached to a GameObject.
//
// Phases, as the engine calls them:
// - awake(): early start-up; for a scene load it runs for every active object of the scene before
//   any start(); for objects made at run time, inside the call that made or activated them;
// - onEnable()/onDisable(): the component becomes enabled and active / stops being so;
// - start(): once, before the component's first frame, in the start phase at the head of a frame;
// - fixedUpdate(), update(), lateUpdate(): per-frame steps;
// - onTriggerEnter(other): a trigger volume contact, on the components of both objects;
// - onDestroy(): before the component goes; only for components that ran awake();
// - editorSetup(): the level-editor set-up, run by scene builders (never by the engine).
// Within a phase, components run in order of executionOrder() (lower first), then creation order.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "eng/object.h"
#include "eng/reflect.h"
#include "eng/routine.h"

namespace eng {

class GameObject;
class Transform;
class Collider;
enum class MoveKind;  // eng/transform.h

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject& gameObject() const { return *go_; }
    Transform& transform() const;

    virtual std::string_view typeName() const = 0;
    // How the engine shows a component in log lines: "<object name> (<Type>)".
    std::string displayString() const;
    virtual int executionOrder() const { return 0; }

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool isActiveAndEnabled() const;
    bool started() const { return started_; }

    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    // A type that declares none of these steps is never called for it (most components of a machine
    // have none; calling them all cost most of a frame): GameObject::addComponent<T> sees at compile
    // time which ones T declares, so an override that also calls the base step still runs every frame.
    virtual void fixedUpdate() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onTriggerEnter(Collider& /*other*/) {}
    virtual void editorSetup() {}
    virtual void reflect(Reflector&) {}

    // Starts a routine owned by this component; its first step runs before this returns.
    RoutineHandle startRoutine(Routine r);
    void stopAllRoutines();

    // Calls fn after delay game seconds (scaled), unless cancelled; key names the call for cancelling.
    void invoke(std::string_view key, float delay, std::function<void()> fn);
    void cancelInvoke(std::string_view key);
    bool isInvoking(std::string_view key) const;

    // Deferred: the component goes at the end of the frame.
    void destroy();
    bool destroyRequested() const { return destroyRequested_; }

    // Called when the object's transform changes (for colliders and bodies).
    virtual void onTransformChanged(MoveKind) {}

private:
    friend class GameObject;
    friend class Engine;
    GameObject* go_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool enableCalled_ = false;  // onEnable ran and onDisable has not
    bool destroyRequested_ = false;
    bool noUpdate_ = false, noLateUpdate_ = false, noFixedUpdate_ = false;
    unsigned long long seq_ = 0;
    std::size_t index_ = 0;       // slot in the engine's component list
    std::size_t stepIndex_[3]{};  // slots in the engine's fixed / update / late update lists
    std::uint64_t typeBits_ = 0;  // which of the engine's queried types this one is
    std::vector<std::weak_ptr<detail::RoutineState>> routines_;
};

// Declares a component type: its name for logs, scripts and counting.
#define RB_COMPONENT(T)                               \
public:                                               \
    static constexpr std::string_view kTypeName = #T; \
    std::string_view typeName() const override {      \
        return kTypeName;                             \
    }                                                 \
                                                      \
private:

}  // namespace eng
