/*
 * Judges each run of a level against the current truth table, and separately shows the result of a
 * free-play half adder run. A reset copies the expected rows of the bitWork panels into results. A
 * run's row then comes in through ControlSolo::ScoreAction, is compared with results, and marks
 * one panel right or wrong. When the last open row is matched, bitWork moves to the next table and
 * SceneEnd is raised, but results and the visible panels follow only at the next ResetThePass.
 */
#include "levels/SoloScore.h"

#include <string>

#include "eng/announce.h"
#include "eng/engine.h"
#include "eng/game_object.h"
#include "eng/log.h"
#include "eng/reflect.h"
#include "eng/ui/widgets.h"
#include "levels/ControlSolo.h"
#include "levels/SoloLogicUI.h"
#include "levels/SoloScoreBit.h"
#include "present/AudioManager.h"
#include "present/Spoken.h"
#include "progress/Mission.h"
#include "shell/Manager.h"
#include "shell/Tools.h"

namespace rb {

// ---- SoloScore
void SoloScore::editorSetup() {
    // Inactive rows are collected too. All four tables start out with the same full list, so they
    // differ only once the lists are edited.
    std::vector<eng::Ref<SoloScoreBit>> rows;
    for (SoloScoreBit* r : gameObject().getComponentsInChildren<SoloScoreBit>(true)) rows.emplace_back(r);
    setBit0 = setBit1 = setBit2 = setBit3 = rows;
}

void SoloScore::start() {
    // These events are static and outlive the component, so each subscription made here has its
    // counterpart in OnClearEvents; keep the two lists in step.
    ControlSolo::ScoreAction.subscribe(this, &SoloScore::ScoreAction);
    SoloLogicUI::ResetEvent.subscribe(this, &SoloScore::ResetThePass);
    SoloLogicUI::StartEvent.subscribe(this, &SoloScore::StartAction);
    SoloLogicUI::ResetScene.subscribe(this, &SoloScore::ResetTheScene);
    SceneEnd.subscribe(this, &SoloScore::OnClickSound);
    if (Manager::Mis) Manager::Mis->ClearEvents.subscribe(this, &SoloScore::OnClearEvents);
}

void SoloScore::OnClearEvents() {
    ControlSolo::ScoreAction.unsubscribe(this, &SoloScore::ScoreAction);
    SoloLogicUI::ResetEvent.unsubscribe(this, &SoloScore::ResetThePass);
    SoloLogicUI::StartEvent.unsubscribe(this, &SoloScore::StartAction);
    SoloLogicUI::ResetScene.unsubscribe(this, &SoloScore::ResetTheScene);
    SceneEnd.unsubscribe(this, &SoloScore::OnClickSound);
    if (Manager::Mis) Manager::Mis->ClearEvents.unsubscribe(this, &SoloScore::OnClearEvents);
}

// Selects the first table but touches no panel: the rows clear their own done flags on the same
// event, and results stays as it was until ResetThePass.
void SoloScore::ResetTheScene() {
    bitWork = setBit0;
    workIndex = 0;
}

void SoloScore::ResetThePass() {
    eng::Log::info(displayString() + " Reset the pass, " + eng::engine().activeScene().name() + "Scene.");
    PanelSetActive(bitWork);
    results.clear();
    // results runs parallel to bitWork, so a missing panel still adds an empty row to keep the
    // later indices aligned.
    for (const auto& row : bitWork) results.push_back(row ? row->setResult : Row{});
    if (results.empty()) {
        eng::Log::error(displayString() + ": the current truth table has no rows");
        return;
    }
    // Reached only with at least one row, so index 0 exists.
    resultSend.raise(results[0]);
}

void SoloScore::PanelSetActive(const std::vector<eng::Ref<SoloScoreBit>>& t) {
    // Everything is hidden before t is shown, because one panel may sit in several tables; hiding
    // afterwards could switch off a row of t.
    for (const auto* table : {&setBit0, &setBit1, &setBit2, &setBit3})
        for (const auto& row : *table)
            if (row) row->gameObject().setActive(false);
    for (const auto& row : t)
        if (row) row->gameObject().setActive(true);
}

void SoloScore::StartAction() {
    // yes still holds the verdict of the last judged run. After a miss, the open rows go back to
    // their open look, which removes the wrong mark; rows already done keep their right mark.
    if (yes) return;
    for (const auto& row : bitWork)
        if (row && !row->done) row->SetReset();
}

void SoloScore::ScoreAction(Row& row) {
    // Cleared first, so a run that matches nothing leaves it false for the next StartAction.
    yes = false;
    for (std::size_t i = 0; i < bitWork.size() && i < results.size(); ++i) {
        if (!ArrayEqual(results[i], row)) continue;
        if (Manager::Audio) Manager::Audio->LevelSound(0);
        if (bitWork[i]) bitWork[i]->ActionTrue(row);
        yes = true;
        if (eng::announcing()) Say("SayRowRight", {RowInWords(row)});
        // ActionTrue has to come before this, since it sets the done flag read here. The call may
        // replace bitWork with the next table, so the loop must not go on afterwards.
        CheckTheBit();
        eng::Log::info("Yes.");
        return;
    }
    // A miss belongs to no particular row, so the first open one takes the mark: with rows 0 and 1
    // done, row 2 shows it. With no open row left, nothing is marked.
    for (const auto& panel : bitWork) {
        if (!panel || panel->done) continue;
        if (Manager::Audio) Manager::Audio->LevelSound(1);
        panel->ActionFalse(row);
        if (eng::announcing()) Say("SayRowWrong", {RowInWords(row)});
        eng::Log::info("No.");
        return;
    }
}

bool SoloScore::ArrayEqual(const Row& a, const Row& b) {
    // Only the entries of a are compared, so a longer run still fits: expected {1,0,1} equals
    // {1,0,1,0}, while {1,0} is too short and fails.
    if (b.size() < a.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

void SoloScore::CheckTheBit() {
    // One missing or open row is enough to keep the table incomplete.
    for (const auto& row : bitWork)
        if (!row || !row->done) return;
    OnClickSceneEnd();
}

void SoloScore::OnClickSceneEnd() {
    // w is the index of the table just completed and next[w] is the one after it: the first
    // completion has w = 0 and looks at setBit1. The count goes up even when no table follows.
    const int w = workIndex++;
    const std::vector<eng::Ref<SoloScoreBit>>* next[] = {&setBit1, &setBit2, &setBit3};
    if (w >= 0 && w <= 2) {
        if (next[w]->empty()) {
            SceneEnd.raise(false);
        } else {
            // Switched before the event is raised, so listeners that look at bitWork find the new
            // table.
            bitWork = *next[w];
            SceneEnd.raise(true);
        }
    } else if (w == 3) {
        // The fourth table is the last one there can be, so its completion ends the level without
        // a lookup in next.
        eng::Log::info("没第5关");
        SceneEnd.raise(false);
    } else {
        eng::Log::error("不存在场景");
    }
}

void SoloScore::OnClickSound(bool more) {
    if (Manager::Audio) Manager::Audio->LevelSound(0);
    Say(more ? "PanelTableDone" : "PanelLevelDone");
}

void SoloScore::reflect(eng::Reflector& r) {
    RB_LIST(r, setBit0);
    RB_LIST(r, setBit1);
    RB_LIST(r, setBit2);
    RB_LIST(r, setBit3);
    RB_LIST(r, bitWork);
    RB_EVENT(r, SceneEnd, true, true);
    RB_EVENT(r, resultSend, true, true);
}

// ---- SoloScoreHalfFree
void SoloScoreHalfFree::editorSetup() {
    auto all = gameObject().getComponentsInChildren<eng::Image>(true);
    // The first three images found are skipped. With six images in the subtree, entries 3 to 5
    // fill tiles 0 to 2 and tile 3 stays null.
    for (std::size_t i = 0; i < images.size(); ++i) images[i] = i + 3 < all.size() ? all[i + 3] : nullptr;
    texts.clear();
    for (eng::Text* t : gameObject().getComponentsInChildren<eng::Text>(true)) texts.emplace_back(t);
}

void SoloScoreHalfFree::start() {
    ControlSolo::ScoreAction.subscribe(this, &SoloScoreHalfFree::ScoreAction);
    SoloLogicUI::InputEvent.subscribe(this, &SoloScoreHalfFree::OnClickInput);
    // Both kinds of reset lead to the same clearing, since this display has no tables to step
    // through.
    SoloLogicUI::ResetEvent.subscribe(this, &SoloScoreHalfFree::ResetThePass);
    SoloLogicUI::ResetScene.subscribe(this, &SoloScoreHalfFree::ResetThePass);
    if (Manager::Mis) Manager::Mis->ClearEvents.subscribe(this, &SoloScoreHalfFree::OnClearEvents);
}

void SoloScoreHalfFree::OnClearEvents() {
    ControlSolo::ScoreAction.unsubscribe(this, &SoloScoreHalfFree::ScoreAction);
    SoloLogicUI::InputEvent.unsubscribe(this, &SoloScoreHalfFree::OnClickInput);
    SoloLogicUI::ResetEvent.unsubscribe(this, &SoloScoreHalfFree::ResetThePass);
    SoloLogicUI::ResetScene.unsubscribe(this, &SoloScoreHalfFree::ResetThePass);
    if (Manager::Mis) Manager::Mis->ClearEvents.unsubscribe(this, &SoloScoreHalfFree::OnClearEvents);
}

eng::Text* SoloScoreHalfFree::text(int i) {
    // A negative i turns into a huge unsigned value, so this single comparison rejects both ends
    // of the range.
    return std::size_t(i) < texts.size() ? texts[std::size_t(i)].get() : nullptr;
}

void SoloScoreHalfFree::show(int tile, bool v) {
    // The tile index is not checked here; it must be 0 to 3, the size of images.
    Tools::TextAndImageShow(images[std::size_t(tile)].get(), v, text(tile));
}

void SoloScoreHalfFree::ResetThePass() {
    for (int i = 0; i < 4; ++i) {
        // The tile is set to 0 first, then the question mark and the white colour are put over the
        // label.
        show(i, false);
        if (eng::Text* t = text(i)) {
            t->text = "?";
            t->color = eng::Color::white();
        }
    }
    if (eng::Text* t = text(4)) t->text = "=?";
    // The sum and carry tiles stay hidden, like the two buttons below, until ScoreAction has a
    // result to show.
    for (const eng::Ref<eng::Image>* tile : {&images[2], &images[3]})
        if (*tile) (*tile)->gameObject().setActive(false);
    if (nextBtn) nextBtn->gameObject().setActive(false);
    if (resetBtn) resetBtn->gameObject().setActive(false);
}

void SoloScoreHalfFree::OnClickInput(bool a, bool b) {
    // The first input after a run wipes the old result before the new inputs are drawn; later
    // inputs only redraw A and B.
    if (showScore) {
        ResetThePass();
        showScore = false;
    }
    show(0, a);
    show(1, b);
}

void SoloScoreHalfFree::ScoreAction(Row& row) {
    // Four entries are read below without further checks, in the order A, B, sum, carry.
    if (row.size() < 4) {
        eng::Log::error(displayString() + ": a half adder row has four bits, this one " +
                        std::to_string(row.size()));
        return;
    }
    for (const eng::Ref<eng::Image>* tile : {&images[2], &images[3]})
        if (*tile) (*tile)->gameObject().setActive(true);
    for (int i = 0; i < 4; ++i) show(i, row[std::size_t(i)]);
    // Sum goes in before carry: for inputs 1 and 1 the row is {1,1,0,1} and the pair passed is
    // {0,1}.
    if (eng::Text* t = text(4)) t->text = "=" + std::to_string(int(Tools::BoolToByte({row[2], row[3]})));
    if (nextBtn) nextBtn->gameObject().setActive(true);
    if (resetBtn) resetBtn->gameObject().setActive(true);
    showScore = true;
    if (eng::announcing()) eng::announce(RowInWords(row));
}

void SoloScoreHalfFree::reflect(eng::Reflector& r) {
    RB_LIST(r, images);
    RB_LIST(r, texts);
    RB_REF(r, nextBtn);
    RB_REF(r, resetBtn);
}

}  // namespace rb
