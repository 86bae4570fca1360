#pragma once
// A component started by its owner (a registry or a level controller) rather than by the engine.

namespace rb {

class IStartUp {
public:
    virtual ~IStartUp() = default;
    // Called once per run of the owner's start-up sequence.
    virtual void StartUp() = 0;
};

}  // namespace rb
