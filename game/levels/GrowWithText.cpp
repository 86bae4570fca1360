/*
 * Keeps an object's x and y scale equal to the current text scale by comparing them each frame, so
 * a changed setting needs no event.
 */
#include "levels/GrowWithText.h"

#include "eng/game_object.h"
#include "eng/ui/rect_transform.h"
#include "eng/ui/ui_system.h"

namespace rb {

void GrowWithText::start() {
    // Grown with the tile, not once more by themselves.
    for (auto* rt : gameObject().getComponentsInChildren<eng::RectTransform>(true))
        if (&rt->gameObject() != &gameObject()) rt->textGrowLimit = 1;
    lateUpdate();
}

void GrowWithText::lateUpdate() {
    const float s = eng::UISystem::textScale();
    const eng::Vec3 was = transform().localScale();
    // The z scale is kept, and an unchanged scale is not written again.
    if (was.x != s || was.y != s) transform().setLocalScale({s, s, was.z});
}

}  // namespace rb
