#pragma once
// An ad supplier: forbids the advertising SDK to upload device data until consent, then starts it.

namespace rb {

class IAdSupply {
public:
    virtual ~IAdSupply() = default;
    // Forbid the SDK to upload device data.
    virtual void CloseSDK() = 0;
    // Lift that ban, start the SDK and the banner. May throw; the game goes on without advertising.
    virtual void StartAd() = 0;
};

}  // namespace rb
