/*
 * Sorts an object's direct children into point lists by name, then hands the track points to a
 * TrakeMove or puts sphere triggers around points. The gathering steps come first: SetToTrake,
 * AddColliderToInPoint and AddColliderToOut4 work from the stored points and do not search the
 * children themselves.
 */
#include "sim/GetSetPoint.h"

#include <string>

#include "eng/game_object.h"
#include "eng/log.h"
#include "eng/physics/collider.h"
#include "eng/reflect.h"
#include "sim/TrakeMove.h"

namespace rb {

void GetSetPoint::GetTrakePoint() {
    // Replaces the whole set, so a second run does not pile up turn points, and a point whose
    // child is gone becomes empty.
    trakePoint = GetChildPoint();
    eng::Log::info("Set Point");
}

TrakePoint GetSetPoint::GetChildPoint() const {
    TrakePoint p;
    for (auto& c : gameObject().children()) {
        const std::string& n = c->name();
        // The match is case-sensitive and the first hit wins: "TurnIn" counts as an entry, while
        // "Point" matches nothing here because its "in" is lower case.
        if (n.find("In") != std::string::npos) {
            p.inPoint = c.get();
        } else if (n.find("Out") != std::string::npos) {
            p.outPoint = c.get();
        } else if (n.find("Turn") != std::string::npos) {
            p.turnPoint.emplace_back(c.get());
        }
    }
    return p;
}

void GetSetPoint::SetToTrake() {
    auto* t = gameObject().getComponent<TrakeMove>();
    if (!t) {
        eng::Log::error(displayString() + ": no TrakeMove on this object");
        return;
    }
    t->inPoint = trakePoint.inPoint;
    t->outPoint = trakePoint.outPoint;
    t->turnPoint = trakePoint.turnPoint;
}

// The centre is kept in the object's own space, so the volume sits on the point wherever the object is.
void GetSetPoint::addSphereAround(const eng::GameObject& point) {
    // For an unrotated, unscaled object at (2, 0, 0), a point at (5, 0, 0) gives the centre (3, 0,
    // 0).
    eng::Vec3 local = transform().inverseTransformPoint(point.transform().position());
    gameObject().addComponent<eng::SphereCollider>(local, kRadius).isTrigger = true;
}

void GetSetPoint::AddColliderToInPoint() {
    if (!trakePoint.inPoint) {
        eng::Log::error(displayString() + ": no entry point to put a volume on");
        return;
    }
    addSphereAround(*trakePoint.inPoint);
}

void GetSetPoint::SetLineCollider() {
    for (auto& c : gameObject().children()) addSphereAround(*c);
}

std::vector<eng::Ref<eng::GameObject>> GetSetPoint::GetChildAll(std::string_view str) const {
    std::vector<eng::Ref<eng::GameObject>> out;
    for (auto& c : gameObject().children())
        if (c->name().find(str) != std::string::npos) out.emplace_back(c.get());
    return out;
}

// Works on the "In" children gathered by GetPlusOutPoint4; references that are empty are skipped.
void GetSetPoint::AddColliderToOut4() {
    for (auto& p : plusPointInAll)
        if (p) addSphereAround(*p);
}

void GetSetPoint::reflect(eng::Reflector& r) {
    r.ref("inPoint", trakePoint.inPoint);
    r.ref("outPoint", trakePoint.outPoint);
    r.list("turnPoint", trakePoint.turnPoint);
    RB_LIST(r, plusPointInAll);
    RB_LIST(r, plusPointIn4);
}

}  // namespace rb
