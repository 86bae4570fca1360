#pragma once
// The adder's three track kinds, all TrakeMove on an object tagged "Trake".
// - TrakePlusOut, an input track (A, B, carry-in): one entry and one trigger volume per column; opening
//   column k lets the ball waiting at entry k (or a copy of it) go into the machine at once. Its volumes
//   are closed at its set-up and opened one column at a time; no level reset touches them.
// - TrakePlusIn, a result track (sum, carry-out): parks the k-th ball of the pass at exit k, moved with
//   lot-removal off so that it stays until the pass reset.
// - TrakeMoveToScore, the final-carry track: closed during the pass; at PassEnd it takes the last carry
//   to the fifth result slot.
#include <cstdint>
#include <vector>

#include "eng/object.h"
#include "sim/TrakeMove.h"

namespace eng {
class Collider;
class GameObject;
}  // namespace eng

namespace rb {

class TrakePlusOut : public TrakeMove {
    RB_COMPONENT(TrakePlusOut)
public:
    std::vector<eng::Ref<eng::GameObject>> inPoint4;  // entry of column 0..3
    std::vector<eng::Ref<eng::Collider>> colli4;      // every volume of the object; k surrounds entry k
    std::int32_t lot = 0;                             // the column opened last

    using TrakeMove::OnClickStart;
    // Opens column `lot`: its volume, and its entry as the track's entry.
    void OnClickStart(int lot);
    void OnClickBallIn(eng::GameObject& other) override;
    // Closes every volume; only the track's own set-up calls it.
    void ResetTheLot() override;

    void start() override;
    void reflect(eng::Reflector& r) override;
};

class TrakePlusIn : public TrakeMove {
    RB_COMPONENT(TrakePlusIn)
public:
    std::vector<eng::Ref<eng::GameObject>> outPoint4;  // exit of the 1st, 2nd, ... ball of the pass
    std::int32_t lot = 0;                              // exit of the next ball
    eng::Ref<IBall> ballOld;                           // the ball moved last

    void OnClickBallIn(eng::GameObject& other) override;
    void MoveBall(eng::GameObject& ball) override;
    void ResetTheLot() override;
    void ResetThePass() override;

    void reflect(eng::Reflector& r) override;
};

class TrakeMoveToScore : public TrakeMove {
    RB_COMPONENT(TrakeMoveToScore)
public:
    void start() override;
    void OnClickBallIn(eng::GameObject& other) override;
    // Closes the entry; nothing else.
    void ResetTheLot() override;
    void PassEndAction();
};

}  // namespace rb
