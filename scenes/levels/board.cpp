/*
 * Keeps a level's board in step with play: digits follow the colour of their tiles, the heading
 * tells which table is being worked on, and a card appears when a table or the level is done.
 * LevelBoard reacts to the reset and scene-end events by storing a few flags, and ReloadTexts()
 * derives its texts from them. makeTip() builds the tip buttons separately.
 */
#include "levels/board.h"

#include <string>

#include "eng/game_object.h"
#include "eng/reflect.h"
#include "eng/ui/widgets.h"
#include "levels/SoloLogicUI.h"
#include "levels/SoloScore.h"
#include "levels/GuideText.h"
#include "present/TextManager.h"
#include "shell/Manager.h"
#include "shell/MatManager.h"
#include "progress/Mission.h"
#include "ui_kit.h"

namespace rb::scenes {

namespace {
// Gives an empty text while no text table is registered.
std::string tex(const char* key) {
    return MatManager::Tex ? MatManager::Tex->GetTextForDictionary(key) : std::string();
}
}  // namespace

// ---------------------------------------------------------------- BitDigit
void BitDigit::editorSetup() {
    tile = gameObject().parent() ? gameObject().parent()->getComponent<eng::Image>() : nullptr;
    text = gameObject().getComponent<eng::Text>();
}

void BitDigit::lateUpdate() {
    if (!tile || !text) return;
    const eng::Color c = tile->color;
    // A bright tile reads as 1: white sums to 3 and gets a black digit, black sums to 0 and gets a
    // white one.
    const bool one = c.r + c.g + c.b > 1.5f;
    text->text = one ? "1" : "0";
    text->color = one ? eng::Color::black() : eng::Color::white();
}

// ---------------------------------------------------------------- LevelBoard
void LevelBoard::start() {
    SoloLogicUI::ResetEvent.subscribe(this, &LevelBoard::OnReset);
    SoloScore::SceneEnd.subscribe(this, &LevelBoard::OnSceneEnd);
    if (Manager::Mis) Manager::Mis->ClearEvents.subscribe(this, &LevelBoard::OnClearEvents);
}

// Undoes each subscription made in start(). The reset and scene-end events are static and outlast
// the board, so they would otherwise keep calling it.
void LevelBoard::OnClearEvents() {
    SoloLogicUI::ResetEvent.unsubscribe(this, &LevelBoard::OnReset);
    SoloScore::SceneEnd.unsubscribe(this, &LevelBoard::OnSceneEnd);
    if (Manager::Mis) Manager::Mis->ClearEvents.unsubscribe(this, &LevelBoard::OnClearEvents);
}

int LevelBoard::tableCount() const {
    if (!score) return 0;
    int n = 0;
    for (const auto* t : {&score->setBit0, &score->setBit1, &score->setBit2, &score->setBit3})
        if (!t->empty()) ++n;
    return n;
}

// Finds the working table by comparing contents, so bitWork equal to setBit2 gives 3. Empty tables
// are skipped, the first of two equal ones wins, and no match counts as table 1.
int LevelBoard::tableNumber() const {
    if (!score) return 0;
    const std::vector<eng::Ref<SoloScoreBit>>* tables[] = {&score->setBit0, &score->setBit1, &score->setBit2,
                                                           &score->setBit3};
    for (int i = 0; i < 4; ++i)
        if (!tables[i]->empty() && *tables[i] == score->bitWork) return i + 1;
    return 1;
}

void LevelBoard::OnReset() {
    if (doneCard) doneCard->setActive(false);
    ended_ = false;
    shownTable_ = tableNumber();
    ReloadTexts();
}

void LevelBoard::ReloadTexts() {
    if (ended_) {
        if (doneText) doneText->text = tex(moreTables_ ? "PanelTableDone" : "PanelLevelDone");
        if (nextLabel) nextLabel->text = tex(moreTables_ ? "PanelNextTable" : "PanelNextLevel");
    }
    if (heading && score)
        heading->text =
            tex("TableTitle") + " " + std::to_string(shownTable_) + "/" + std::to_string(tableCount());
}

void LevelBoard::reflect(eng::Reflector& r) {
    RB_REF(r, heading);
    RB_REF(r, doneText);
    RB_REF(r, nextLabel);
}

// The flags must be set before ReloadTexts(), which chooses the card's wording by them.
void LevelBoard::OnSceneEnd(bool moreTables) {
    if (doneCard) doneCard->setActive(true);
    ended_ = true;
    moreTables_ = moreTables;
    ReloadTexts();
}

void makeTip(eng::GameObject& canvas, const TipPlace& place, const std::string& key, int i,
             const std::string& labelKey) {
    // Child 0 the button's label, 1 the backdrop, 2 the tip's text.
    const eng::Vec2 step(place.pitch * float(i), 0);
    auto& b = makeButton(canvas, "Tip" + std::to_string(i), place.at + step, place.size, palette::kButton,
                         {0.5f, 1.0f});
    fromTable(labelOf(b), labelKey);
    // The bubble is placed relative to its button, so the button's shift is taken off again. With
    // pitch 200 and i = 2 the button moves 400 right and the bubble 400 left, which puts every
    // tip's bubble in the same place.
    const eng::Vec2 at = place.bubbleAt - step;
    makeTile(b.gameObject(), "Backdrop", at, place.bubble, palette::kBubble);
    auto& text = makeLabel(b.gameObject(), "TipText", at, place.bubble - eng::Vec2(40, 30), "", 36);
    text.alignment = eng::TextAlign::MiddleLeft;
    auto& tip = b.gameObject().addComponent<TipsBtu>();
    tip.strKey = key;
    tip.editorSetup();
}

}  // namespace rb::scenes
