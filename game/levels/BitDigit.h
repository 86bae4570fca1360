#pragma once
// BitDigit: the digit on a tile that shows a bit by its colour ("1" on white, "0" on black).
#include "eng/component.h"
#include "eng/object.h"

namespace eng {
class Image;
class Text;
}  // namespace eng

namespace rb {

// Reads the colour of the tile it lies on every frame, so it follows whatever paints the tile.
class BitDigit : public eng::Component {
    RB_COMPONENT(BitDigit)
public:
    eng::Ref<eng::Image> tile;
    eng::Ref<eng::Text> text;

    void lateUpdate() override;
    void editorSetup() override;  // the parent's image, its own text
};

}  // namespace rb
