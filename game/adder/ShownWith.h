#pragma once
// ShownWith: shows a label only while the image it lies on is on, so a run control's look and its words
// come and go together.
#include "eng/component.h"
#include "eng/object.h"

namespace eng {
class Image;
class Text;
}  // namespace eng

namespace rb {

class ShownWith : public eng::Component {
    RB_COMPONENT(ShownWith)
public:
    eng::Ref<eng::Image> image;
    eng::Ref<eng::Text> text;

    void editorSetup() override;  // the parent's image, its own text
    void lateUpdate() override;
};

}  // namespace rb
