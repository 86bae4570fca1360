#include "eng/backend/gl/view_control.h"

#include <algorithm>
#include <cmath>

#include "eng/engine.h"
#include "eng/ui/ui_system.h"

namespace eng::gl {

void ViewControl::reset() {
    state_ = {};
    pointers_.clear();
    lastTapTime_ = -1e9;
}

void ViewControl::setLimits(float maxPan, float minZoom, float maxZoom) {
    maxPan_ = std::max(0.0f, maxPan);
    minZoom_ = minZoom;
    maxZoom_ = std::max(minZoom, maxZoom);
    clamp();
}

void ViewControl::setMachine(Vec2 centre, Vec2 half, Vec2 viewHalf) {
    hasMachine_ = true;
    machineCentre_ = centre;
    machineHalf_ = glm::max(half, Vec2(0));
    viewHalf_ = glm::max(viewHalf, Vec2(1e-4f));
}

void ViewControl::clamp() {
    state_.zoom = std::clamp(state_.zoom, minZoom_, maxZoom_);
    float len = glm::length(state_.pan);
    if (len > maxPan_) state_.pan *= maxPan_ / len;
}

// Only the player's own pans and zooms are held to the machine: a view at rest is never pushed by
// its bounds, which shift as balls come and go (and while a scene is still being built).
void ViewControl::keepMachine() {
    clamp();
    if (!hasMachine_) return;
    for (int a = 0; a < 2; ++a) {
        // The overlap of the view [pan - v, pan + v] with the machine [c - w, c + w] is at least `need`
        // while the pan stays within `reach` of the machine's centre.
        float v = viewHalf_[a] * state_.zoom, w = machineHalf_[a], c = machineCentre_[a];
        float need = std::min(2 * kKeptShare * w, 2 * v);
        float reach = std::max(0.0f, v + w - need);
        state_.pan[a] = std::clamp(state_.pan[a], c - reach, c + reach);
    }
}

void ViewControl::feed(const PointerEvent& e, bool overUi, double now, float worldPerPixel) {
    using K = PointerEvent::Kind;
    switch (e.kind) {
        case K::Down:
            pointers_.erase(e.id);
            if (!overUi && pointers_.size() < 2) pointers_[e.id] = {e.position, e.position, now};
            break;
        case K::Move: {
            auto it = pointers_.find(e.id);
            if (it == pointers_.end()) break;
            Vec2 old = it->second.pos;
            if (pointers_.size() == 1) {
                Vec2 d = e.position - old;
                state_.pan += Vec2(-d.x, d.y) * worldPerPixel;
            } else {
                // Pinch: the other finger holds still this event; zoom by the change of their distance and
                // pan by the move of their midpoint.
                const Pointer& other = pointers_.begin()->first == e.id ? std::next(pointers_.begin())->second
                                                                        : pointers_.begin()->second;
                float before = glm::length(old - other.pos), after = glm::length(e.position - other.pos);
                if (before > 1 && after > 1) state_.zoom *= before / after;
                Vec2 d = (e.position - old) * 0.5f;
                state_.pan += Vec2(-d.x, d.y) * worldPerPixel;
            }
            it->second.pos = e.position;
            keepMachine();
            break;
        }
        case K::Up: {
            auto it = pointers_.find(e.id);
            if (it == pointers_.end()) break;
            Pointer p = it->second;
            pointers_.erase(it);
            bool tap = glm::length(e.position - p.downPos) <= kTapSlop && now - p.downTime <= kTapTime;
            if (!tap) {
                lastTapTime_ = -1e9;
                break;
            }
            if (now - lastTapTime_ <= kDoubleTapGap &&
                glm::length(e.position - lastTapPos_) <= kDoubleTapReach) {
                state_ = {};
                lastTapTime_ = -1e9;
            } else {
                lastTapTime_ = now;
                lastTapPos_ = e.position;
            }
            break;
        }
        case K::Wheel:
            if (overUi || e.wheel == 0) break;
            state_.zoom *= std::pow(0.88f, e.wheel);
            keepMachine();
            break;
    }
}

void feedPointers(Engine& engine, const std::vector<PointerEvent>& pointers, ViewControl& view, double now,
                  float worldPerPixel) {
    for (const PointerEvent& p : pointers) {
        if (!engine.queuePointer(p)) {
            if (p.kind == PointerEvent::Kind::Up)
                view.feed({p.kind, {-1e6f, -1e6f}, p.id, 0}, false, now, worldPerPixel);
            continue;
        }
        bool overUi = p.kind == PointerEvent::Kind::Down || p.kind == PointerEvent::Kind::Wheel
                          ? UISystem::raycast(p.position) != nullptr
                          : false;
        view.feed(p, overUi, now, worldPerPixel);
    }
}

}  // namespace eng::gl
