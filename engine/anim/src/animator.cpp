// Sections: event functions · states and triggers · playback · events · pose and bindings
#include "eng/anim/animator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "eng/application.h"
#include "eng/engine.h"
#include "eng/game_object.h"
#include "eng/log.h"
#include "eng/render.h"
#include "eng/time.h"
#include "eng/ui/widgets.h"

namespace eng {

namespace {

// State changes one frame may make before time has to pass: a ring of clips without length would
// otherwise spin for ever.
constexpr int kMaxChangesPerFrame = 64;
// Loops of a looping clip one frame may play; a longer stall plays the rest as one partial loop.
constexpr int kMaxLoopsPerFrame = 16;

// Two decimals, for warning texts: 1.5 becomes "1.50 s".
std::string secondsText(float t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f s", double(t));
    return buf;
}

Color toColor(const Vec4& v) {
    return {v.x, v.y, v.z, v.w};
}

}  // namespace

// ---- event functions
std::vector<const AnimEventFunctions::Fn*> AnimEventFunctions::find(std::string_view name) const {
    // The pointers lead into fns_, so they hold only while this table lives and nothing more is
    // added to it. An unknown name gives an empty list.
    std::vector<const Fn*> out;
    for (const auto& [n, fn] : fns_)
        if (n == name) out.push_back(&fn);
    return out;
}

// ---- states and triggers
Animator::Animator() = default;
Animator::~Animator() = default;

AnimState& Animator::addState(std::string name, AnimClip clip) {
    AnimState s;
    s.name = std::move(name);
    s.clip = std::move(clip);
    // The returned reference points into `states`, so a later addState may move the vector and
    // leave it dangling; finish one state before adding the next. A repeated name is accepted
    // here, but lookups by name find the first one.
    states.push_back(std::move(s));
    return states.back();
}

int Animator::indexOf(std::string_view name) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return int(i);
    return -1;
}

AnimState* Animator::findState(std::string_view name) {
    int i = indexOf(name);
    return i < 0 ? nullptr : &states[std::size_t(i)];
}

const AnimState* Animator::findState(std::string_view name) const {
    int i = indexOf(name);
    return i < 0 ? nullptr : &states[std::size_t(i)];
}

void Animator::setTrigger(std::string_view name) {
    // A trigger is held at most once, so setting it twice before it is used still pays for one
    // transition only.
    if (!isTriggerSet(name)) triggers_.emplace_back(name);
}

void Animator::resetTrigger(std::string_view name) {
    std::erase(triggers_, name);
}

bool Animator::isTriggerSet(std::string_view name) const {
    return std::find(triggers_.begin(), triggers_.end(), name) != triggers_.end();
}

const AnimState* Animator::currentState() const {
    // The range check covers both -1, before any state was entered, and an index beyond the
    // present end of `states`.
    return current_ >= 0 && std::size_t(current_) < states.size() ? &states[std::size_t(current_)] : nullptr;
}

std::string Animator::currentStateName() const {
    const AnimState* s = currentState();
    return s ? s->name : std::string();
}

void Animator::play(std::string_view state, float time) {
    int i = indexOf(state);
    if (i < 0) {
        warnOnce("play:" + std::string(state),
                 displayString() + ": no animation state '" + std::string(state) + "'");
        return;
    }
    // There is one slot for requests: a second play() before the first is taken replaces it, name
    // and time together.
    hasPendingPlay_ = true;
    pendingPlay_ = std::string(state);
    pendingTime_ = time;
    // Inside playback or a state change the request waits for the running step to finish.
    if (!inAdvance_ && !switching_) settle();
}

void Animator::settle() {
    // Each switch runs behaviours that may call play() again, so this repeats until no request is
    // left. After 64 rounds the last request is dropped, so it cannot carry the spin into the next
    // frame.
    for (int n = 0; hasPendingPlay_ && n < kMaxChangesPerFrame; ++n) takePendingPlay();
    if (hasPendingPlay_) {
        hasPendingPlay_ = false;
        warnOnce("spin", displayString() + ": animation states change round and round without time " +
                             "passing; stopped for this frame");
    }
}

void Animator::rebind() {
    // This drops the bindings of every state. The current one is bound again at once because
    // applyPose only reads bindings; the others are bound when switchTo enters them.
    bindings_.clear();
    if (current_ >= 0) bind(current_);
}

// ---- playback
void Animator::start() {
    // A play() made before start has already set current_, and the default state must not replace
    // it.
    if (current_ < 0) enterDefault();
    settle();
}

void Animator::update() {
    advance(Time::deltaTime() * speed);
    // A clip still playing moves on by the step: the window may not sleep through it.
    const AnimState* s = currentState();
    // These conditions match what advance would move: a paused animator, a state with zero speed,
    // a clip without length or a clip holding its end asks for no further frames.
    if (s && !stopped() && speed > 0 && s->speed > 0 && s->clip.duration() > 0 && (s->clip.loop || !ended_))
        engine().stayAwake();
}

void Animator::enterDefault() {
    if (states.empty()) return;
    int i = defaultState.empty() ? 0 : indexOf(defaultState);
    if (i < 0) {
        warnOnce("default", displayString() + ": no animation state '" + defaultState + "' to start in");
        i = 0;
    }
    switchTo(i, 0);
}

// Order matters here: the old state's behaviours hear the exit while current_ still names it, then
// the index, time and event cursor are set, then the pose is applied, and only then do the new
// behaviours hear the enter. While switching_ is set, play() only stores its request and advance()
// returns at once, so callbacks cannot start a switch inside this one.
void Animator::switchTo(int next, float time) {
    struct Switching {
        bool& flag;
        bool was;
        explicit Switching(bool& f) : flag(f), was(f) { flag = true; }
        // Restoring the earlier value on every way out, the early return included, keeps an outer
        // switch marked as running.
        ~Switching() { flag = was; }
    } guard(switching_);
    if (const AnimState* prev = currentState()) {
        auto behaviours = prev->behaviours;  // a callback may not remove them under us
        for (auto& b : behaviours)
            if (b) b->onStateExit(*this, states[std::size_t(current_)]);
    }
    if (next < 0 || std::size_t(next) >= states.size()) return;
    current_ = next;
    const AnimState& s = states[std::size_t(next)];
    float d = s.clip.duration();
    // A time outside the clip is pulled to its nearer end, and one that is not finite becomes 0: 5
    // in a two-second clip starts at 2. ended_ stays false even then, so for a clip that does not
    // loop the next advance still handles the end and its transition.
    time_ = std::isfinite(time) ? std::clamp(time, 0.0f, d) : 0.0f;
    ended_ = false;
    // Events before the starting time belong to a part of the clip that was not played.
    const auto& ev = s.clip.events();
    // The comparison is strict, so an event exactly at the starting time is still to come:
    // starting at 0.5 with events at 0.2 and 0.5, the second is the next to fire.
    nextEvent_ = 0;
    while (nextEvent_ < ev.size() && ev[nextEvent_].time < time_) ++nextEvent_;
    // Binding comes first because applyPose skips whatever has no binding.
    bind(next);
    applyPose(time_);
    auto behaviours = s.behaviours;
    for (auto& b : behaviours)
        if (b) b->onStateEnter(*this, states[std::size_t(current_)]);
}

int Animator::target(const AnimTransition& t) const {
    int i = indexOf(t.to);
    if (i < 0)
        const_cast<Animator*>(this)->warnOnce(
            "to:" + t.to,
            displayString() + ": a transition leads to the unknown animation state '" + t.to + "'");
    return i;
}

bool Animator::takeTriggerTransition() {
    const AnimState* s = currentState();
    if (!s) return false;
    for (const AnimTransition& t : s->transitions) {
        if (t.trigger.empty() || !isTriggerSet(t.trigger) || (t.atEnd && !ended_)) continue;
        int to = target(t);
        // A transition to an unknown state is passed over with its trigger still set, so a later
        // transition on the same trigger can take it.
        if (to < 0) continue;
        // The trigger is used up before the switch, so one set again by an exit or enter callback
        // survives for the new state.
        resetTrigger(t.trigger);
        switchTo(to, 0);
        return true;
    }
    return false;
}

int Animator::endTransition() const {
    const AnimState* s = currentState();
    if (!s) return -1;
    for (std::size_t i = 0; i < s->transitions.size(); ++i) {
        const AnimTransition& t = s->transitions[i];
        // Only the empty trigger counts here, not `atEnd`. Transitions to unknown states are
        // passed over, so a later one can serve.
        if (t.trigger.empty() && target(t) >= 0) return int(i);
    }
    return -1;
}

bool Animator::stopped() const {
    return destroyRequested() || !isActiveAndEnabled();
}

bool Animator::interrupted() const {
    return hasPendingPlay_ || stopped();
}

void Animator::takePendingPlay() {
    // The flag is cleared before the switch; cleared after it, a play() made by the switch's own
    // callbacks would be lost.
    hasPendingPlay_ = false;
    int i = indexOf(pendingPlay_);
    if (i >= 0) switchTo(i, pendingTime_);
}

void Animator::advance(float dt) {
    if (inAdvance_ || switching_) return;  // a callback driving the animator it is called from
    if (current_ < 0) enterDefault();
    if (!currentState()) return;
    inAdvance_ = true;
    const bool reduced = Application::reducedMotion();
    float remaining = std::isfinite(dt) && dt > 0 ? dt : 0.0f;
    // Each pass either changes state and goes round again, or spends the time in the current state
    // and leaves the loop. A callback that interrupts also leads to another pass, where the
    // pending play or the stop is dealt with.
    for (int changes = 0; currentState(); ++changes) {
        if (changes == kMaxChangesPerFrame) {
            warnOnce("spin", displayString() + ": animation states change round and round without time " +
                                 "passing; stopped for this frame");
            break;
        }
        if (hasPendingPlay_) {
            takePendingPlay();
            // The new state begins exactly at the requested time and first moves on in the next
            // frame.
            remaining = 0;
            continue;
        }
        if (stopped()) break;
        // Triggers come before time is spent, and `remaining` is untouched, so the state entered
        // gets the whole of it.
        if (takeTriggerTransition()) continue;

        const AnimState& s = states[std::size_t(current_)];
        const float d = s.clip.duration();
        const float rate = std::isfinite(s.speed) && s.speed > 0 ? s.speed : 0.0f;
        float t = time_ + remaining * rate;
        // The time is now held in t; clearing it here keeps a further pass from spending it twice.
        remaining = 0;
        // With motion kept down a clip that ends shows its end at once; its events still fire in order.
        if (reduced && !s.clip.loop && rate > 0) t = std::max(t, d);

        if (s.clip.loop && d > 0) {
            bool cut = false;
            // Each round fires the events up to the end and rewinds the cursor. With d = 1 and t =
            // 2.3 it runs twice and leaves 0.3 for the call below. With t = 20.3 the sixteenth
            // round leaves 4.3, which fmod cuts to 0.3.
            for (int loops = 0; t >= d && !cut; ++loops) {
                cut = !fireEvents(d);
                if (cut) break;
                nextEvent_ = 0;
                t -= d;
                if (loops + 1 == kMaxLoopsPerFrame) t = std::fmod(t, d);
            }
            if (cut || !fireEvents(t)) continue;
            time_ = t;
            applyPose(t);
            break;
        }

        const bool ends = t >= d;
        const float at = std::min(t, d);
        if (!fireEvents(at)) continue;
        time_ = at;
        applyPose(at);
        // ended_ lets the end be handled once per run; afterwards t stays at or above d in every
        // frame while the clip holds.
        if (ends && !ended_) {
            ended_ = true;
            // The last pose is already applied, so objects the next state does not animate keep
            // the clip's final values.
            int tr = endTransition();
            // Dividing by the rate turns clip time back into frame time: at speed 2, passing a
            // one-second end at t = 1.3 leaves 0.15 seconds, which the next state scales by its
            // own speed.
            if (tr >= 0) {
                // The frame's time beyond the clip's end plays on in the next state.
                remaining = rate > 0 ? (t - d) / rate : 0.0f;
                switchTo(target(s.transitions[std::size_t(tr)]), 0);
                continue;
            }
        }
        // A clip that has just ended may leave on a trigger that waited for its end.
        if (ends && takeTriggerTransition()) continue;
        break;
    }
    inAdvance_ = false;
    settle();  // a play() asked for by the frame's last callback
}

// ---- events
bool Animator::fireEvents(float t) {
    while (true) {
        // State and events are fetched anew on each round, since a callback ran in between. An
        // event exactly at t fires now, and the cursor moves on before the call, so it cannot fire
        // again in this run.
        const AnimState* s = currentState();
        if (!s) return false;
        const auto& ev = s->clip.events();
        if (nextEvent_ >= ev.size() || ev[nextEvent_].time > t) return true;
        AnimEvent e = ev[nextEvent_++];  // a copy: the callback may change what the state holds
        int state = current_;
        dispatch(e);
        if (interrupted() || current_ != state) return false;
    }
}

void Animator::dispatch(const AnimEvent& e) {
    bool taken = false;
    // A snapshot of the object's receivers: a callback may add or remove components.
    std::vector<Ref<Component>> receivers;
    for (const auto& c : gameObject().components())
        if (dynamic_cast<AnimEventTarget*>(c.get())) receivers.emplace_back(c.get());
    for (const auto& r : receivers) {
        Component* c = r.get();
        // Checked just before each call, because an earlier receiver may have disabled or
        // destroyed this one.
        if (!c || !c->enabled() || c->destroyRequested()) continue;
        // The table must outlive the loop below, which calls through pointers into it.
        AnimEventFunctions table;
        dynamic_cast<AnimEventTarget*>(c)->animationFunctions(table);
        for (const auto* fn : table.find(e.function)) {
            taken = true;
            (*fn)(e);
            // The functions added through a member pointer hold a plain pointer to the receiver,
            // so the rest of its table must not be called once it is gone.
            if (!r) break;  // the receiver went during its own call
        }
    }
    if (!taken)
        warnOnce("event:" + e.function, displayString() + ": animation event " + e.function + " at " +
                                            secondsText(e.time) + " of state '" + currentStateName() +
                                            "' has no receiver on " + gameObject().name());
}

// ---- pose and bindings
void Animator::bind(int state) {
    if (state < 0 || std::size_t(state) >= states.size()) return;
    if (bindings_.size() < states.size()) bindings_.resize(states.size());
    const AnimState& s = states[std::size_t(state)];
    auto& list = bindings_[std::size_t(state)];
    // Existing bindings are kept when the curve count matches and no bound object has gone. Curves
    // that found no target do not count as gone, so they are not looked up again until rebind() or
    // the loss of another object forces a new list.
    if (list.size() == s.clip.curves().size()) {
        bool alive = true;
        for (const auto& b : list) alive = alive && (!b.bound || b.object);
        if (alive) return;
    }
    list.assign(s.clip.curves().size(), Binding{});
    for (std::size_t i = 0; i < list.size(); ++i) {
        const AnimCurve& c = s.clip.curves()[i];
        Binding& b = list[i];
        GameObject* go = c.path.empty() ? &gameObject() : gameObject().find(c.path);
        std::string where = displayString() + ": state '" + s.name + "' animates '" + c.path + "'";
        if (!go) {
            warnOnce("path:" + s.name + "/" + c.path, where + ", which is not under " + gameObject().name());
            continue;
        }
        b.object = go;
        if (c.property == AnimProperty::Color) {
            b.graphic = go->getComponent<Graphic>();
            if (!b.graphic) {
                warnOnce("color:" + s.name + "/" + c.path, where + ", which has no image or label to colour");
                continue;
            }
        } else if (c.property == AnimProperty::Text) {
            b.text = go->getComponent<Text>();
            // The mesh's label is used only when the object has no Text component; applyPose keeps
            // the same preference.
            if (!b.text) b.mesh = go->getComponent<MeshRenderer>();
            if (!b.text && !b.mesh) {
                warnOnce("text:" + s.name + "/" + c.path, where + ", which has no label");
                continue;
            }
        }
        b.bound = true;
    }
}

void Animator::applyPose(float t) {
    if (current_ < 0 || std::size_t(current_) >= bindings_.size()) return;
    const AnimState& s = states[std::size_t(current_)];
    const auto& curves = s.clip.curves();
    auto& list = bindings_[std::size_t(current_)];
    for (std::size_t i = 0; i < curves.size() && i < list.size(); ++i) {
        const Binding& b = list[i];
        GameObject* go = b.object.get();
        if (!b.bound || !go) continue;
        const AnimCurve& c = curves[i];
        Transform& tr = go->transform();
        switch (c.property) {
            case AnimProperty::Position: {
                Vec3 v(c.sample(t));
                // Writing only on a difference spares the setter while a pose is held.
                if (tr.localPosition() != v) tr.setLocalPosition(v);
                break;
            }
            case AnimProperty::Rotation: {
                Vec3 v(c.sample(t));
                if (tr.localEulerAngles() != v) tr.setLocalEulerAngles(v);
                break;
            }
            case AnimProperty::Scale: {
                Vec3 v(c.sample(t));
                if (tr.localScale() != v) tr.setLocalScale(v);
                break;
            }
            case AnimProperty::Color:
                if (Graphic* g = b.graphic.get()) g->color = toColor(c.sample(t));
                break;
            case AnimProperty::Active:
                go->setActive(c.sample(t).x >= 0.5f);
                break;
            case AnimProperty::Text:
                if (Text* txt = b.text.get()) {
                    const std::string& v = c.sampleText(t);
                    if (txt->text != v) txt->text = v;
                } else if (MeshRenderer* m = b.mesh.get()) {
                    const std::string& v = c.sampleText(t);
                    if (m->label != v) m->label = v;
                }
                break;
        }
    }
}

void Animator::warnOnce(const std::string& key, const std::string& text) {
    // The key names the cause while the text may vary: an event without a receiver is keyed by its
    // function alone, so it is reported once per animator even if several states or times call it.
    if (std::find(warned_.begin(), warned_.end(), key) != warned_.end()) return;
    warned_.push_back(key);
    Log::warning(text);
}

}  // namespace eng
