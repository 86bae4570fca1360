#pragma once
// Prefab builders for the marble machine, for level builders and fixture scenes.
//
// Sections: ball template and registry · tracks · wired gates · NOT track · result slot · gate boxes.
//
// Conventions. Every point is in world coordinates. Balls roll in the y = 0 plane of their part; parts
// that have a direction (gates, NOT box, gate boxes) run along their +z axis, turned by `yaw` degrees
// about the vertical. A ball is 1 unit across and touches with a radius of kBallRadius.
//
// Feeding a machine (what the balls' own contacts require):
// - A ball hands itself to the first track entry it enters (radius GetSetPoint::kRadius around `in`),
//   so on its way to a gate a ball may cross copy tracks' entries but no other entry.
// - A wired gate is fed by one input track per lane: the track's last leg runs along the lane's line
//   through lane.from and ends at lane.to (feedTrack(lane) is the shortest such track). Along the lane
//   the ball touches exactly its input's two wires; then it reports to the gate, touches nothing more
//   and rests at lane.to. Keep every other ball's path at least 1.5 units from a lane.
// - The gate's output ball is made at desc.ballOut: put it on the next track's `in` (inside its entry
//   volume) or inside a result slot. Tracks that are not started by the controller need moveNow or an
//   otherParent.
// - A ball runs up to two steps past a track's exit before it jumps back onto it: leave 1.5 units free
//   beyond every exit, and put a result slot's centre on the exit of the track that feeds it.
// - A track's set-up at its first frame closes its gate: open gates from the first frame on.
#include <optional>
#include <string>
#include <vector>

#include "eng/game_object.h"
#include "eng/math.h"
#include "eng/scene.h"
#include "sim/Logic.h"

namespace rb {
class BallProperty;
class GetMaterial;
class GetScoreBit;
class LineORPoint;
class LinePower;
class LogicBox;
class LogicII;
class LogicIITrigger;
class LogicOutBall;
class Logic_AND_OR;
class Setting;
class TrakeMove;
class Trake_NOT;
class TriggerBox;
}  // namespace rb

namespace rb::prefabs {

inline constexpr float kBallRadius = 0.3f;

// ---- ball template and registry
// Ball, MoveWork, a sphere renderer, a sphere collider and a body; the Ball's editor set-up makes the
// collider a trigger and the body kinematic.
eng::Prefab ballTemplate();

// For scenes that run without the level registry (fixtures, benchmarks): a "Registry" object with a
// GetMaterial (palette and ball template) and a Setting, published in MatManager::Mat and ::Set.
struct SimRegistry {
    eng::GameObject* object = nullptr;
    GetMaterial* materials = nullptr;
    Setting* setting = nullptr;
};
SimRegistry makeSimRegistry(eng::Scene& scene);

// ---- tracks
struct TrackSpec {
    std::string name = "Trake";
    eng::Vec3 in{0, 0, 0};
    std::vector<eng::Vec3> turns{};  // two at most are used; three or more make a straight track
    eng::Vec3 out{0, 0, 0};
    float turboSpeed = 1;
    bool setCopyBall = false;
    bool lotDestroyBall = true;
    bool moveNow = false;
    TrakeMove* otherParent = nullptr;
};
// A track object tagged "Trake" at `in`, children In/Turn*/Out, its entry volume around `in`, a rail.
TrakeMove& makeTrack(eng::GameObject& parent, const TrackSpec& desc);

// ---- wired gates
struct Lane {
    eng::Vec3 from;  // where the input ball may wait: before its first wire
    eng::Vec3 to;    // where it rests, past its second wire
};

struct WiredGateSpec {
    std::string name = "Gate";
    Logic kind = Logic::AND;  // AND: switches in series; OR: in parallel with a junction
    eng::Vec3 origin{0, 0, 0};
    float yaw = 0;
    eng::Vec3 ballOut{0, 0, 5};  // world point of the output ball
    bool lightOpen = true;
};

struct WiredGate {
    eng::GameObject* root = nullptr;
    Logic_AND_OR* gate = nullptr;
    LogicOutBall* lamp = nullptr;
    LinePower* lampWire = nullptr;
    LineORPoint* junction = nullptr;  // OR only
    std::vector<LinePower*> wires;    // every wire, the lamp's last
    Lane laneA, laneB;
};
// AND: power wire (true) - switch A - middle wire - switch B - lamp wire.
// OR: power wire (true) to both switches; branch wires A and B joined by the junction into the lamp wire.
// Any other kind is built as AND, with an error line.
WiredGate makeWiredGate(eng::GameObject& parent, const WiredGateSpec& desc);

// A straight input track along the lane, its ball waiting at lane.from.
TrackSpec feedTrack(const Lane& lane, std::string name = "Trake");

// ---- NOT track
struct NotTrackSpec {
    std::string name = "TrakeNOT";
    eng::Vec3 origin{0, 0, 0};  // the box centre; the entry lies 2.5 units before it
    float yaw = 0;
    std::optional<eng::Vec3> out{};  // world exit; 3 units past the centre when not given
    float turboSpeed = 1;
    bool lotDestroyBall = true;
    bool moveNow = false;
    TrakeMove* otherParent = nullptr;
};
struct NotTrack {
    Trake_NOT* track = nullptr;
    eng::GameObject* plane = nullptr;
    eng::Vec3 in;  // where a ball is fed (an upstream exit or ballOut)
};
NotTrack makeNotTrack(eng::GameObject& parent, const NotTrackSpec& desc);

// ---- result slot
struct SlotSpec {
    std::string name = "ScoreBit";
    eng::Vec3 at{0, 0, 0};
    float radius = 2.0f;  // holds a ball that runs up to two steps past the exit and back
    bool armed = true;
};
// The slot object carries its volume and a plate renderer (the plate a controller colours).
GetScoreBit& makeResultSlot(eng::GameObject& parent, const SlotSpec& desc);

// ---- gate boxes
struct LogicIISpec {
    std::string name = "LogicII";
    bool isOR = false;
    eng::Vec3 origin{0, 0, 0};
    float yaw = 0;
    std::optional<eng::Vec3> pointOut{};  // 2.5 units past the centre when not given
};
struct LogicIIBox {
    LogicII* box = nullptr;
    LogicIITrigger* inA = nullptr;
    LogicIITrigger* inB = nullptr;
    eng::Vec3 inAAt, inBAt;  // centres of the input volumes
};
LogicIIBox makeLogicII(eng::GameObject& parent, const LogicIISpec& desc);

struct TriggerBoxSpec {
    std::string name = "TriggerBox";
    Logic logicSet = Logic::AND;
    eng::Vec3 origin{0, 0, 0};
    eng::Vec3 size{2, 1, 2};
    std::optional<eng::Vec3> outBallAt{};  // beside the box when not given
    bool outValue = false;
};
struct TriggerBoxParts {
    TriggerBox* box = nullptr;
    BallProperty* outBall = nullptr;
};
TriggerBoxParts makeTriggerBox(eng::GameObject& parent, const TriggerBoxSpec& desc);

// A call-driven box with its output ball as child "OutBall".
LogicBox& makeLogicBox(eng::GameObject& parent, const std::string& name, Logic setLogic, eng::Vec3 origin);

}  // namespace rb::prefabs
