#pragma once
// The layout helper's shared ground: the grid's measures and the path geometry the planners and the
// builder work with. Only the layout helper includes this.
#include <string>
#include <vector>

#include "eng/math.h"
#include "layout/layout.h"
#include "sim/GetSetPoint.h"

namespace rb::layout::grid {

using eng::Vec3;

// Stage geometry, along z from the stage's start line zS (where its parts take their balls in).
inline constexpr float kGateOrigin = 1.5f;   // a gate's origin: its lanes start at zS and end at zS + 4
inline constexpr float kSecondWire = 2.5f;   // the second wire a lane's ball touches
inline constexpr float kNotCentre = 2.5f;    // a NOT box's centre: its entry lies at zS
inline constexpr float kReadAt = 1.5f;       // a slot or reading head: where the feeding track ends
inline constexpr float kStageOut = 7.0f;     // where a stage's output balls appear
inline constexpr float kOutputStage = 3.0f;  // the slots' stage is this long
// Channels between stages.
inline constexpr float kFirstChannel = 1.6f;  // from a source to its first channel
inline constexpr float kChannelPitch = 1.4f;  // between two channels
inline constexpr float kLeadIn = 1.6f;        // from the last channel to the next stage's start
inline constexpr float kMinGap = 2.0f;        // between two stages without channels
inline constexpr float kRangeGap = 1.0f;      // two crossings share a channel only this far apart in x
// Contacts.
inline constexpr float kBall = prefabs::kBallRadius;
inline constexpr float kEntry = GetSetPoint::kRadius;
inline constexpr float kSlot = 1.2f;        // the result slots' volume
inline constexpr float kReader = 0.9f;      // the reading head's volume
inline constexpr float kClearance = 0.25f;  // kept beyond a touch
inline constexpr float kLaneClear = 1.5f;
inline constexpr float kSpeed = 8.0f;  // units per second at speed 1 and turbo 1
// A NOT box: the ball rolls in 1.7, the inverse rises 1.2, the output leaves from 0.9 past the centre.
inline constexpr float kNotInRun = 1.7f, kNotRise = 1.2f, kNotOutStart = 0.9f;
inline constexpr float kMinTurbo = 0.1f;
// Column machines.
inline constexpr float kNotBoxEnd = 4.7f;  // from a NOT's entry to the end of its box
inline constexpr float kPartClear = 0.3f;  // kept between two parts' bases
inline constexpr float kGateHalfWidth = 3.3f, kGateBaseBack = 1.8f,
                       kGateBaseFront = 4.2f;                        // around the origin
inline constexpr float kNotHalfWidth = 1.2f, kNotHalfLength = 2.2f;  // around the centre
// A ball runs up to two steps past an exit: at speed 4 and 60 frames a second, per unit of turbo.
inline constexpr float kOverrun = 2.0f * kSpeed * 4.0f / 60.0f;

float pathLength(const std::vector<Vec3>& p);
Vec3 closestOnSegment(Vec3 p, Vec3 a, Vec3 b);
float pointToPath(Vec3 p, const std::vector<Vec3>& path);
// Arc length along the path up to the point of the path nearest to p.
float arcTo(const std::vector<Vec3>& path, Vec3 p);
// Closest distance of two segments (clamped to both).
float segmentToSegment(Vec3 p1, Vec3 q1, Vec3 p2, Vec3 q2);
float pathToSegment(const std::vector<Vec3>& path, Vec3 a, Vec3 b);
// Drops points that repeat the previous one and turn points that lie straight on the way.
std::vector<Vec3> tidy(std::vector<Vec3> p);
// A point as the problems quote it: "(x, z)", to two decimals.
std::string fmt(Vec3 v);
// The x a feeding track ends at for input `lane` of node n.
float targetX(const Node& n, int lane);

}  // namespace rb::layout::grid
