/*
 * Stores a bit and shows it by swapping the material on the renderer that awake looks up.
 */
#include "sim/BallProperty.h"

#include <string>

#include "eng/game_object.h"
#include "eng/log.h"
#include "eng/reflect.h"
#include "eng/render.h"
#include "shell/MatManager.h"
#include "sim/GetMaterial.h"

namespace rb {

void BallProperty::awake() {
    meshRend = gameObject().getComponent<eng::MeshRenderer>();
}

// The value is kept even when the renderer or the material registry is absent. Nothing repaints it
// later, so the colour then waits for the next SetBool call.
void BallProperty::SetBool(bool x) {
    value = x;
    if (meshRend && MatManager::Mat) meshRend->material = MatManager::Mat->GetMat(x);
}

void BallProperty::notImplemented(const char* what) const {
    eng::Log::error(displayString() + " " + what + ": not implemented");
}

void BallProperty::BallMoveStart(const PointPath&, float, bool) {
    notImplemented("BallMoveStart");
}
void BallProperty::BallMoveStart(bool, const PointPath&, float) {
    notImplemented("BallMoveStart");
}
void BallProperty::ResetPass() {
    notImplemented("ResetPass");
}

void BallProperty::reflect(eng::Reflector& r) {
    RB_REF(r, meshRend);
    RB_EVENT(r, InPlace, true, false);
    r.event("ActionEndBall", actionEndBall_, true, false);
}

}  // namespace rb
