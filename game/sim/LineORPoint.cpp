/*
 * Looks up the wire component of each listed object once, on waking, and afterwards writes the OR
 * of the first two wires into the third each time LineAction is called.
 */
#include "sim/LineORPoint.h"

#include "eng/game_object.h"
#include "eng/log.h"
#include "eng/reflect.h"

namespace rb {

void LineORPoint::awake() {
    for (std::size_t i = 0; i < lines.size(); ++i)
        lines[i] = (i < lineObj.size() && lineObj[i]) ? lineObj[i]->getComponent<ILine>() : nullptr;
    if (!lines[0] || !lines[1] || !lines[2])
        eng::Log::error(displayString() + ": needs three wires (two inputs, then the output)");
}

void LineORPoint::LineAction() {
    if (!lines[0] || !lines[1] || !lines[2]) return;
    lines[2]->SetBool(lines[0]->GetBool() || lines[1]->GetBool());
}

void LineORPoint::reflect(eng::Reflector& r) {
    RB_LIST(r, lineObj);
}

}  // namespace rb
