#pragma once
// A track: takes a ball at its entry, moves it to its exit and reports the arrival.
#include "eng/event.h"

namespace eng {
class GameObject;
}

namespace rb {

class ITrake {
public:
    virtual ~ITrake() = default;

    // other is the ball's object that reached the entry volume; the track takes it or a copy of it.
    virtual void OnClickBallIn(eng::GameObject& other) = 0;
    // true opens the start gate (a held ball leaves at once, a later one on arrival; opening an open
    // gate does nothing); false closes it for balls that arrive later, never stopping a moving one.
    virtual void OnClickStart(bool open) = 0;
    // Raised when the ball this track set in motion reaches the last point of its path.
    virtual eng::Event<>& ActionEndTrake() = 0;
};

}  // namespace rb
