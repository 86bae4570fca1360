/*
 * Moves the widgets of a row apart through their large-text shift, worked out anew each frame so
 * that a resized canvas takes effect without an event.
 */
#include "levels/FingerSpread.h"

#include <algorithm>

#include "eng/engine.h"
#include "eng/game_object.h"
#include "eng/ui/canvas.h"
#include "eng/ui/rect_transform.h"

namespace rb {

float FingerSpread::spreadFor(float windowUnitsPerCanvasUnit) const {
    // Without a usable scale the division has no meaning, so the widest spread is taken.
    if (windowUnitsPerCanvasUnit <= 0) return maxSpread;
    // With fingerGap 8 and grownGap 0, a scale of 0.5 gives 8 / 0.5 = 16 canvas units; at 0.1 the
    // 80 is cut to a maxSpread of 40.
    return std::clamp(fingerGap / windowUnitsPerCanvasUnit - grownGap, 0.0f, maxSpread);
}

void FingerSpread::start() {
    apply();
}

void FingerSpread::lateUpdate() {
    apply();
}

void FingerSpread::apply() {
    eng::RectTransform* first = items.empty() ? nullptr : items.front().widget.get();
    eng::Canvas* canvas = first ? first->canvas() : nullptr;
    if (!canvas) return;
    const float perWindowUnit = eng::engine().pixelsPerWindowUnit();
    const float spread = spreadFor(canvas->scaleFactor() / std::max(perWindowUnit, 1e-3f));
    for (const Item& i : items)
        if (i.widget) {
            const eng::Vec2 shift = i.fixed + i.steps * spread;
            if (i.widget->largeTextShift != shift) i.widget->largeTextShift = shift;
        }
}

}  // namespace rb
