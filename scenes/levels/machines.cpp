#include "levels/machines.h"

namespace rb::scenes::machines {

using layout::Netlist;

Netlist lesson() {
    Netlist net;
    auto a = net.input("A", 0, {}, "LabelA");
    auto copy = net.relay("Reader", a, 0, "LabelReader");
    net.output("Out", copy, 0, "LabelOut");
    return net;
}

namespace {
Netlist oneGate(Logic kind, const char* label) {
    Netlist net;
    auto a = net.input("A", -3.5f, {}, "LabelA");
    auto b = net.input("B", 3.5f, {}, "LabelB");
    auto g = net.wired(kind, kind == Logic::AND ? "AND" : "OR", a, b, 0, label);
    net.output("Out", g, 0, "LabelOut");
    return net;
}

// A and B into an OR and an AND side by side; B is laid a little later along the way so that the copy
// of A that crosses over to the AND passes behind it.
struct XorParts {
    layout::Signal both, out;
};
XorParts xorInto(Netlist& net) {
    auto a = net.input("A", -6, {}, "LabelA");
    auto b = net.input("B", 0, 3.4f, "LabelB");
    auto any = net.wired(Logic::OR, "OR", a, b, -4.5f, "LabelOR");
    auto both = net.wired(Logic::AND, "AND", b, a, 4.5f, "LabelAND");
    auto notBoth = net.notTrack("NOT", both, 4.5f, "LabelNOT");
    auto out = net.wired(Logic::AND, "AND2", any, notBoth, 0, "LabelAND");
    return {both, out};
}
}  // namespace

Netlist andGate() {
    return oneGate(Logic::AND, "LabelAND");
}

Netlist orGate() {
    return oneGate(Logic::OR, "LabelOR");
}

Netlist notGate() {
    Netlist net;
    auto a = net.input("A", 0, {}, "LabelA");
    auto n = net.notTrack("NOT", a, 0, "LabelNOT");
    net.output("Out", n, 0, "LabelOut");
    return net;
}

Netlist nandGate() {
    Netlist net;
    auto a = net.input("A", -3.5f, {}, "LabelA");
    auto b = net.input("B", 3.5f, {}, "LabelB");
    auto both = net.wired(Logic::AND, "AND", a, b, 0, "LabelAND");
    auto n = net.notTrack("NOT", both, 0, "LabelNOT");
    net.output("Out", n, 0, "LabelOut");
    return net;
}

Netlist xorGate() {
    Netlist net;
    XorParts x = xorInto(net);
    net.output("Out", x.out, 0, "LabelOut");
    return net;
}

Netlist halfAdder() {
    Netlist net;
    net.departure = layout::Departure::Together;
    XorParts x = xorInto(net);
    net.output("Sum", x.out, 0, "LabelSum");
    net.output("Carry", x.both, 9, "LabelCarry");
    return net;
}

Netlist fullAdder() {
    Netlist net;
    net.columns = 4;
    // Rows: the carry rack on top, the carry's gates below it, the two XORs in the middle, B at the
    // bottom; the sum's rack below the sum's gate, ahead of the machine.
    auto a = net.input("A", -15.5f, {}, "LabelA");
    auto b = net.input("B", 1.5f, {}, "LabelB");
    auto c = net.carryIn("C", -21.5f, "LabelCarryIn");
    auto any = net.wired(Logic::OR, "OR1", a, b, -7, "LabelOR");
    auto both = net.wired(Logic::AND, "AND1", a, b, 0, "LabelAND");
    auto bothForCarry = net.wired(Logic::AND, "AND5", a, b, -14, "LabelAND");
    auto notBoth = net.notTrack("NOT1", both, 0, "LabelNOT");
    auto x = net.wired(Logic::AND, "AND2", any, notBoth, -1.5f, "LabelAND");
    auto anyC = net.wired(Logic::OR, "OR2", x, c, -7, "LabelOR");
    auto bothC = net.wired(Logic::AND, "AND3", x, c, 0, "LabelAND");
    auto bothCForCarry = net.wired(Logic::AND, "AND6", x, c, -14, "LabelAND");
    auto notBothC = net.notTrack("NOT2", bothC, 0, "LabelNOT");
    auto sum = net.wired(Logic::AND, "AND4", anyC, notBothC, -1.5f, "LabelAND");
    auto carry = net.wired(Logic::OR, "OR3", bothForCarry, bothCForCarry, -17.5f, "LabelOR");
    net.parkSum("Sum", sum, 5.5f, 6, "LabelSum");
    net.parkCarry("Carry", carry, c);
    return net;
}

}  // namespace rb::scenes::machines
