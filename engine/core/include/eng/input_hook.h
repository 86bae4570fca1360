#pragma once
// InputHook: a tool drawn over the game (developer overlays) that sees keys and pointer events as
// they are queued, before the game, the interface and the window's view control. An event the hook
// takes never reaches them. One hook per engine; none by default, and then queuing costs nothing extra.
#include "eng/input.h"

namespace eng {

class InputHook {
public:
    virtual ~InputHook() = default;
    // True: the event is the hook's and goes no further.
    virtual bool key(Key, bool /*down*/) { return false; }
    virtual bool pointer(const PointerEvent&) { return false; }
};

}  // namespace eng
