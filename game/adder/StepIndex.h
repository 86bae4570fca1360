#pragma once
// The step sequencer. Inside one column the machine runs in stages: StepIndexBit is one stage, a group
// of tracks that report together once every one of them has delivered its ball; StepIndex opens the
// stages. In play a stage opens when the stage before it has reported; in pause the machine halts at
// the next stage boundary and each further pause press opens one more stage; in turbo every stage is
// open. Stage 0 (the input tracks) is never opened or closed: its tracks start their balls themselves.
//
// A stage's arrival count returns to 0 at every column and pass reset, so a reset in mid-stage never
// makes that stage report early in the next run. A report that would open a stage beyond the last one
// opens nothing. Closing a stage leaves the tracks that have already started their ball open (turbo,
// then pause or play): every track still delivers exactly one ball per column.
#include <cstdint>
#include <vector>

#include "adder/State.h"
#include "eng/component.h"
#include "eng/event.h"
#include "eng/object.h"

namespace rb {

class TrakeMove;

class StepIndexBit : public eng::Component {
    RB_COMPONENT(StepIndexBit)
public:
    std::int32_t number = 0;                  // this stage's index
    std::vector<eng::Ref<TrakeMove>> trakes;  // its tracks
    std::int32_t childAnoumt = 0;
    std::int32_t index = 0;  // tracks finished since the stage last reported
    eng::Event<int> ActionEndTrake;

    void start() override;
    void reflect(eng::Reflector& r) override;

    void ChildEnd();
    void OnClickStart(bool open);
    void ResetIndex() { index = 0; }
};

class StepIndex : public eng::Component {
    RB_COMPONENT(StepIndex)
public:
    std::vector<eng::Ref<StepIndexBit>> trakes;  // the stages, child i is stage i
    std::int32_t amount = 0;
    std::int32_t number = 0;  // highest stage reported in the running column
    State state = State::play;

    // Before the controller, which hands these subscriptions to the play panel.
    int executionOrder() const override { return adderOrder::kSequencer; }
    void editorSetup() override;
    void start() override;
    void reflect(eng::Reflector& r) override;

    void ChildReport(int n);
    void StepPause();
    void StepPlaying();
    void StepActionAll();
    void DownAction();
    void LotOnce(int lot);
    void ResetTheLot();
    void ResetThePass();

private:
    // Stages a..b, clipped to 1..amount-1, in ascending order.
    void openRange(int a, int b, bool open);
};

}  // namespace rb
