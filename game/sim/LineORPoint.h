#pragma once
// LineORPoint: the OR junction of a parallel gate; sets its third wire to the OR of the first two.
#include <array>
#include <vector>

#include "eng/component.h"
#include "eng/object.h"
#include "sim/ILine.h"

namespace eng {
class GameObject;
}

namespace rb {

class LineORPoint : public eng::Component {
    RB_COMPONENT(LineORPoint)
public:
    std::vector<eng::Ref<eng::GameObject>> lineObj;  // two input wires, then the output wire
    std::array<eng::Ref<ILine>, 3> lines;

    void LineAction();

    void awake() override;
    void reflect(eng::Reflector& r) override;
};

}  // namespace rb
