#pragma once
// GetSetPoint: level-editor operations run by the scene builders (never during play). They read a
// track's or wire's points from the object's direct children by name and add the trigger volumes.
//
// Child names: one containing "In" is the entry, else "Out" the exit, else "Turn" a turn point (in
// child order); a later entry or exit overwrites an earlier one.
#include <string_view>
#include <vector>

#include "eng/component.h"
#include "eng/object.h"
#include "sim/TrakePoint.h"

namespace eng {
class GameObject;
}

namespace rb {

class GetSetPoint : public eng::Component {
    RB_COMPONENT(GetSetPoint)
public:
    static constexpr float kRadius = 0.4f;  // every volume these operations add

    TrakePoint trakePoint;
    std::vector<eng::Ref<eng::GameObject>> plusPointInAll;
    std::vector<eng::Ref<eng::GameObject>> plusPointIn4;

    void GetTrakePoint();
    TrakePoint GetChildPoint() const;
    // Copies the gathered points into the TrakeMove on this object.
    void SetToTrake();
    // A sphere trigger volume around the entry point.
    void AddColliderToInPoint();
    // One sphere trigger volume per direct child, around the child (on wire objects).
    void SetLineCollider();
    std::vector<eng::Ref<eng::GameObject>> GetChildAll(std::string_view str) const;
    void GetPlusOutPoint4() { plusPointInAll = GetChildAll("In"); }
    void AddColliderToOut4();
    void GetPlusInPoint4() { plusPointIn4 = GetChildAll("Out"); }
    // The adder's column tracks (defined with them, in adder/GetSetPointPlus.cpp): the gathered entries
    // become the TrakePlusOut's inPoint4, the gathered exits the TrakePlusIn's outPoint4.
    void SetToPlusOut();
    void SetToPlusIn();

    void reflect(eng::Reflector& r) override;

private:
    void addSphereAround(const eng::GameObject& point);
};

}  // namespace rb
