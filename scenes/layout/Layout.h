#pragma once
// The netlist-to-layout helper: a small description of a marble machine (inputs, wired AND/OR gates,
// NOT tracks, the lesson's reading head, outputs to result slots) turned into machine prefabs placed on
// a grid, so that every gate level and the adder lay their parts out the same way.
//
// Sections: description · plan (geometry and timing, no objects) · build (the placed prefabs).
//
// The grid. Balls roll along +z, stage by stage: a part stands one stage after its latest input, and
// every output stands in the last stage. `row` is a part's x; the level camera looks along -x, so a
// smaller row stands higher on screen. Between two stages lie the channels: a track leaves its source
// along z, crosses over in x at its own channel and runs along z into its target, so it has at most two
// turn points. A signal used more than once gets copy tracks: each copy's entry lies on the signal's
// main track at the copy's channel, before the main track turns; the target nearest in row is fed by
// the main track, the farthest branches first.
//
// What the balls' own contacts need, and what plan() checks (a broken rule is a line in `problems`):
// - no path comes within touch of another track's entry (copy entries on its own main track excepted),
//   of a result slot or of a reading head; every other path and resting ball keeps 1.5 units from a
//   gate's lanes; no copy lies where its main track already runs in its direction;
// - the tracks the controller starts come first: 0 the track of input A, 1 that of input B; every
//   other track (and every NOT track) moves its ball at once;
// - when B leaves on A's first arrival, A's first track ends in a gate or a slot (it must arrive);
// - outputs reach their slots in slot order, at least kOrderMargin apart at speed 1: a late output's
//   last track is slowed down when the timing says otherwise.
#include <optional>
#include <string>
#include <vector>

#include "eng/math.h"
#include "prefabs/Prefabs.h"
#include "sim/Logic.h"

namespace eng {
class GameObject;
class MeshRenderer;
class PointLight;
}  // namespace eng

namespace rb {
class GetScoreBit;
class TrakeMove;
}  // namespace rb

namespace rb::layout {

// ---------------------------------------------------------------- description
enum class NodeKind { Input, Wired, Not, Relay, Output };

struct Node {
    NodeKind kind = NodeKind::Input;
    std::string name;
    Logic logic = Logic::AND;  // Wired: AND (switches in series) or OR (in parallel)
    std::vector<int> in;       // source nodes; Wired: lane A, then lane B
    float row = 0;
    std::optional<float> z;  // Input: where its ball is laid along z (0 when not given)
    std::string label;       // text-table key of its caption in the scene; empty for none
};

// The output of a node, as a value to wire into later nodes.
struct Signal {
    int node = -1;
};

// How the input balls leave: B when A's first track arrives (ControlSolo), or both at once
// (ControlSoloTwo).
enum class Departure { BAfterA, Together };

struct Netlist {
    std::vector<Node> nodes;
    Departure departure = Departure::BAfterA;

    // At most two inputs: the first is A, the second B.
    Signal input(std::string name, float row, std::optional<float> z = std::nullopt, std::string label = {});
    Signal wired(Logic kind, std::string name, Signal a, Signal b, float row, std::string label = {});
    Signal notTrack(std::string name, Signal a, float row, std::string label = {});
    // The first lesson's reading head: a slot the ball rolls onto, two wires and a lamp that show its
    // bit, and a point further on where a ball of that bit is laid again.
    Signal relay(std::string name, Signal a, float row, std::string label = {});
    // A result slot; slots are numbered in the order of these calls.
    void output(std::string name, Signal s, float row, std::string label = {});
};

// ---------------------------------------------------------------- plan
inline constexpr float kOrderMargin = 1.0f;  // seconds between two outputs' arrivals, at speed 1

struct RoutePlan {
    std::string name;
    int source = -1;  // the node whose ball it carries
    int target = -1;  // the node it feeds
    int lane = 0;     // which input of the target
    bool copy = false;
    int mainRoute = -1;             // copy: the route whose path holds its entry
    std::vector<eng::Vec3> points;  // entry, turn points, exit
    float turbo = 1;
    double start = 0;  // seconds at speed 1 from the first departure: the ball leaves the entry
    double end = 0;    // it reaches the exit
};

struct NodePlan {
    int stage = 0;
    eng::Vec3 origin{0, 0, 0};  // gate origin, NOT box centre, slot or reading-head centre, input point
    eng::Vec3 source{0, 0, 0};  // where its output ball appears: the entry of the tracks it feeds
    eng::Vec3 end{0, 0, 0};     // Not: its entry; Relay, Output: where the feeding track ends
    prefabs::Lane lanes[2];     // Wired
    double ready = 0;           // its output ball appears; Output: the slot reports
    std::vector<int> routes;    // the routes that carry its ball, main first
};

struct Plan {
    std::vector<NodePlan> nodes;
    std::vector<RoutePlan> routes;  // controller order: input A's main, input B's main, the others
    std::vector<int> inputs;        // input nodes, A first
    std::vector<int> outputs;       // output nodes in slot order
    std::vector<std::string> problems;
    eng::Vec3 min{0, 0, 0}, max{0, 0, 0};  // what the parts cover
};

Plan plan(const Netlist& net);

// ---------------------------------------------------------------- build
struct RelayParts {
    GetScoreBit* reader = nullptr;
    eng::MeshRenderer* line01 = nullptr;
    eng::MeshRenderer* line02 = nullptr;
    eng::MeshRenderer* lamp = nullptr;
    eng::PointLight* light = nullptr;
    eng::GameObject* outPoint = nullptr;  // where the ball is laid again
};

struct Machine {
    Plan plan;
    // Controller order: the routes as planned, then the NOT tracks. A controller on `parent` finds
    // them in this order among its children.
    std::vector<TrakeMove*> tracks;
    std::vector<GetScoreBit*> slots;            // the outputs, in slot order
    std::vector<eng::GameObject*> inputPoints;  // A, then B
    std::vector<prefabs::WiredGate> gates;      // in node order
    std::vector<prefabs::NotTrack> nots;
    std::vector<RelayParts> relays;
    bool ok() const { return plan.problems.empty(); }
};

// Plans and places the machine under `parent`; a problem of the plan is logged as an error and the
// machine is built all the same, so the level shows what is wrong.
Machine build(eng::GameObject& parent, const Netlist& net);

}  // namespace rb::layout
