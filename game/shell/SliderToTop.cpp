/*
 * Looks up the object's RectTransform once at start and docks it; without one it logs a warning
 * and changes nothing.
 */
#include "shell/SliderToTop.h"

#include "eng/game_object.h"
#include "eng/log.h"
#include "eng/ui/rect_transform.h"

namespace rb {

void SliderToTop::start() {
    auto* rect = gameObject().getComponent<eng::RectTransform>();
    if (!rect) {
        eng::Log::warning(displayString() + " has no rectangle to dock.");
        return;
    }
    if (left) {
        rect->dockToLeft();
    } else {
        rect->dockToTop();
    }
}

}  // namespace rb
