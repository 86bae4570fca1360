// The netlist's description; plan() hands it to the planner of its kind of machine.
#include "layout/layout.h"

#include "layout/planner.h"

namespace rb::layout {

// The returned signal is the new node's index, which stays valid because these calls only append.
// The braces fill Node's fields by position, so a field added before label in Node shifts the
// values here and in the calls below.
Signal Netlist::input(std::string name, float row, std::optional<float> z, std::string label) {
    nodes.push_back({NodeKind::Input, std::move(name), Logic::AND, {}, row, z, std::move(label)});
    return {int(nodes.size()) - 1};
}

// The order of a and b matters: a feeds lane 0 and b lane 1. Both must be signals of this same
// netlist, as only their indices are stored.
Signal Netlist::wired(Logic kind, std::string name, Signal a, Signal b, float row, std::string label) {
    nodes.push_back({NodeKind::Wired, std::move(name), kind, {a.node, b.node}, row, {}, std::move(label)});
    return {int(nodes.size()) - 1};
}

Signal Netlist::notTrack(std::string name, Signal a, float row, std::string label) {
    nodes.push_back({NodeKind::Not, std::move(name), Logic::NOT, {a.node}, row, {}, std::move(label)});
    return {int(nodes.size()) - 1};
}

Signal Netlist::relay(std::string name, Signal a, float row, std::string label) {
    nodes.push_back({NodeKind::Relay, std::move(name), Logic::AND, {a.node}, row, {}, std::move(label)});
    return {int(nodes.size()) - 1};
}

// Returns no signal, so a slot cannot be wired into a later node.
void Netlist::output(std::string name, Signal s, float row, std::string label) {
    nodes.push_back({NodeKind::Output, std::move(name), Logic::AND, {s.node}, row, {}, std::move(label)});
}

Signal Netlist::carryIn(std::string name, float row, std::string label) {
    Node n{NodeKind::Input, std::move(name), Logic::AND, {}, row, {}, std::move(label)};
    n.carry = true;
    nodes.push_back(std::move(n));
    return {int(nodes.size()) - 1};
}

void Netlist::parkSum(std::string name, Signal s, float row, float ahead, std::string label) {
    Node n{NodeKind::Park, std::move(name), Logic::AND, {s.node}, row, {}, std::move(label)};
    n.ahead = ahead;
    nodes.push_back(std::move(n));
}

// Row is left at 0 because the place comes from the carry input's rack, found through rackOf;
// parkSum leaves rackOf at -1 and so gets a rack of its own.
void Netlist::parkCarry(std::string name, Signal s, Signal carryInput, std::string label) {
    Node n{NodeKind::Park, std::move(name), Logic::AND, {s.node}, 0, {}, std::move(label)};
    n.rackOf = carryInput.node;
    nodes.push_back(std::move(n));
}

Plan plan(const Netlist& net) {
    // A netlist that leaves columns at its default of 0 is planned as a gate machine.
    return net.columns > 0 ? planColumnMachine(net) : planGateMachine(net);
}

}  // namespace rb::layout
