#pragma once
// The netlist-to-layout helper: a small description of a marble machine (inputs, wired AND/OR gates,
// NOT tracks, the lesson's reading head, outputs to result slots) turned into machine prefabs placed on
// a grid, so that every gate level and the adder lay their parts out the same way.
//
// Sections: description · plan (geometry and timing, no objects) · build (the placed prefabs). The plan
// is made by the gate-machine or the column-machine planner (planner.h and the files it names).
// Column machines (the full adder) are described at the end of the grid notes.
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
//
// Column machines (`columns` > 0, the full adder): the machine adds one bit column at a time under the
// step sequencer, and every track of a stage must get exactly one ball per column, so no track hands its
// ball straight to another track (that track would never report its arrival in turbo):
// - an input waits as a rack of `columns` balls behind its first point, along -z (place 0 nearest), on
//   one input track with one entry per column; its copies are dropped off its common first leg;
// - the carry input's rack lies beside the carry output's gate, where the carry of column k parks for
//   column k + 1 (one more place holds the last carry); its ball rolls back along the rack's row to a
//   bus in the gap before its parts and drops copies off straight into their lanes;
// - a NOT is fed by its gate's lamp (the ball is made inside its entry) and rolls its output straight
//   into its part's lane: gate, NOT and lane stand in one row;
// - an output is parked by a result track: column k's ball at place k of a rack; the sum's rack lies
//   ahead of its gate, bit 0 rightmost, with one place more (leftmost) where the final-carry track brings
//   the last carry;
// - plan() also gives the step sequencer's stages (the input tracks are stage 0; a track that carries a
//   gate's output stands one stage after the latest track that feeds the gate) and checks that no path
//   runs over another part's base and that every exit leaves room for a ball's overrun at full speed.
#include <optional>
#include <string>
#include <vector>

#include "eng/math.h"
#include "prefabs/prefabs.h"
#include "sim/Logic.h"

namespace eng {
class GameObject;
class MeshRenderer;
class PointLight;
}  // namespace eng

namespace rb {
class GetScoreBit;
class TrakeMove;
class TrakeMoveToScore;
class TrakePlusIn;
class TrakePlusOut;
}  // namespace rb

namespace rb::layout {

// ---- description
enum class NodeKind { Input, Wired, Not, Relay, Output, Park };

struct Node {
    NodeKind kind = NodeKind::Input;
    std::string name;
    Logic logic = Logic::AND;  // Wired: AND (switches in series) or OR (in parallel)
    std::vector<int> in;       // source nodes; Wired: lane A, then lane B
    float row = 0;
    std::optional<float> z;  // Input: where its ball is laid along z (0 when not given)
    std::string label;       // text-table key of its caption in the scene; empty for none
    // Column machines.
    bool carry = false;  // Input: the carry input
    int rackOf = -1;     // Park: the carry input whose rack it parks in; -1 for a rack of its own
    float ahead = 0;     // Park in a rack of its own: where the rack starts, past its gate's output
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

    // ---- column machines
    int columns = 0;         // > 0: a column machine of this many bit columns
    float rackPitch = 2.0f;  // between two places of a rack
    // The carry input: its rack, in `row`, is where parkCarry parks.
    Signal carryIn(std::string name, float row, std::string label = {});
    // The sum: a result track parks column k's ball at place k of a rack in `row` that starts `ahead`
    // units past the gate's output.
    void parkSum(std::string name, Signal s, float row, float ahead, std::string label = {});
    // The carry out: parks column k's carry at place k + 1 of the carry input's rack.
    void parkCarry(std::string name, Signal s, Signal carryInput, std::string label = {});
};

// ---- plan
inline constexpr float kOrderMargin = 1.0f;  // seconds between two outputs' arrivals, at speed 1
inline constexpr float kParkSlot = 1.0f;     // a column machine's result slots
inline constexpr float kMaxTurbo = 2.0f;     // a column machine's fastest track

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
    // Column machines.
    bool column = false;           // an input's main track: one entry per column (its rack)
    std::vector<eng::Vec3> exits;  // a result track: the exit of each column
};

struct NodePlan {
    int stage = 0;
    eng::Vec3 origin{0, 0, 0};  // gate origin, NOT box centre, slot or reading-head centre, input point
    eng::Vec3 source{0, 0, 0};  // where its output ball appears: the entry of the tracks it feeds
    eng::Vec3 end{0, 0, 0};     // Not: its entry; Relay, Output: where the feeding track ends
    prefabs::Lane lanes[2];     // Wired
    double ready = 0;           // its output ball appears; Output: the slot reports
    std::vector<int> routes;    // the routes that carry its ball, main first
    // Column machines: an input's entries, one per column (the carry input's has one more place, for
    // the last carry); a sum's places, one per column and the final carry's.
    std::vector<eng::Vec3> rack;
};

struct Plan {
    std::vector<NodePlan> nodes;
    std::vector<RoutePlan> routes;  // controller order: input A's main, input B's main, the others
    std::vector<int> inputs;        // input nodes, A first
    std::vector<int> outputs;       // output nodes in slot order
    std::vector<std::string> problems;
    eng::Vec3 min{0, 0, 0}, max{0, 0, 0};  // what the parts cover
    // Column machines.
    std::vector<std::vector<int>> stages;  // the step sequencer's stages, as indices into Machine::tracks
    std::vector<eng::Vec3> finalCarry;     // the final-carry track: the carry rack's last place to the sum's
};

Plan plan(const Netlist& net);

// ---- build
struct RelayParts {
    GetScoreBit* reader = nullptr;
    eng::MeshRenderer* line01 = nullptr;
    eng::MeshRenderer* line02 = nullptr;
    eng::MeshRenderer* lamp = nullptr;
    eng::PointLight* light = nullptr;
    eng::GameObject* outPoint = nullptr;  // where the ball is laid again
};

// A column machine's own parts.
struct ColumnParts {
    std::vector<TrakePlusOut*> inputs;       // in input order (A, B, the carry input)
    std::vector<TrakePlusIn*> results;       // in output order
    std::vector<eng::GameObject*> readouts;  // per output: the parent of its slots, slot i at place i
    TrakeMoveToScore* finalCarry = nullptr;
    std::vector<std::vector<TrakeMove*>> stages;  // the step sequencer's stages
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
    ColumnParts columns;  // column machines only
    bool ok() const { return plan.problems.empty(); }
};

// Plans and places the machine under `parent`; a problem of the plan is logged as an error and the
// machine is built all the same, so the level shows what is wrong.
Machine build(eng::GameObject& parent, const Netlist& net);

}  // namespace rb::layout
