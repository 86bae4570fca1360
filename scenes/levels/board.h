#pragma once
// Small helpers of the gate level panels, on top of the game's own panel components.
// - BitDigit: the digit on a tile that shows a bit by its colour ("1" on white, "0" on black).
// - RightMark, WrongMark: markers on a row's marks, so a script can count the marks on show.
// - LevelBoard: the table heading ("真值表 1/2") and the card that offers the next table or level.
#include "eng/component.h"
#include "eng/math.h"
#include "eng/object.h"
#include "levels/GateLevel.h"
#include "present/ILocalized.h"

namespace eng {
class GameObject;
class Image;
class Text;
}  // namespace eng

namespace rb {
class SoloScore;
}

namespace rb::scenes {

// Reads the colour of the tile it lies on every frame, so it follows whatever paints the tile.
class BitDigit : public eng::Component {
    RB_COMPONENT(BitDigit)
public:
    eng::Ref<eng::Image> tile;
    eng::Ref<eng::Text> text;

    void lateUpdate() override;
    void editorSetup() override;  // the parent's image, its own text
};

class RightMark : public eng::Component {
    RB_COMPONENT(RightMark)
};

class WrongMark : public eng::Component {
    RB_COMPONENT(WrongMark)
};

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

// A tip button: the `i`th in a row beside the system button, with its bubble (backdrop and text)
// `bubbleAt` from the first button; `labelKey` names the button's label in the table, `key` the tip.
// `at` is from the middle of the top edge: the row stays at the top on a canvas shorter than 1080
// (a wide screen, or below a banner).
struct TipPlace {
    eng::Vec2 at{-420, -84};
    eng::Vec2 size{220, 120};
    float pitch = 244;
    eng::Vec2 bubble{780, 250};
    eng::Vec2 bubbleAt{420, -220};
};
void makeTip(eng::GameObject& canvas, const TipPlace& place, const std::string& key, int i,
             const std::string& labelKey);

}  // namespace rb::scenes
