#pragma once
// GrowWithText: draws a tile, and what lies on it, as much bigger as the player's text size says, about
// its pivot. A label on a tile cannot grow past the tile by itself; this grows them together.
#include "eng/component.h"

namespace rb {

class GrowWithText : public eng::Component {
    RB_COMPONENT(GrowWithText)
public:
    void start() override;
    void lateUpdate() override;
};

}  // namespace rb
