#pragma once
// Transform: position, Euler rotation (degrees, kept exactly as set) and scale of a GameObject,
// relative to its parent. World values follow the parent chain.
//
// Two ways to move: setPosition() places the object (a jump), translate() moves it (a motion that
// contact detection sweeps). The distinction is what lets fast balls hit thin volumes while a ball
// that is placed somewhere does not "touch" everything on the way.
#include "eng/math.h"

namespace eng {

class GameObject;

enum class MoveKind { Place, Sweep };

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *owner_; }
    Transform* parent() const;

    // World space.
    Vec3 position() const;
    void setPosition(const Vec3& world);
    void translate(const Vec3& worldDelta);
    Quat rotation() const;
    Vec3 lossyScale() const;
    const Mat4& worldMatrix() const;
    Vec3 transformPoint(const Vec3& local) const;
    Vec3 inverseTransformPoint(const Vec3& world) const;

    // Parent space.
    const Vec3& localPosition() const { return localPosition_; }
    void setLocalPosition(const Vec3& p);
    const Vec3& localEulerAngles() const { return localEuler_; }
    void setLocalEulerAngles(const Vec3& degrees);
    // Root objects have no parent, so these are the world angles for them.
    const Vec3& eulerAngles() const { return localEuler_; }
    void setEulerAngles(const Vec3& degrees) { setLocalEulerAngles(degrees); }
    Quat localRotation() const { return eulerToQuat(localEuler_); }
    const Vec3& localScale() const { return localScale_; }
    void setLocalScale(const Vec3& s);

    // Called by GameObject when the parent changes or a parent moves.
    void parentChanged();

private:
    void changed(MoveKind kind);
    void markWorldDirty() const;

    GameObject* owner_;
    Vec3 localPosition_{0, 0, 0};
    Vec3 localEuler_{0, 0, 0};
    Vec3 localScale_{1, 1, 1};
    mutable Mat4 world_{1.0f};
    mutable bool worldDirty_ = true;
};

}  // namespace eng
