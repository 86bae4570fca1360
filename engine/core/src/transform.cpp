/*
 * Keeps position, Euler angles and scale relative to the parent and derives world values by
 * walking up the parent chain. The world matrix is cached: a setter marks it dirty, notifies the
 * owner and passes the change down to the descendants, and worldMatrix rebuilds it on the next
 * read. A write to a local field must therefore be followed by changed().
 */
#include "eng/transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "eng/game_object.h"

namespace eng {

Quat eulerToQuat(const Vec3& d) {
    Vec3 r = glm::radians(d);
    Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
    Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
    Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
    // The rightmost factor acts first: a vector turns about Z, then X, then Y.
    return qy * qx * qz;
}

Transform* Transform::parent() const {
    GameObject* p = owner_->parent();
    return p ? &p->transform() : nullptr;
}

const Mat4& Transform::worldMatrix() const {
    if (worldDirty_) {
        Mat4 local = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation()) *
                     glm::scale(Mat4(1.0f), localScale_);
        Transform* p = parent();
        world_ = p ? p->worldMatrix() * local : local;
        worldDirty_ = false;
    }
    return world_;
}

Vec3 Transform::position() const {
    Transform* p = parent();
    if (!p) return localPosition_;
    return Vec3(worldMatrix()[3]);
}

void Transform::setPosition(const Vec3& world) {
    Transform* p = parent();
    localPosition_ = p ? p->inverseTransformPoint(world) : world;
    changed(MoveKind::Place);
}

void Transform::translate(const Vec3& worldDelta) {
    Transform* p = parent();
    if (!p) {
        localPosition_ += worldDelta;
    } else {
        // Adding in world space first keeps the step independent of the parent's turn and scale.
        localPosition_ = p->inverseTransformPoint(position() + worldDelta);
    }
    changed(MoveKind::Sweep);
}

Quat Transform::rotation() const {
    Transform* p = parent();
    return p ? p->rotation() * localRotation() : localRotation();
}

Vec3 Transform::lossyScale() const {
    Transform* p = parent();
    // Multiplied axis by axis without rotation, so it is only approximate under a turned, unevenly
    // scaled parent.
    return p ? p->lossyScale() * localScale_ : localScale_;
}

Vec3 Transform::transformPoint(const Vec3& local) const {
    return Vec3(worldMatrix() * Vec4(local, 1.0f));
}

Vec3 Transform::inverseTransformPoint(const Vec3& world) const {
    // Needs nonzero scales up the chain, as a singular matrix has no inverse.
    return Vec3(glm::inverse(worldMatrix()) * Vec4(world, 1.0f));
}

void Transform::setLocalPosition(const Vec3& p) {
    localPosition_ = p;
    changed(MoveKind::Place);
}

void Transform::setLocalEulerAngles(const Vec3& degrees) {
    localEuler_ = degrees;
    changed(MoveKind::Place);
}

void Transform::setLocalScale(const Vec3& s) {
    localScale_ = s;
    changed(MoveKind::Place);
}

void Transform::parentChanged() {
    markWorldDirty();
    owner_->notifyTransformChanged(MoveKind::Place);
    for (auto& c : owner_->children()) c->transform().parentChanged();
}

void Transform::markWorldDirty() const {
    worldDirty_ = true;
}

void Transform::changed(MoveKind kind) {
    markWorldDirty();
    owner_->notifyTransformChanged(kind);
    // Descendants are told Place even when this move is a Sweep.
    for (auto& c : owner_->children()) c->transform().parentChanged();
}

}  // namespace eng
