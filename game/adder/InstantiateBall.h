#pragma once
// InstantiateBall: lays the adder's input balls. For every column it puts an A and a B ball, each on a
// flat disc that shows its bit, at the column's entry of the A and B input tracks, and one carry-in ball
// of value 0 at column 0 of the carry-in track. While the player edits A and B it recolours the waiting
// balls and their discs. A pass reset lays a fresh all-zero set (every ball removes itself at a pass
// reset, so the old set goes by itself). Started by the controller's early start-up.
#include <vector>

#include "eng/component.h"
#include "eng/object.h"
#include "shell/IStartUp.h"

namespace eng {
class GameObject;
}

namespace rb {

class Ball;

class InstantiateBall : public eng::Component, public IStartUp {
    RB_COMPONENT(InstantiateBall)
public:
    std::vector<eng::Ref<eng::GameObject>> outPoint4A;   // entry of column 0..3 on the A input track
    std::vector<eng::Ref<eng::GameObject>> outPoint4B;   // ... on the B input track
    std::vector<eng::Ref<eng::GameObject>> outPoint4CI;  // ... on the carry-in track (column 0 used here)

    std::vector<eng::Ref<Ball>> ballA, ballB;
    std::vector<eng::Ref<Ball>> ballA_BasePlane, ballB_BasePlane;
    std::vector<bool> a, b;  // the bits last received

    static constexpr float kDiscSize = 0.8f;

    // Copies the entry points from the input tracks of the LotIndex on the same object.
    void editorSetup() override;
    void reflect(eng::Reflector& r) override;

    void StartUp() override;
    void ClearEvent();
    void ResetThePass();
    void InputActionA(const std::vector<bool>& list);
    void InputActionB(const std::vector<bool>& list);

private:
    bool gone() const;
    void recolour(const std::vector<eng::Ref<Ball>>& balls, const std::vector<eng::Ref<Ball>>& discs,
                  const std::vector<bool>& list, const char* name);
};

}  // namespace rb
