/*
 * Records a component's own flags and passes its other requests to the current engine, with the
 * component as owner. Flags are written before the engine is told, so its handlers read the new
 * state. Without a game object, setEnabled() only stores the flag, while transform() needs one
 * attached.
 */
#include "eng/component.h"

#include "eng/engine.h"
#include "eng/game_object.h"

namespace eng {

Component::~Component() = default;

Transform& Component::transform() const {
    return go_->transform();
}

std::string Component::displayString() const {
    std::string s = go_ ? go_->name() : std::string("null");
    s += " (";
    s += typeName();
    s += ")";
    return s;
}

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (go_ && Engine::exists()) Engine::current().componentEnabledChanged(*this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && go_ && !isDestroyed() && go_->activeInHierarchy();
}

RoutineHandle Component::startRoutine(Routine r) {
    return Engine::current().startRoutine(*this, std::move(r));
}

void Component::stopAllRoutines() {
    Engine::current().stopRoutinesOf(*this);
}

void Component::invoke(std::string_view key, float delay, std::function<void()> fn) {
    Engine::current().invoke(*this, key, delay, std::move(fn));
}

void Component::cancelInvoke(std::string_view key) {
    Engine::current().cancelInvoke(*this, key);
}

bool Component::isInvoking(std::string_view key) const {
    return Engine::current().isInvoking(*this, key);
}

void Component::destroy() {
    // Repeat calls queue nothing. The component stays in place until processDestroys() runs at the
    // end of a frame.
    if (destroyRequested_) return;
    destroyRequested_ = true;
    Engine::current().requestDestroy(*this);
}

}  // namespace eng
