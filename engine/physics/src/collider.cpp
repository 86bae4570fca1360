/*
 * Passes a collider's enabling, disabling, moves and shape changes on to the PhysicsWorld, whose
 * add() sets world_ and whose remove() clears it.
 */
#include "eng/physics/collider.h"

#include "eng/engine.h"
#include "eng/game_object.h"
#include "eng/physics/physics_world.h"
#include "eng/physics/rigidbody.h"

namespace eng {

Collider::~Collider() {
    // The engine disables a component before destroying it; this only guards other paths.
    if (world_) world_->remove(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
    return gameObject().getComponent<Rigidbody>();
}

Vec3 Collider::worldCenter() const {
    // A zero offset lands on the object's own position, so the full transform is skipped.
    Vec3 c = localCenter();
    if (c == Vec3(0, 0, 0)) return transform().position();
    return transform().transformPoint(c);
}

// Changes made while world_ is null need no replay: add() marks the shape to be read afresh.
void Collider::refreshShape() {
    if (world_) world_->shapeChanged(*this);
}

void Collider::onEnable() {
    Engine::current().subsystem<PhysicsWorld>().add(*this);
}

void Collider::onDisable() {
    if (world_) world_->remove(*this);
}

void Collider::onTransformChanged(MoveKind kind) {
    if (world_) world_->moved(*this, kind);
}

}  // namespace eng
