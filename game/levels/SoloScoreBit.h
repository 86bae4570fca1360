#pragma once
// The row panels of a truth table. SoloScoreBit: one row of a single-output table (A, B, output);
// SoloScoreBitHalf: one row of a half adder table (A, B, sum, carry) with digits and the decimal value.
// A matched row shows its inputs and a right mark, a missed run shows a wrong mark; both marks pop in.
#include <optional>
#include <vector>

#include "eng/component.h"
#include "eng/object.h"
#include "eng/routine.h"
#include "levels/GateLevel.h"

namespace eng {
class Image;
class Text;
}  // namespace eng

namespace rb {

class SoloScoreBit : public eng::Component {
    RB_COMPONENT(SoloScoreBit)
public:
    Row setResult;  // the expected row, set in the level editor
    bool done = false;
    // The images of the direct children that have one, in child order. 1 expected output, 2 right mark,
    // 3 wrong mark, 4 A tile, 5 B tile, 6 and 7 covers over A and B; 0 is left alone.
    std::vector<eng::Ref<eng::Image>> images;

    int executionOrder() const override { return startOrder::kRowPanel; }
    void start() override;
    // Collects the images and gives the row the look of an open row (set setResult first).
    void editorSetup() override;
    void reflect(eng::Reflector& r) override;

    virtual void ActionTrue(const Row& row);
    virtual void ActionFalse(const Row& row);
    virtual void SetReset();

    void ResetTheScene();
    void OnClearEvents();

    // The mark grows to 1.4 times its size at 8 per second, then settles at 1.
    eng::Routine AnimImage(eng::Ref<eng::Image> image);

protected:
    void GetChildImages();
    // Bit v on image im and, when x is given, on text x (digit in the opposite colour).
    void TextAndImageShow(int im, bool v, std::optional<int> x = std::nullopt);
    // Image i, or null with an error line when the panel lacks it.
    eng::Image* image(int i);
    // Text i of the panel; a single-output row has none.
    virtual eng::Text* text(int i);
    void setShown(int im, bool on);
    void popIn(int im);
};

class SoloScoreBitHalf : public SoloScoreBit {
    RB_COMPONENT(SoloScoreBitHalf)
public:
    // Every text of the subtree in hierarchy order: 0 A, 1 B, 2 sum, 3 carry, 4 the decimal value.
    // Images: 1 A, 2 B, 3 sum, 4 carry, 5 wrong mark, 6 right mark.
    std::vector<eng::Ref<eng::Text>> texts;

    // Images, then texts, then the look of an open row.
    void editorSetup() override;
    void reflect(eng::Reflector& r) override;

    void ActionTrue(const Row& row) override;
    void ActionFalse(const Row& row) override;
    void SetReset() override;

protected:
    eng::Text* text(int i) override;
};

}  // namespace rb
