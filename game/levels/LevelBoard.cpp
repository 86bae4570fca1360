/*
 * Keeps a level's table heading and done card in step with the scoring. ResetEvent hides the card
 * and notes which table is now shown; SceneEnd shows the card with wording that depends on whether
 * more tables follow. Both handlers store their state first and then call ReloadTexts(), which
 * builds the labels from that state alone, so it can also be called at any other time.
 */
#include "levels/LevelBoard.h"

#include <string>
#include <vector>

#include "eng/game_object.h"
#include "eng/reflect.h"
#include "eng/ui/widgets.h"
#include "levels/SoloLogicUI.h"
#include "levels/SoloScore.h"
#include "levels/SoloScoreBit.h"
#include "present/TextManager.h"
#include "progress/Mission.h"
#include "shell/Manager.h"
#include "shell/MatManager.h"

namespace rb {

namespace {
std::string tex(const char* key) {
    return MatManager::Tex ? MatManager::Tex->GetTextForDictionary(key) : std::string();
}
}  // namespace

void LevelBoard::start() {
    SoloLogicUI::ResetEvent.subscribe(this, &LevelBoard::OnReset);
    SoloScore::SceneEnd.subscribe(this, &LevelBoard::OnSceneEnd);
    if (Manager::Mis) Manager::Mis->ClearEvents.subscribe(this, &LevelBoard::OnClearEvents);
}

void LevelBoard::OnClearEvents() {
    SoloLogicUI::ResetEvent.unsubscribe(this, &LevelBoard::OnReset);
    SoloScore::SceneEnd.unsubscribe(this, &LevelBoard::OnSceneEnd);
    if (Manager::Mis) Manager::Mis->ClearEvents.unsubscribe(this, &LevelBoard::OnClearEvents);
}

int LevelBoard::tableCount() const {
    if (!score) return 0;
    int n = 0;
    // Only sets with rows count as tables: with setBit0 and setBit1 filled and the other two
    // empty, the count is 2.
    for (const auto* t : {&score->setBit0, &score->setBit1, &score->setBit2, &score->setBit3})
        if (!t->empty()) ++n;
    return n;
}

int LevelBoard::tableNumber() const {
    if (!score) return 0;
    const std::vector<eng::Ref<SoloScoreBit>>* tables[] = {&score->setBit0, &score->setBit1, &score->setBit2,
                                                           &score->setBit3};
    // The current table is found by comparing the working rows with each set: if bitWork equals
    // setBit1, i is 1 and the number is 2. Empty sets are skipped, as an empty bitWork would
    // otherwise match them.
    for (int i = 0; i < 4; ++i)
        if (!tables[i]->empty() && *tables[i] == score->bitWork) return i + 1;
    return 1;
}

void LevelBoard::OnReset() {
    if (doneCard) doneCard->setActive(false);
    // Cleared before ReloadTexts(), which would otherwise rewrite the card's labels too.
    ended_ = false;
    shownTable_ = tableNumber();
    ReloadTexts();
}

void LevelBoard::ReloadTexts() {
    if (ended_) {
        if (doneText) doneText->text = tex(moreTables_ ? "PanelTableDone" : "PanelLevelDone");
        if (nextLabel) nextLabel->text = tex(moreTables_ ? "PanelNextTable" : "PanelNextLevel");
    }
    // Without a score, as in free play, the heading keeps the text it has.
    if (heading && score)
        heading->text =
            tex("TableTitle") + " " + std::to_string(shownTable_) + "/" + std::to_string(tableCount());
}

void LevelBoard::reflect(eng::Reflector& r) {
    RB_REF(r, heading);
    RB_REF(r, doneText);
    RB_REF(r, nextLabel);
}

void LevelBoard::OnSceneEnd(bool moreTables) {
    if (doneCard) doneCard->setActive(true);
    ended_ = true;
    moreTables_ = moreTables;
    ReloadTexts();
}

}  // namespace rb
