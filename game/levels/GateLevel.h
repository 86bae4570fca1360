#pragma once
// What the pieces of a gate level share: the truth-table row and the start order they rely on.
#include <vector>

namespace rb {

// A truth-table row: [0] A, [1] B, then the output bit or bits in arrival order.
using Row = std::vector<bool>;

// Start order of a gate level's components (eng::Component::executionOrder, lower starts first).
// The panel raises the level's first ResetScene and ResetEvent from its start-up step, so the
// controller, the scoring, the row panels and the free-play display must all have subscribed by then.
namespace startOrder {
inline constexpr int kController = -300;
inline constexpr int kScoring = -200;
inline constexpr int kRowPanel = -100;
inline constexpr int kPanel = 100;
}  // namespace startOrder

}  // namespace rb
