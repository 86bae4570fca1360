#pragma once
// PhysicsWorld: contact detection between bodies and trigger volumes, once per frame.
//
//   auto& world = eng::Engine::current().subsystem<eng::PhysicsWorld>();
//
// Contract of one detection (the engine's contacts phase):
// - A body is swept along the motions it made since the last detection, in order: a translate is a
//   segment from where the body was to where it went, a setPosition is a jump that only tests where
//   it lands (of several jumps in a row, only the last lands). Volumes are reported in the order the
//   body reaches them, so a fast body never tunnels through a volume thinner than its step.
// - Each body keeps the set of volumes it overlaps. Starting to overlap a volume outside that set is
//   an entry: crossed while sweeping, landed in by a jump, a volume enabled around a resting body, a
//   body made inside a volume. Leaving takes the volume out of the set, so coming back is reported
//   again; a volume crossed completely within one detection is reported once and is not in the set.
// - An entry calls onTriggerEnter(volume) on every component of the body's object, then
//   onTriggerEnter(body collider) on every component of the volume's object. A report under way
//   reaches both objects even if a callback disables one of the colliders.
// - Callbacks may do anything. Before each report the world checks that both colliders are still in
//   it. A body that is placed or moved by a callback is not swept further in this detection (its new
//   motion is handled in the next one). Colliders of objects marked for destruction report nothing.
// - Bodies never report each other.
//
// Volumes sit in a uniform grid (hash of cell -> volumes), so a detection costs in proportion to
// the bodies and the distance they moved, not to the number of volumes. Volumes that move are
// re-binned lazily, before the next query or body that could see them.
#include <cstdint>
#include <memory>
#include <vector>

#include "eng/engine.h"
#include "eng/math.h"
#include "eng/transform.h"

namespace eng {

class Collider;
class Rigidbody;
class GameObject;

class PhysicsWorld : public Subsystem {
public:
    struct Stats {
        std::size_t bodies = 0;      // bodies processed by the last detection
        std::size_t cells = 0;       // grid cells looked up
        std::size_t candidates = 0;  // volumes the broad phase handed to the exact test
        std::size_t exactTests = 0;  // exact shape tests run
        std::size_t reports = 0;     // entries reported
    };

    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The engine's contacts phase: one detection.
    void contacts() override;

    // Volumes the body overlapped at the end of the last detection, in the order it entered them.
    // Empty for a volume or a collider that is not in the world.
    std::vector<Collider*> overlapping(const Collider& body) const;
    // Volumes overlapping a sphere (radius 0: a point) now, in the order they joined the world.
    std::vector<Collider*> overlapSphere(const Vec3& center, float radius);
    std::vector<Collider*> overlapPoint(const Vec3& point) { return overlapSphere(point, 0.0f); }

    // Edge of a grid cell in world units; re-bins every volume. Values that are not positive and
    // finite are ignored.
    void setCellSize(float size);
    float cellSize() const;

    std::size_t volumeCount() const;
    std::size_t bodyCount() const;
    const Stats& lastStats() const;

private:
    friend class Collider;
    friend class Rigidbody;
    struct Impl;

    // leaving: a Rigidbody on the object that no longer counts (it is being destroyed).
    void add(Collider& c, const Rigidbody* leaving = nullptr);
    void remove(Collider& c);
    void moved(Collider& c, MoveKind kind);
    void shapeChanged(Collider& c);
    // Re-files the object's colliders as bodies or volumes (a Rigidbody came or is going).
    void reclassify(GameObject& go, const Rigidbody* leaving);

    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
