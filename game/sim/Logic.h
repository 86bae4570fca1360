#pragma once
// The kind of a gate. The numbers are stored in level layouts, so they never change.
#include <cstdint>

namespace rb {

enum class Logic : std::int32_t {
    NOT = 0,
    AND = 1,
    NAND = 2,
    OR = 3,
    NOR = 4,
    XOR = 5,
    XNOR = 6,
};

}  // namespace rb
