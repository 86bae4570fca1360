#pragma once
// A wire carrying one bit; balls switch it when they touch it.
#include <cstdint>

namespace rb {

class ILine {
public:
    virtual ~ILine() = default;

    virtual bool GetBool() const = 0;
    // Sets the value and shows the wire lit in that value's colour at once.
    virtual void SetBool(bool x) = 0;
    // 0: the wire belongs to input A of its gate, 1: input B, 2 or more: no input (junction, output).
    virtual std::int32_t GetABPoint() const = 0;
};

}  // namespace rb
