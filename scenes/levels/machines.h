#pragma once
// The machines of the gate levels, as netlists for the layout helper. Rows are chosen so that no two
// tracks cross: the camera looks along -x, so a smaller row stands higher on screen.
#include "layout/Layout.h"

namespace rb::scenes::machines {

layout::Netlist lesson();     // A rolls onto a reading head; a ball of its bit is laid again and read
layout::Netlist andGate();    // A, B -> AND
layout::Netlist orGate();     // A, B -> OR
layout::Netlist notGate();    // A -> NOT
layout::Netlist nandGate();   // A, B -> AND -> NOT
layout::Netlist xorGate();    // (A OR B) AND NOT (A AND B)
layout::Netlist halfAdder();  // sum = the XOR above, carry = its A AND B; both inputs leave together

}  // namespace rb::scenes::machines
