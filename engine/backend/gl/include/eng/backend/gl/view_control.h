#pragma once
// The player's view of the machine: drag to pan, pinch or wheel to zoom, double tap to reset.
// Only pointers that went down on no interface widget move the view; a press on a button never pans.
#include <map>
#include <vector>

#include "eng/input.h"
#include "eng/math.h"

namespace eng {
class Engine;
}

namespace eng::gl {

struct ViewState {
    Vec2 pan{0, 0};  // world units along the camera's right and up
    float zoom = 1;  // multiplies the camera distance; below 1 is closer
    bool operator==(const ViewState&) const = default;
};

class ViewControl {
public:
    static constexpr float kTapSlop = 14;         // pixels a tap may move
    static constexpr double kTapTime = 0.3;       // seconds a tap may last
    static constexpr double kDoubleTapGap = 0.4;  // seconds between the two taps
    static constexpr float kDoubleTapReach = 60;  // pixels between the two taps

    void reset();
    // Limits: how far the view may pan (world units) and zoom.
    void setLimits(float maxPan, float minZoom, float maxZoom);
    // One pointer event; overUi: it lands on an interface widget; worldPerPixel: world units a pixel
    // covers at the target with the current zoom.
    void feed(const PointerEvent& e, bool overUi, double now, float worldPerPixel);
    const ViewState& state() const { return state_; }
    // Pointers currently moving the view.
    std::size_t activePointers() const { return pointers_.size(); }

private:
    struct Pointer {
        Vec2 pos, downPos;
        double downTime;
    };
    void clamp();

    ViewState state_;
    std::map<int, Pointer> pointers_;
    double lastTapTime_ = -1e9;
    Vec2 lastTapPos_{0, 0};
    float maxPan_ = 1e9f, minZoom_ = 0.25f, maxZoom_ = 4;
};

// A frame's pointer events, to the engine first and then to the view: what an overlay takes does not
// move the view either, and a finger it took up is still let go of here, far from where it went down,
// so the view keeps no finger down and counts no tap.
void feedPointers(Engine& engine, const std::vector<PointerEvent>& pointers, ViewControl& view, double now,
                  float worldPerPixel);

}  // namespace eng::gl
