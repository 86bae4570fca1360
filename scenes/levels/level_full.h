#pragma once
// Level 9, the full adder in free play: two 4-bit numbers added one bit column at a time by the
// machine's own balls. The panels set A and B, start and reset the pass, switch play, pause (single
// steps) and turbo, and change the ball speed; the output view reveals the sum column by column.
#include "eng/component.h"
#include "eng/object.h"
#include "eng/scene.h"

namespace eng {
class Image;
class Text;
}  // namespace eng

namespace rb::scenes {

// Shows a label only while the image it lies on is on, so a run control's look and its words come and
// go together.
class ShownWith : public eng::Component {
    RB_COMPONENT(ShownWith)
public:
    eng::Ref<eng::Image> image;
    eng::Ref<eng::Text> text;

    void editorSetup() override;  // the parent's image, its own text
    void lateUpdate() override;
};

void buildFullLevel(eng::Scene& scene, int level);

}  // namespace rb::scenes
