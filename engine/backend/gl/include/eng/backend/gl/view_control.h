#pragma once
// The player's view of the machine: drag to pan, pinch or wheel to zoom, double tap to reset.
// Only pointers that went down on no interface widget move the view; a press on a button never pans.
// Once it knows where the machine lies, no pan or zoom takes it off the screen: at least half of it
// stays in view (or, zoomed closer than that allows, the view stays filled with it).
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
    // The share of the machine's width and of its height kept in view: together at least half of it.
    static constexpr float kKeptShare = 0.7072f;

    void reset();
    // Limits: how far the view may pan (world units) and zoom.
    void setLimits(float maxPan, float minZoom, float maxZoom);
    // Where the machine lies, as the view sees it at zoom 1: its centre and half extents, and the
    // view's own half extents, in world units along the camera's right and up at the target (the view
    // with no pan at its centre).
    void setMachine(Vec2 centre, Vec2 half, Vec2 viewHalf);
    void forgetMachine() { hasMachine_ = false; }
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
    void keepMachine();

    ViewState state_;
    std::map<int, Pointer> pointers_;
    double lastTapTime_ = -1e9;
    Vec2 lastTapPos_{0, 0};
    float maxPan_ = 1e9f, minZoom_ = 0.25f, maxZoom_ = 4;
    bool hasMachine_ = false;
    Vec2 machineCentre_{0, 0}, machineHalf_{0, 0}, viewHalf_{1, 1};
};

// A frame's pointer events, to the engine first and then to the view: what an overlay takes does not
// move the view either, and a finger it took up is still let go of here, far from where it went down,
// so the view keeps no finger down and counts no tap.
void feedPointers(Engine& engine, const std::vector<PointerEvent>& pointers, ViewControl& view, double now,
                  float worldPerPixel);

}  // namespace eng::gl
