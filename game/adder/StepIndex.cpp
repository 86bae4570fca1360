/*
 * Runs one column as a chain of stages. Each stage counts the finished balls of its tracks and
 * reports its number once the count is full. The sequencer remembers the highest number reported
 * and, depending on the run state, opens the next stage, waits, or has everything open already.
 * Pause, play and turbo commands arrive as ControlFull events, while lot and pass resets bring the
 * counters and the state back.
 */
#include "adder/StepIndex.h"

#include <algorithm>
#include <string>

#include "adder/ControlFull.h"
#include "eng/game_object.h"
#include "eng/log.h"
#include "eng/reflect.h"
#include "sim/ControlGame.h"
#include "sim/TrakeMove.h"

namespace rb {

// ---- StepIndexBit
void StepIndexBit::start() {
    childAnoumt = std::int32_t(trakes.size());
    for (auto& t : trakes) {
        if (t) {
            t->ActionEndTrake().subscribe(this, &StepIndexBit::ChildEnd);
        } else {
            eng::Log::error(displayString() + ": a track of stage " + std::to_string(number) + " is not set");
        }
    }
    ControlGame::ResetLot.subscribe(this, &StepIndexBit::ResetIndex);
    ControlGame::ResetPass.subscribe(this, &StepIndexBit::ResetIndex);
}

void StepIndexBit::ChildEnd() {
    ++index;
    // A stage of three tracks reports on the third arrival. The count is cleared before the event
    // goes out, so handlers find the stage ready to count again.
    if (index == childAnoumt) {
        index = 0;
        ActionEndTrake.raise(number);
    }
}

void StepIndexBit::OnClickStart(bool open) {
    for (auto& t : trakes) {
        // A track whose ball is already under way is done for this column. Closing it would not stop
        // the ball, only make the next opening start it again from the entry, where it would touch the
        // first wire of its lane a second time and report a wrong pair of wires to the gate.
        if (!open && t && t->inBallOk && t->parentOk) continue;
        TrakeMove::OnClickStart(t, open);
    }
}

void StepIndexBit::reflect(eng::Reflector& r) {
    RB_LIST(r, trakes);
    RB_EVENT(r, ActionEndTrake, true, false);
}

// ---- StepIndex
void StepIndex::editorSetup() {
    trakes.clear();
    for (const auto& child : gameObject().children())
        trakes.emplace_back(child->getComponent<StepIndexBit>());
}

void StepIndex::start() {
    amount = std::int32_t(trakes.size());
    for (auto& stage : trakes)
        if (stage) stage->ActionEndTrake.subscribe(this, &StepIndex::ChildReport);
    ControlFull::StepPause.subscribe(this, &StepIndex::StepPause);
    ControlFull::StepPlaying.subscribe(this, &StepIndex::StepPlaying);
    ControlFull::StepActionAll.subscribe(this, &StepIndex::StepActionAll);
    ControlGame::ResetLot.subscribe(this, &StepIndex::ResetTheLot);
    ControlGame::ResetPass.subscribe(this, &StepIndex::ResetThePass);
    ControlFull::LotActionOnce.subscribe(this, &StepIndex::LotOnce);
    state = State::play;
}

// Clipping can leave nothing to do: with 5 stages and number 3, a range from number + 2 to the
// last stage is 5..4 and the loop does not run.
void StepIndex::openRange(int a, int b, bool open) {
    a = std::max(a, 1);
    b = std::min(b, amount - 1);
    for (int i = a; i <= b; ++i)
        if (std::size_t(i) < trakes.size() && trakes[std::size_t(i)])
            trakes[std::size_t(i)]->OnClickStart(open);
}

void StepIndex::ChildReport(int n) {
    eng::Log::info(StateName(state) + " " + std::to_string(number) + "<color=#FFAA00> this, Report </color>" +
                   std::to_string(n));
    // With several stages open, a later one may report first; a lower number arriving afterwards
    // must not pull the progress back or open a stage again. Stage 0 equals the starting number,
    // so it passes and opens stage 1.
    if (n < number) return;
    if (n > number) {
        number = n;
        if (n == amount - 1) return;
    }
    eng::Log::info("<color=#FF6600>Number </color>" + std::to_string(n));
    switch (state) {
        // Only the progress is recorded here; in pause, DownAction later uses it to find the next
        // stage.
        case State::pause:
        case State::turbo:
            return;
        case State::play:
            openRange(n + 1, n + 1, true);
            return;
    }
    eng::Log::error("播放错误");
}

void StepIndex::StepActionAll() {
    eng::Log::info(StateName(state) + "<color=#FFAA00> State, All Number </color>" + std::to_string(number));
    openRange(1, amount - 1, true);
    state = State::turbo;
}

void StepIndex::StepPause() {
    eng::Log::info(StateName(state) + "<color=#FFAA00> State, Pause Number </color>" +
                   std::to_string(number));
    if (state == State::pause) {
        DownAction();
        return;
    }
    state = State::pause;
    // Stage number + 1 may already be running and is left to finish. With 6 stages and number 2,
    // stages 4 and 5 close and stage 3 stays open.
    openRange(number + 2, amount - 1, false);
}

void StepIndex::StepPlaying() {
    eng::Log::info(StateName(state) + "<color=#FFAA00> State, Play Number </color>" + std::to_string(number));
    switch (state) {
        case State::turbo:
            state = State::play;
            // Leaving turbo closes the stages ahead, so that from here on each opens on the report
            // of the one before.
            openRange(number + 2, amount - 1, false);
            return;
        case State::pause:
            state = State::play;
            // A report that came in during the pause opened nothing, so the next stage has to be
            // opened here or the column would stand still.
            DownAction();
            return;
        case State::play:
            break;
    }
    eng::Log::error("不会有连续的Play");
}

// Opens up to one stage past the highest reported: number 0 gives stage 1, number 2 gives stages 1
// to 3.
void StepIndex::DownAction() {
    openRange(1, number + 1, true);
}

// Turbo carries over from one column to the next, so all stages are opened again for the new lot.
void StepIndex::LotOnce(int) {
    if (state == State::turbo) StepActionAll();
}

void StepIndex::ResetTheLot() {
    // Without this, the early reports of the next column would fall below the old number and be
    // ignored.
    number = 0;
}

void StepIndex::ResetThePass() {
    state = State::play;
}

void StepIndex::reflect(eng::Reflector& r) {
    RB_LIST(r, trakes);
}

}  // namespace rb
