// GetSetPoint's two level-editor operations for the adder's column tracks.
#include "eng/game_object.h"
#include "eng/log.h"
#include "sim/GetSetPoint.h"
#include "sim/PlusTrakes.h"

namespace rb {

// Run GetPlusOutPoint4 first: the gathered list replaces the track's whole list, so an empty one
// would wipe it.
void GetSetPoint::SetToPlusOut() {
    auto* t = gameObject().getComponent<TrakePlusOut>();
    if (!t) {
        eng::Log::error(displayString() + ": no TrakePlusOut on this object");
        return;
    }
    t->inPoint4 = plusPointInAll;
}

void GetSetPoint::SetToPlusIn() {
    auto* t = gameObject().getComponent<TrakePlusIn>();
    if (!t) {
        eng::Log::error(displayString() + ": no TrakePlusIn on this object");
        return;
    }
    // Filled by GetPlusInPoint4, which must have run before; it gathers the children named "Out".
    t->outPoint4 = plusPointIn4;
}

}  // namespace rb
