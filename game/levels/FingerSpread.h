#pragma once
// FingerSpread: widgets in a crowded row that, grown by the large text size, move apart until each keeps
// a finger's gap from the next on the screen it is drawn on. The gap is fixed in window units (CSS pixels
// in a page), so it takes more canvas units on a small screen (a phone, which has the room between the
// canvas's edges) than on a large one.
#include <vector>

#include "eng/component.h"
#include "eng/math.h"
#include "eng/object.h"

namespace eng {
class RectTransform;
}

namespace rb {

class FingerSpread : public eng::Component {
    RB_COMPONENT(FingerSpread)
public:
    struct Item {
        eng::Ref<eng::RectTransform> widget;
        eng::Vec2 fixed{0, 0};  // its large-text shift at any screen
        eng::Vec2 steps{0, 0};  // and how many spreads it moves further
    };
    std::vector<Item> items;
    float grownGap = 0;    // canvas units between neighbours grown, before spreading
    float fingerGap = 8;   // window units wanted between them
    float maxSpread = 40;  // canvas units at most

    void start() override;
    void lateUpdate() override;

    // The spread, in canvas units, for a canvas drawn at `windowUnitsPerCanvasUnit`.
    float spreadFor(float windowUnitsPerCanvasUnit) const;

private:
    void apply();
};

}  // namespace rb
