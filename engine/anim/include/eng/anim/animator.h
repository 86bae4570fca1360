#pragma once
// Animator: a state machine of clips that animates the objects under its own object.
//
// Playback, once per frame in the update step, by the frame's game time times `speed` times the
// state's own speed:
// - a transition on a trigger is taken as soon as its trigger is set (one marked `atEnd` waits for the
//   clip's end too); taking it uses the trigger up. A trigger nobody uses stays set;
// - a clip's events fire in time order when playback reaches their time, also when one frame passes
//   several of them or the clip's end: none is skipped, none fires twice in one run of the state;
// - at the end of a clip that does not loop, its first transition without a trigger is taken, and the
//   time left over from the frame goes on in the next state; without one the clip holds its last pose;
// - leaving a state tells its behaviours (onStateExit), then the next state's behaviours hear
//   onStateEnter and the next clip's pose at its start is applied at once.
// While the interface's motion is kept down (Application::reducedMotion) a clip that does not loop
// plays to its end in the frame it starts, every event firing in order.
// A state writes only what its clip animates; everything else keeps what it was last given.
//
// Callbacks (events, behaviours) may set triggers, call play(), or destroy and deactivate objects;
// a play() from a callback takes effect as soon as the callback returns. They must not change `states`.
//
//   auto& a = go.addComponent<Animator>();
//   a.addState("Idle").transitions = {AnimTransition::onTrigger("Step", "Step1")};
//   a.addState("Step1", clip1).behaviours.push_back(std::make_shared<MyBehaviour>());
//   a.setTrigger("Step");
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "eng/anim/clip.h"
#include "eng/component.h"
#include "eng/object.h"

namespace eng {

class Animator;
class GameObject;
class Graphic;
class MeshRenderer;
class Text;
struct AnimState;

// Told when the animator enters or leaves a state that carries it.
class StateBehaviour {
public:
    virtual ~StateBehaviour() = default;
    virtual void onStateEnter(Animator&, const AnimState&) {}
    virtual void onStateExit(Animator&, const AnimState&) {}
};

struct AnimTransition {
    std::string to;       // the next state's name
    std::string trigger;  // empty: taken at the end of the clip
    bool atEnd = false;   // with a trigger: taken only once the clip has ended

    static AnimTransition onTrigger(std::string trigger, std::string to) {
        return {std::move(to), std::move(trigger), false};
    }
    static AnimTransition atClipEnd(std::string to) { return {std::move(to), "", true}; }
};

struct AnimState {
    std::string name;
    AnimClip clip;
    float speed = 1;
    std::vector<AnimTransition> transitions;  // looked at in this order
    std::vector<std::shared_ptr<StateBehaviour>> behaviours;
};

// The operations of a component that animation events may call, by name.
class AnimEventFunctions {
public:
    using Fn = std::function<void(const AnimEvent&)>;

    void add(std::string_view name, Fn fn) { fns_.push_back({std::string(name), std::move(fn)}); }
    template <class C>
    void add(std::string_view name, C* self, void (C::*fn)()) {
        add(name, [self, fn](const AnimEvent&) { (self->*fn)(); });
    }
    template <class C>
    void add(std::string_view name, C* self, void (C::*fn)(int)) {
        add(name, [self, fn](const AnimEvent& e) { (self->*fn)(e.intParameter); });
    }
    template <class C>
    void add(std::string_view name, C* self, void (C::*fn)(float)) {
        add(name, [self, fn](const AnimEvent& e) { (self->*fn)(e.floatParameter); });
    }
    template <class C>
    void add(std::string_view name, C* self, void (C::*fn)(const std::string&)) {
        add(name, [self, fn](const AnimEvent& e) { (self->*fn)(e.stringParameter); });
    }

    // Every operation of that name, in the order added.
    std::vector<const Fn*> find(std::string_view name) const;

private:
    std::vector<std::pair<std::string, Fn>> fns_;
};

// A component whose operations animation events may call. The events of an animator reach the enabled
// components of the animator's own object, in component order; an event no component takes is
// reported once as a warning.
class AnimEventTarget {
public:
    virtual ~AnimEventTarget() = default;
    virtual void animationFunctions(AnimEventFunctions& out) = 0;
};

class Animator : public Component {
    RB_COMPONENT(Animator)
public:
    Animator();
    ~Animator() override;

    std::vector<AnimState> states;
    std::string defaultState;  // the state played first; empty: the first state
    float speed = 1;

    AnimState& addState(std::string name, AnimClip clip = {});
    AnimState* findState(std::string_view name);
    const AnimState* findState(std::string_view name) const;

    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);
    bool isTriggerSet(std::string_view name) const;

    // Leaves the current state and plays `state` from `time` (events before that time do not fire).
    // An unknown state is reported and changes nothing.
    void play(std::string_view state, float time = 0);

    // The state playing, or null before the first one started.
    const AnimState* currentState() const;
    std::string currentStateName() const;
    float stateTime() const { return time_; }
    // A clip that does not loop has played to its end and holds there.
    bool clipEnded() const { return ended_; }

    // Finds the animated objects again (after objects under the animator were made or replaced).
    void rebind();

    void start() override;
    void update() override;

    // Advances playback by dt seconds of animator time, as a frame does with its game time.
    void advance(float dt);

private:
    struct Binding {
        Ref<GameObject> object;
        Ref<Graphic> graphic;
        Ref<Text> text;
        Ref<MeshRenderer> mesh;
        bool bound = false;
    };

    int indexOf(std::string_view name) const;
    void enterDefault();
    void switchTo(int next, float time);
    bool takeTriggerTransition();
    int endTransition() const;  // index into the current state's transitions, or -1
    int target(const AnimTransition& t) const;
    // Fires the current state's events up to time t; false when a callback asked to stop this pass.
    bool fireEvents(float t);
    void dispatch(const AnimEvent& e);
    void applyPose(float t);
    void bind(int state);
    void warnOnce(const std::string& key, const std::string& text);
    bool stopped() const;
    bool interrupted() const;
    void takePendingPlay();
    void settle();  // plays asked for while no playback step runs

    int current_ = -1;
    float time_ = 0;
    bool ended_ = false;
    std::size_t nextEvent_ = 0;
    std::vector<std::string> triggers_;
    std::vector<std::vector<Binding>> bindings_;  // by state, by curve
    bool inAdvance_ = false;
    bool switching_ = false;
    bool hasPendingPlay_ = false;
    std::string pendingPlay_;
    float pendingTime_ = 0;
    std::vector<std::string> warned_;
};

}  // namespace eng
