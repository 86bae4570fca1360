/*
 * Builds a ball's path from the level's point objects and puts a column's flags back to their
 * starting state.
 */
#include "sim/TrakeParts.h"

#include "eng/game_object.h"
#include "eng/physics/collider.h"

namespace rb {

PointPath TrakeParts::PathFor(std::int32_t count, const std::string& who) const {
    PointPath p;
    if (!inPoint || !outPoint) {
        eng::Log::error(who + ": the entry or exit point is not set");
        return p;
    }
    p.push_back(inPoint->transform().position());
    auto turn = [&](std::size_t i) {
        // A turn point that is missing or unset is skipped, so with count 4 and one usable turn
        // the path has three points.
        if (i < turnPoint.size() && turnPoint[i]) p.push_back(turnPoint[i]->transform().position());
    };
    if (count == 4) {
        turn(0);
        turn(1);
    } else if (count == 3) {
        turn(0);
    }
    p.push_back(outPoint->transform().position());
    return p;
}

void TrakeParts::ResetColumn() {
    if (colli) colli->setEnabled(true);
    parentOk = false;
    inBallOk = false;
}

}  // namespace rb
