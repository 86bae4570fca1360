#pragma once
// The points of one track as the level editor gathers them from a track object's children.
#include <vector>

#include "eng/object.h"

namespace eng {
class GameObject;
}

namespace rb {

struct TrakePoint {
    eng::Ref<eng::GameObject> inPoint;
    eng::Ref<eng::GameObject> outPoint;
    std::vector<eng::Ref<eng::GameObject>> turnPoint;
};

}  // namespace rb
