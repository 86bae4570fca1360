/*
 * Carries one row of bits through a ball track and reports what comes out. Input events recolour
 * the waiting balls, a start event sends them along the tracks, and the bit read at the end
 * completes the row, which ScoreAction then raises. The row in result holds the inputs in places 0
 * and 1 and the outputs from place 2 on. passEnd marks a finished pass, so that the next input or
 * start lays new balls first. The derived classes add a second output, or a lamp and lines that
 * show a passing bit.
 */
#include "levels/ControlSolo.h"

#include <string>

#include "eng/game_object.h"
#include "eng/log.h"
#include "eng/reflect.h"
#include "eng/render.h"
#include "levels/SoloLogicUI.h"
#include "levels/SoloScore.h"
#include "progress/Mission.h"
#include "shell/Manager.h"
#include "shell/MatManager.h"
#include "shell/Setting.h"
#include "sim/Ball.h"
#include "sim/GetMaterial.h"
#include "sim/GetScoreBit.h"
#include "sim/TrakeMove.h"

namespace rb {

// ---- ControlSolo
void ControlSolo::editorSetup() {
    ControlGame::editorSetup();
    trakeMoves.clear();
    for (TrakeMove* t : gameObject().getComponentsInChildren<TrakeMove>(true)) trakeMoves.emplace_back(t);
    points.clear();
    // Only the first two tracks take input balls, so the order in which the tracks are found
    // decides which point is A's and which is B's.
    for (std::size_t i = 0; i < trakeMoves.size() && i < 2; ++i) points.push_back(trakeMoves[i]->inPoint);
    bits = gameObject().getComponentInChildren<GetScoreBit>(true);
    planeMat = bits ? bits->gameObject().getComponent<eng::MeshRenderer>() : nullptr;
}

void ControlSolo::start() {
    ControlGame::start();
    // Sized before the subscriptions, because the handlers write to its places without checking.
    result.assign(3, false);
    SoloLogicUI::InputEvent.subscribe(this, &ControlSolo::OnClickInput);
    SoloLogicUI::ResetEvent.subscribe(this, &ControlSolo::OnClickResetPassBtu);
    SoloLogicUI::StartEvent.subscribe(this, &ControlSolo::OnClickStartUpBtu);
    SoloScore::resultSend.subscribe(this, &ControlSolo::GetResultSend);
    if (bits) bits->BitAction.subscribe(this, &ControlSolo::OnClickResult);
    if (Manager::Mis) Manager::Mis->ClearEvents.subscribe(this, &ControlSolo::OnClearEvents);
    if (MatManager::Set) MatManager::Set->SetSpeed(1);
    passEnd = false;
}

void ControlSolo::OnClearEvents() {
    // These events belong to the classes, not to this object, so they would keep the subscription
    // after the level. One subscribed in start() needs its counterpart here.
    SoloLogicUI::InputEvent.unsubscribe(this, &ControlSolo::OnClickInput);
    SoloLogicUI::ResetEvent.unsubscribe(this, &ControlSolo::OnClickResetPassBtu);
    SoloLogicUI::StartEvent.unsubscribe(this, &ControlSolo::OnClickStartUpBtu);
    SoloScore::resultSend.unsubscribe(this, &ControlSolo::GetResultSend);
    if (Manager::Mis) Manager::Mis->ClearEvents.unsubscribe(this, &ControlSolo::OnClearEvents);
}

void ControlSolo::ClearAllEvent() {
    ControlGame::ClearAllEvent();
    if (!ScoreAction.empty()) ScoreAction.clear();
}

Ball* ControlSolo::layBall(bool value, const eng::Ref<eng::GameObject>& point) {
    // A null return leaves the caller's ball empty; OnClickInput tests for that before it sets a
    // bit.
    if (!MatManager::Mat) {
        eng::Log::error(displayString() + ": no GetMaterial to make the input balls");
        return nullptr;
    }
    if (!point) {
        eng::Log::error(displayString() + ": an input point is missing");
        return nullptr;
    }
    return MatManager::Mat->GetBallObj(value, point->transform().position()).getComponent<Ball>();
}

void ControlSolo::OnClickResetPassBtu() {
    ControlGame::OnClickResetPassBtu();
    eng::Log::info(displayString() + " Reset pass.");
    if (!points.empty()) ballA = layBall(false, points[0]);
    if (points.size() >= 2) ballB = layBall(false, points[1]);
}

void ControlSolo::OnClickInput(bool a, bool b) {
    // The reset has to come before the bits are set, so that they colour the new balls and not
    // those of the finished pass. Clearing the flag lets further toggles recolour the same balls.
    if (passEnd) {
        passEnd = false;
        OnClickResetPassBtu();
    }
    result[0] = a;
    result[1] = b;
    if (ballA) ballA->SetBool(a);
    if (ballB) ballB->SetBool(b);
}

void ControlSolo::startTrack(std::size_t i) {
    // The range check lives here, so a track number the level lacks does nothing.
    if (i < trakeMoves.size()) TrakeMove::OnClickStart(trakeMoves[i], true);
}

void ControlSolo::OnClickStartUpBtu() {
    ControlGame::OnClickStartUpBtu();
    if (passEnd) {
        passEnd = false;
        OnClickResetPassBtu();
    }
    // With four tracks, 3, 2 and 0 start at once, and 1 waits for the end of track 0.
    if (trakeMoves.size() > 3) startTrack(3);
    if (trakeMoves.size() > 2) startTrack(2);
    startTrack(0);
    // Ball B leaves when ball A's first track has ended; a started track ignores the repeats.
    if (trakeMoves.size() > 1 && trakeMoves[0])
        trakeMoves[0]->ActionEndTrake().subscribe(this, "startTrack1", [this] { startTrack(1); });
}

void ControlSolo::OnClickResult(bool bit) {
    result[2] = bit;
    // The pass is marked as ended before the score goes out, so a subscriber that at once sends a
    // new input or start gets fresh balls.
    OnClickPassEnd();
    OnClickScoreAction();
}

void ControlSolo::OnClickPassEnd() {
    ControlGame::OnClickPassEnd();
    passEnd = true;
}

void ControlSolo::OnClickResetTheLot() {
    ControlGame::OnClickResetTheLot();
}

void ControlSolo::OnClickScoreAction() {
    // Inputs 1 and 0 with output 1 go out as {1, 0, 1}.
    ScoreAction.raise(result);
    std::string line = "<color=#FFAA00>Result </color>";
    for (bool v : result) line += v ? " 1" : " 0";
    eng::Log::info(line);
}

void ControlSolo::GetResultSend(const Row& row) {
    // Place 2 of the row is the output, shown as the material of the plane under the reader. A
    // shorter row leaves the plane as it is.
    if (planeMat && MatManager::Mat && row.size() > 2) planeMat->material = MatManager::Mat->GetMat(row[2]);
}

void ControlSolo::reflect(eng::Reflector& r) {
    ControlGame::reflect(r);
    RB_LIST(r, trakeMoves);
    RB_LIST(r, points);
    RB_REF(r, bits);
    RB_REF(r, planeMat);
    RB_REF(r, ballA);
    RB_REF(r, ballB);
    RB_EVENT(r, ScoreAction, true, true);
}

// ---- ControlSoloTwo
void ControlSoloTwo::start() {
    ControlSolo::start();
    // Must follow the base start(), which sizes the row to three; the second output needs place 3.
    result.assign(4, false);
    if (bits2) bits2->BitAction.subscribe(this, &ControlSolo::OnClickResult);
}

void ControlSoloTwo::OnClickResetPassBtu() {
    ControlSolo::OnClickResetPassBtu();
    // Makes the next bit to arrive count as the first output again.
    resIndex = 0;
}

void ControlSoloTwo::OnClickStartUpBtu() {
    ControlSolo::OnClickStartUpBtu();
    // The base also starts track 1 when track 0 ends, but by then it is under way and ignores the
    // repeat.
    startTrack(1);  // both input balls leave together
}

void ControlSoloTwo::OnClickResult(bool bit) {
    // The order of arrival, not the reader a bit came from, decides its place. With inputs 1 and
    // 1, a 0 followed by a 1 gives {1, 1, 0, 1}. The first bit only waits; the second ends the
    // pass and sends the row.
    if (resIndex == 0) {
        result[2] = bit;
        resIndex = 1;
        return;
    }
    result[3] = bit;
    eng::Log::warning("Result. Pass End.");
    OnClickPassEnd();
    OnClickScoreAction();
}

void ControlSoloTwo::GetResultSend(const Row& row) {
    ControlSolo::GetResultSend(row);
    if (planeMat2 && MatManager::Mat && row.size() > 3) planeMat2->material = MatManager::Mat->GetMat(row[3]);
}

void ControlSoloTwo::reflect(eng::Reflector& r) {
    ControlSolo::reflect(r);
    RB_REF(r, bits2);
    RB_REF(r, planeMat2);
}

// ---- LessonOne
void LessonOne::start() {
    ControlSolo::start();
    if (inBit) inBit->BitAction.subscribe(this, &LessonOne::OnClickInBit);
    if (pointLight) pointLight->setEnabled(false);
    // Taken before any bit has changed the materials, so that a reset can put the originals back.
    // A renderer that is not set leaves a null, which the reset never uses.
    line01Old = line01 ? line01->material : nullptr;
    line02Old = line02 ? line02->material : nullptr;
    outLightOld = outLight ? outLight->material : nullptr;
}

void LessonOne::OnClickInBit(bool bit) {
    if (MatManager::Mat) {
        if (line01) line01->material = MatManager::Mat->GetLineMat(bit);
        if (line02) line02->material = MatManager::Mat->GetLineMat(bit);
        if (outLight) outLight->material = MatManager::Mat->GetBallLight(bit);
    }
    // Outside the material check, so the light follows the bit even when there are no materials to
    // give.
    if (pointLight) pointLight->setEnabled(bit);
    // The new ball is not kept in ballA or ballB, so later inputs do not recolour it.
    layBall(bit, outBallPoint);
}

void LessonOne::OnClickResetPassBtu() {
    ControlSolo::OnClickResetPassBtu();
    if (pointLight) pointLight->setEnabled(false);
    if (line01) line01->material = line01Old;
    if (line02) line02->material = line02Old;
    if (outLight) outLight->material = outLightOld;
}

void LessonOne::reflect(eng::Reflector& r) {
    ControlSolo::reflect(r);
    RB_REF(r, inBit);
    RB_REF(r, line01);
    RB_REF(r, line02);
    RB_REF(r, outLight);
    RB_REF(r, pointLight);
    RB_REF(r, outBallPoint);
}

}  // namespace rb
