#pragma once
// RightMark, WrongMark: markers on a truth-table row's marks, so a script can count the marks on show.
#include "eng/component.h"

namespace rb {

class RightMark : public eng::Component {
    RB_COMPONENT(RightMark)
};

class WrongMark : public eng::Component {
    RB_COMPONENT(WrongMark)
};

}  // namespace rb
