#pragma once
// The adder's score readouts, read by the balls themselves through result slots (GetScoreBit).
// GetScore, the sum readout: one slot per result bit (child i reads bit i). It arms the slot of the
// running column, records the bit its ball brings and announces every new bit (ControlFull::
// ScoreAction); slot 4 is armed when the final-carry track has parked the last carry on it.
// GetScoreCO, the carry readout: reports nothing, but lays a small disc of each carry's value under its
// slot, which stays until the pass reset.
#include <vector>

#include "eng/component.h"
#include "eng/object.h"

namespace eng {
class GameObject;
}

namespace rb {

class GetScoreBit;
class TrakeMove;

class GetScore : public eng::Component {
    RB_COMPONENT(GetScore)
public:
    std::vector<eng::Ref<GetScoreBit>> bits;
    std::vector<bool> result;  // this pass's bits so far; element i is bit i
    int lot = 0;
    eng::Ref<TrakeMove> MoveToScore;  // the final-carry track

    // The slots from the children, disarmed.
    void editorSetup() override;
    void start() override;
    void reflect(eng::Reflector& r) override;

    virtual void ResetThePass();
    virtual void LotActionOnce(int k);
    virtual void BitAction0(bool v);
    virtual void BitAction1(bool v);
    virtual void BitAction2(bool v);
    virtual void BitAction3(bool v);
    virtual void BitAction4(bool v);
    void BitAction4Start();

protected:
    bool gone() const;
    void arm(std::size_t slot, bool on);
    void subscribeSlots(std::size_t count);

private:
    void record(std::size_t k, int announcedLot, bool v);
};

class GetScoreCO : public GetScore {
    RB_COMPONENT(GetScoreCO)
public:
    std::vector<eng::Ref<eng::GameObject>> childs;

    static constexpr float kDiscSize = 0.5f;

    void start() override;
    void reflect(eng::Reflector& r) override;

    void ResetThePass() override;
    void LotActionOnce(int k) override;
    void BitAction0(bool v) override { layDisc(0, v); }
    void BitAction1(bool v) override { layDisc(1, v); }
    void BitAction2(bool v) override { layDisc(2, v); }
    void BitAction3(bool v) override { layDisc(3, v); }
    void BitAction4(bool v) override { layDisc(4, v); }

private:
    void layDisc(std::size_t i, bool v);
};

}  // namespace rb
