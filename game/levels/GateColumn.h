#pragma once
// GateColumn: lays out a gate level's right-hand column for the canvas it is on and the player's text
// size. The truth table stands at the top, as tall as the rows it shows; the guide's panels, or the done
// card, below it. Everything in the column hangs from its top right corner and is drawn as much bigger
// as the text size says. Where the column is then too short for the guide (or the card) below the table,
// the table folds away while they show and comes back when they are gone: the guide at the first Start,
// the card at the next table.
#include <vector>

#include "eng/component.h"
#include "eng/math.h"
#include "eng/object.h"

namespace eng {
class RectTransform;
class Text;
}  // namespace eng

namespace rb {

class GateColumn : public eng::Component {
    RB_COMPONENT(GateColumn)
public:
    // Each hangs from its top right corner (pivot 1, 1) and is anchored to the canvas's right edge.
    eng::Ref<eng::RectTransform> table;                // its rows are its children with a SoloScoreBit
    std::vector<eng::Ref<eng::RectTransform>> guide;   // the guide's panels, top to bottom
    std::vector<float> guideHeights;                   // theirs, at the normal text size
    std::vector<eng::Ref<eng::Text>> guideTexts;       // drawn larger where the canvas is drawn small
    eng::Ref<eng::RectTransform> card;                 // the done card
    std::vector<eng::Ref<eng::RectTransform>> onCard;  // the buttons lying on the card
    eng::Ref<eng::RectTransform> clearOf;              // a top-row button the column keeps below

    float top = 516;         // the column's top edge, from the canvas's middle
    float right = 24;        // its margin from the right edge
    float width = 600;       // the table's and the card's width
    float tableBase = 520;   // the table's height without rows (all of it when rowPitch is 0)
    float rowPitch = 0;      // what each row shown adds
    float guideLeft = 240;   // the guide keeps right of this, from the canvas's middle
    float gap = 16;          // between the table and what is below it
    float buttonGap = 30;    // to the top-row button
    float bottomMargin = 8;  // kept from the canvas's bottom edge
    int guideFont = 40;      // the guide's text on a canvas of the reference width
    int wideGuideFont = 46;  // and on a wide one (a phone lying down), drawn smaller
    float wideFrom = 2100;   // the canvas width, in units, that counts as wide

    void start() override;
    void lateUpdate() override;

    // The table's height at the normal text size, for the rows it shows.
    float tableHeight() const;
    // How far left (canvas units from the middle) the table and the card reach at the current text size,
    // shown or not: what lies left of it is never covered by them. (The guide, gone at the first Start,
    // keeps right of `guideLeft`.)
    float leftEdge() const;
    bool folded() const { return folded_; }

private:
    void layOut();
    float guideWidth(float canvasWidth) const;
    std::vector<eng::Vec2> cardOffsets_;  // the card's buttons from the card's corner, at scale 1
    bool folded_ = false;
};

}  // namespace rb
