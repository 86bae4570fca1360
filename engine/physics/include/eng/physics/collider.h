#pragma once
// Colliders: the shapes that take part in contact detection.
//
// Every collider is a trigger volume: nothing ever collides, shapes only report that they started to
// overlap. A collider on an object that carries a Rigidbody is a *body* (swept along its motion);
// every other collider is a static *volume*. Enabling the component (on an active object) adds it to
// the PhysicsWorld as a fresh collider; disabling it, deactivating its object or destroying it
// removes it.
//
// Shape fields are read when the collider joins the world (so a builder or the code that adds a
// collider may set them in the same frame). A collider whose fields change after that needs
// refreshShape(); moving, turning or scaling its transform needs nothing.
#include <cstdint>

#include "eng/component.h"
#include "eng/math.h"

namespace eng {

class PhysicsWorld;
class Rigidbody;

class Collider : public Component {
    RB_COMPONENT(Collider)

public:
    ~Collider() override;

    // Kept as data for the game's editor set-up; every collider acts as a trigger either way.
    bool isTrigger = false;

    // The Rigidbody on this collider's object, if any.
    Rigidbody* attachedRigidbody() const;
    // True while the collider is in the world as a body (false for volumes and when not in the world).
    bool isBody() const { return world_ && body_; }
    bool inWorld() const { return world_ != nullptr; }
    // Centre of the shape in world space.
    Vec3 worldCenter() const;
    // Re-reads the shape fields of a collider that is already in the world.
    void refreshShape();

protected:
    void onEnable() override;
    void onDisable() override;
    void onTransformChanged(MoveKind kind) override;

    // Offset of the shape from the object, in the object's local space.
    virtual Vec3 localCenter() const = 0;

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    std::uint32_t slot_ = 0;
    std::uint32_t gen_ = 0;
    bool body_ = false;
};

// A sphere; its radius grows with the largest axis of the object's scale.
class SphereCollider : public Collider {
    RB_COMPONENT(SphereCollider)

public:
    SphereCollider() = default;
    SphereCollider(const Vec3& c, float r) : center(c), radius(r) {}

    Vec3 center{0, 0, 0};
    float radius = 0.5f;

protected:
    Vec3 localCenter() const override { return center; }
};

// A box, oriented with the object's rotation and scaled with its scale.
class BoxCollider : public Collider {
    RB_COMPONENT(BoxCollider)

public:
    BoxCollider() = default;
    BoxCollider(const Vec3& c, const Vec3& s) : center(c), size(s) {}

    Vec3 center{0, 0, 0};
    Vec3 size{1, 1, 1};

protected:
    Vec3 localCenter() const override { return center; }
};

}  // namespace eng
