/*
 * Moves an object along straight legs with a coroutine that steps once a frame. MoveStart chooses
 * an overload by the number of points; the longer overloads run their first leg and start the rest
 * from its report, so all movement ends up in Leg and the caller's report comes only after the
 * last one. The handle e is shared by all legs, so one MoveWork drives one movement at a time.
 */
#include "sim/MoveWork.h"

#include <cmath>

#include "eng/game_object.h"
#include "eng/log.h"
#include "eng/time.h"
#include "sim/RunSpeed.h"

namespace rb {

namespace {

bool finite(const eng::Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

void MoveWork::MoveStart(Report repoit, eng::GameObject& obj, const PointPath& p, float turboSpeed) {
    switch (p.size()) {
        // Nothing is started or stopped here: a leg already running goes on, and repoit is not
        // called.
        case 0:
            eng::Log::error(displayString() + " MoveStart: the path has no point (index out of range)");
            return;
        case 1:
            MoveObjWork(std::move(repoit), obj, p[0], p[0], turboSpeed);
            return;
        case 2:
            MoveObjWork(std::move(repoit), obj, p[0], p[1], turboSpeed);
            return;
        case 3:
            MoveObjWork(std::move(repoit), obj, p[0], p[1], p[2], turboSpeed);
            return;
        case 4:
            MoveObjWork(std::move(repoit), obj, p[0], p[1], p[2], p[3], turboSpeed);
            return;
        default:
            MoveObjWork(std::move(repoit), obj, p.front(), p.back(), turboSpeed);
            return;
    }
}

void MoveWork::MoveObjWork(Report report, eng::GameObject& obj, eng::Vec3 p1, eng::Vec3 p2, float turbine) {
    e.stop();
    e = startRoutine(Leg(std::move(report), eng::Ref<eng::GameObject>(obj), p1, p2, turbine));
}

// The next leg starts inside the previous one's report, so a ball does not pause at turn points.
void MoveWork::MoveObjWork(Report report, eng::GameObject& obj, eng::Vec3 p1, eng::Vec3 p2, eng::Vec3 p3,
                           float turbine) {
    // The object may be gone by the time the first leg reports, so the lambda holds a Ref and
    // tests it instead of keeping the plain reference.
    eng::Ref<eng::GameObject> o(obj);
    MoveObjWork(
        [this, o, report = std::move(report), p2, p3, turbine] {
            if (o) MoveObjWork(report, *o, p2, p3, turbine);
        },
        obj, p1, p2, turbine);
}

void MoveWork::MoveObjWork(Report report, eng::GameObject& obj, eng::Vec3 p1, eng::Vec3 p2, eng::Vec3 p3,
                           eng::Vec3 p4, float turbine) {
    eng::Ref<eng::GameObject> o(obj);
    MoveObjWork(
        [this, o, report = std::move(report), p2, p3, p4, turbine] {
            if (o) MoveObjWork(report, *o, p2, p3, p4, turbine);
        },
        obj, p1, p2, turbine);
}

eng::Routine MoveWork::Leg(Report report, eng::Ref<eng::GameObject> obj, eng::Vec3 p1, eng::Vec3 p2,
                           float turbo) {
    if (!obj) co_return;
    if (!finite(p1) || !finite(p2)) {
        // A damaged point: the object stays where it is and the leg ends on its next step.
        eng::Log::error(displayString() + " MoveObjWork: a path point is not a finite number");
        co_await eng::nextFrame();
        if (obj && report) report();
        co_return;
    }
    obj->transform().setPosition(p1);
    const eng::Vec3 d = p2 - obj->transform().position();
    const float len = glm::length(d);
    // A zero leg has no direction; it ends on its next step instead of never.
    bool exit = !(len > 0.0f);
    // Unit vector of the leg: from (0,0,0) to (3,4,0) the length is 5 and the direction (0.6, 0.8,
    // 0).
    const eng::Vec3 direction = exit ? eng::Vec3(0) : d / len;
    // Travel sense of each axis, fixed for the whole leg. An axis without travel counts as rising,
    // so a remainder of 0 on it does not end the leg early.
    const bool x = p2.x - p1.x >= 0, y = p2.y - p1.y >= 0, z = p2.z - p1.z >= 0;
    auto move = [&] {
        // Read anew at each step, so a speed change acts in mid-leg. A frame of 0.02 s at speed 2
        // and turbo 1 gives 0.02 * 8 * 2 = 0.32 units.
        float step = eng::Time::deltaTime() * 8.0f * float(RunSpeed()) * turbo;
        obj->transform().translate(direction * step);
    };

    move();
    co_await eng::nextFrame();
    for (;;) {
        // Tested after every wait, as the object can vanish between frames; the leg then ends
        // without a report.
        if (!obj) co_return;
        if (exit) {
            obj->transform().setPosition(p2);
            if (report) report();
            co_return;
        }
        const eng::Vec3 pos = obj->transform().position();
        const eng::Vec3 left = p2 - pos;
        // Going from x = 0 to 1 in steps of 0.4, the object is seen at 0.4, 0.8 and 1.2. At 1.2
        // the remainder is -0.2, so exit is set; one more step takes it to 1.6, and the next frame
        // puts it exactly on 1 and reports.
        if ((x && left.x < 0) || (!x && left.x >= 0) || (y && left.y < 0) || (!y && left.y >= 0) ||
            (z && left.z < 0) || (!z && left.z >= 0))
            exit = true;
        move();
        co_await eng::nextFrame();
    }
}

}  // namespace rb
