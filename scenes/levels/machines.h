#pragma once
// The machines of the gate levels, as netlists for the layout helper. Rows are chosen so that no two
// tracks cross: the camera looks along -x, so a smaller row stands higher on screen.
#include "layout/layout.h"

namespace rb::scenes::machines {

layout::Netlist lesson();     // A rolls onto a reading head; a ball of its bit is laid again and read
layout::Netlist andGate();    // A, B -> AND
layout::Netlist orGate();     // A, B -> OR
layout::Netlist notGate();    // A -> NOT
layout::Netlist nandGate();   // A, B -> AND -> NOT
layout::Netlist xorGate();    // (A OR B) AND NOT (A AND B)
layout::Netlist halfAdder();  // sum = the XOR above, carry = its A AND B; both inputs leave together
// The full adder, one bit column at a time: X = A XOR B, sum = X XOR carry-in, carry-out =
// (A AND B) OR (X AND carry-in). Each XOR is (p OR q) AND NOT (p AND q); the two AND terms of the carry
// get gates of their own, since a NOT takes its gate's ball whole.
layout::Netlist fullAdder();

}  // namespace rb::scenes::machines
