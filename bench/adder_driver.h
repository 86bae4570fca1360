#pragma once
// Drives the real level 9 scene through its buttons' click events, pair after pair: set A and B,
// start (in turbo or in play, at the given speed), run until the fifth result bit is
// read, check the sum, reset and start the next pair. The caller runs the frames (headless or in a
// window) and calls afterFrame() after each.
#include <initializer_list>
#include <vector>

#include "adder/ControlFull.h"
#include "adder/InputButton.h"
#include "adder/RunControls.h"
#include "build_list.h"
#include "eng/engine.h"
#include "eng/ui/widgets.h"
#include "shell/MatManager.h"
#include "shell/Setting.h"
#include "sim/ControlGame.h"

namespace rbbench {

inline void clearAdderEvents() {
    for (eng::EventBase* e : std::initializer_list<eng::EventBase*>{
             &rb::ControlGame::ResetPass, &rb::ControlGame::ResetLot, &rb::ControlGame::ResetLotForBall,
             &rb::ControlGame::PassEnd, &rb::ControlFull::LotActionOnce, &rb::ControlFull::StepActionAll,
             &rb::ControlFull::StepPause, &rb::ControlFull::StepPlaying, &rb::ControlFull::InputActionA,
             &rb::ControlFull::InputActionB, &rb::ControlFull::ScoreAction})
        e->clear();
}

class AdderDriver {
public:
    // Opens the level in `engine` (its build list set) and starts the first pair.
    AdderDriver(eng::Engine& engine, bool turbo, int speed, int firstPair = 7)
        : engine_(engine), turbo_(turbo), speed_(speed), pair_(firstPair) {
        clearAdderEvents();
        engine_.openScene(rb::firstLevelOf(rb::LevelKind::Adder).scene);
        engine_.runFrames(2, 1.0f / 60);
        rb::ControlFull::ScoreAction.subscribe([this](int lot, const std::vector<bool>& bits) {
            if (lot != 4) return;
            int v = 0;
            for (std::size_t i = 0; i < bits.size(); ++i) v |= int(bits[i]) << i;
            if (v != a_ + b_) ++wrong_;
            done_ = true;
        });
        start();
    }
    ~AdderDriver() { clearAdderEvents(); }
    AdderDriver(const AdderDriver&) = delete;
    AdderDriver& operator=(const AdderDriver&) = delete;

    // A finished pass is reset and the next pair started. True when a pass ended in this frame.
    bool afterFrame() {
        ++frames_;
        if (!done_) return false;
        ++passes_;
        rb::ControlFullUI::PlusBtu->resetBtu->onClick.raise();
        start();
        return true;
    }
    // One pass, frame by frame at dt, headless.
    void runPass(float dt) {
        do engine_.frame(dt);
        while (!afterFrame());
    }
    double framesPerPass() const { return passes_ ? double(frames_) / double(passes_) : 0; }
    long long passes() const { return passes_; }
    long long wrongSums() const { return wrong_; }

private:
    void start() {
        done_ = false;
        rb::PlusButtonUI& plus = *rb::ControlFullUI::PlusBtu;
        a_ = pair_ % 16;
        b_ = (pair_ / 16) % 16;
        ++pair_;
        for (auto* panel : {plus.inputButtonA.get(), plus.inputButtonB.get()}) {
            const int v = panel == plus.inputButtonA.get() ? a_ : b_;
            for (int i = 0; i < 4; ++i)
                if (bool((v >> i) & 1)) panel->OnClickIBit(i);
        }
        plus.plusBtu->onClick.raise();
        rb::MatManager::Set->SetSpeed(speed_);
        if (turbo_) rb::ControlFullUI::PlayBtu->OnClickPlay();
    }

    eng::Engine& engine_;
    bool turbo_;
    int speed_;
    bool done_ = false;
    int pair_;
    int a_ = 0, b_ = 0;
    long long frames_ = 0, passes_ = 0, wrong_ = 0;
};

}  // namespace rbbench
