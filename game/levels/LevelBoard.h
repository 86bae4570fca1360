#pragma once
// LevelBoard: a gate level's table heading ("真值表 1/2") and the card that offers the next table or
// level once a table is complete.
#include "eng/component.h"
#include "eng/object.h"
#include "levels/GateLevel.h"
#include "present/ILocalized.h"

namespace eng {
class GameObject;
class Text;
}  // namespace eng

namespace rb {

class SoloScore;

class LevelBoard : public eng::Component, public ILocalized {
    RB_COMPONENT(LevelBoard)
public:
    eng::Ref<SoloScore> score;           // empty in free play
    eng::Ref<eng::Text> heading;         // the current table's title
    eng::Ref<eng::GameObject> doneCard;  // shown when a table is complete
    eng::Ref<eng::Text> doneText;        // "this table is done" or "the level is done"
    eng::Ref<eng::Text> nextLabel;       // the next button says where it leads

    // After the scoring has subscribed and before the panel raises the first reset.
    int executionOrder() const override { return startOrder::kRowPanel + 50; }
    void start() override;

    void ReloadTexts() override;
    void reflect(eng::Reflector& r) override;

    void OnReset();
    void OnSceneEnd(bool moreTables);
    void OnClearEvents();

private:
    int tableNumber() const;  // 1-based, of the current table
    int tableCount() const;
    bool ended_ = false;  // the done card shows; moreTables_ says which one
    int shownTable_ = 1;  // the table the rows show: scoring moves on before the next one is shown
    bool moreTables_ = false;
};

}  // namespace rb
