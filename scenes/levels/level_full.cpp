// Sections: screen plan · helpers · the machine (controller, column tracks, step sequencer, readouts)
// · input panel · output view · run controls · tips · the level.
#include "levels/level_full.h"

#include <string>

#include "adder/ControlFull.h"
#include "adder/GetScore.h"
#include "adder/InputButton.h"
#include "adder/InstantiateBall.h"
#include "adder/LotIndex.h"
#include "adder/RunControls.h"
#include "adder/ShownWith.h"
#include "adder/StepIndex.h"
#include "eng/game_object.h"
#include "eng/render.h"
#include "eng/scene.h"
#include "eng/ui/ui.h"
#include "layout/layout.h"
#include "level_scene.h"
#include "levels/FingerSpread.h"
#include "levels/GrowWithText.h"
#include "levels/board.h"
#include "levels/framing.h"
#include "levels/machines.h"
#include "menus/SceneSytem.h"
#include "prefabs/palette.h"
#include "sim/PlusTrakes.h"
#include "ui_kit.h"

namespace rb::scenes {

using eng::Color;
using eng::GameObject;
using eng::Vec2;

namespace {

// ---- screen plan
// Canvas units, centre origin, y up. Top bar: system button, tips, run controls. Bottom band: A and B
// (bit 3 on the left, as numbers are written), start and reset, the result. The machine in between.
// The top row, from the middle of the top edge, so it stays at the top on a canvas shorter than 1080.
// The top bar, beside the system button and the tips, and the bottom band: every button a finger's
// size with a finger's gap to the next, and apart by what they grow at the large text size (a row on the
// bottom edge grows up from it).
constexpr float kTopY = kTopRowY;
constexpr float kSystemButtonWidth = 200;
constexpr Vec2 kTopEdge{0.5f, 1.0f};
constexpr Vec2 kPlayAt{140, kTopY}, kPauseAt{370, kTopY}, kRunSize{180, kMinTarget};
constexpr Vec2 kSpeedCaptionAt{520, kTopY}, kSubAt{640, kTopY}, kDigitAt{762, kTopY}, kAddAt{880, kTopY};
constexpr Vec2 kSpeedButton{kMinTarget, kMinTarget};
constexpr float kRowA = -255, kRowB = -465;
constexpr float kBit0X = -180, kBitPitch = 190;
constexpr Vec2 kBitTile{kMinTarget, kMinTarget};
constexpr float kCaptionX = -895, kEqualsX = -65, kValueX = 30;
constexpr float kWeightsY = -135;
// Start and Reset stand in a column beside the rows, level with them.
constexpr Vec2 kStartAt{240, kRowA}, kStartSize{240, kMinTarget};
constexpr Vec2 kResetAt{240, kRowB}, kResetSize{240, kMinTarget};
constexpr float kOutCellsY = -458, kOutWeightsY = -380, kOutBit0X = 895, kOutPitch = 116;
// Cells small enough to grow by the large text size without touching.
constexpr Vec2 kOutCell{90, 90};
constexpr Vec2 kOutCaptionAt{560, -300}, kOutValueAt{790, -300};
// Grown by the large text size, the bottom band spreads to a finger's gap (FingerSpread): the bits apart
// (bit 0 moves furthest, "=", the value and Start and Reset with it), A's row up from B's, the weights
// above it; the result's caption keeps clear of Start.
namespace large {
constexpr float kGrownGap = kBitPitch - kMinTarget * 1.25f;
constexpr float kRowAUp = 26, kWeightsUp = 36;
constexpr Vec2 kOutCaptionShift{20, 0};
constexpr Vec2 bitSteps(int i) {
    return {float(3 - i), 0};
}
constexpr Vec2 kAfterBits = bitSteps(0);
}  // namespace large
// The machine between the top bar and the bottom band.
constexpr MachineView kAdderView{.centre = {0, 108}, .size = {1880, 500}, .room = 1.03f};

namespace colour {
constexpr Color kPlay{0.36f, 0.62f, 0.90f, 1};
constexpr Color kTurbo{0.95f, 0.55f, 0.25f, 1};
constexpr Color kPause{0.98f, 0.78f, 0.25f, 1};
constexpr Color kStep{0.72f, 0.56f, 0.92f, 1};
constexpr Color kWeight{0.96f, 0.97f, 1.0f, 1};
}  // namespace colour

// ---- helpers

void shownWith(eng::Text& text) {
    text.gameObject().addComponent<ShownWith>().editorSetup();
}

// ---- the machine
struct Built {
    layout::Machine machine;
    ControlFull* control = nullptr;
};

Built makeMachine(eng::Scene& scene) {
    Built b;
    auto& root = scene.createObject("Machine");
    b.control = &root.addComponent<ControlFull>();
    auto& lots = root.addComponent<LotIndex>();
    auto& inst = root.addComponent<InstantiateBall>();
    b.machine = layout::build(root, machines::fullAdder());
    const layout::ColumnParts& cp = b.machine.columns;
    // Inputs A, B, the carry; results in output order: the sum, then the carry.
    for (TrakePlusOut* t : cp.inputs) lots.trakeOut.emplace_back(t);
    if (cp.results.size() == 2) lots.trakeIn = {cp.results[1], cp.results[0]};
    inst.editorSetup();

    auto& steps = scene.createObject("StepIndex");
    auto& seq = steps.addComponent<StepIndex>();
    for (std::size_t k = 0; k < cp.stages.size(); ++k) {
        auto& stage = steps.createChild("Stage" + std::to_string(k)).addComponent<StepIndexBit>();
        stage.number = std::int32_t(k);
        for (TrakeMove* t : cp.stages[k]) stage.trakes.emplace_back(t);
    }
    seq.editorSetup();

    if (cp.readouts.size() == 2) {
        auto& sum = cp.readouts[0]->addComponent<GetScore>();
        sum.MoveToScore = cp.finalCarry;
        sum.editorSetup();
        cp.readouts[1]->addComponent<GetScoreCO>().editorSetup();
    }
    return b;
}

}  // namespace

namespace {

// ---- input panel
// A row: caption, the panel (its children are the bits, bit 0 first, drawn right to left), "=" and the
// value. Returns the panel.
InputButton& inputRow(GameObject& parent, const std::string& name, float y, const char* captionKey,
                      float largeUp, FingerSpread& spread) {
    auto spreads = [&](auto& widget, Vec2 steps) {
        spread.items.push_back(
            {widget.gameObject().template getComponent<eng::RectTransform>(), {0, largeUp}, steps});
    };
    auto& row = makeFill(parent, name);
    spreads(tableLabel(row, "Caption", {kCaptionX, y}, {110, 110}, captionKey, 72), {0, 0});
    auto& bits = makeFill(row, "Bits");
    auto& panel = bits.addComponent<InputButton>();
    for (int i = 0; i < 4; ++i) {
        auto& b = makeButton(bits, "Bit" + std::to_string(i), {kBit0X - kBitPitch * float(i), y}, kBitTile,
                             Color::black());
        spreads(b, large::bitSteps(i));
        labelOf(b).fontSize = 76;
        labelOf(b).text = "0";
        labelOf(b).color = Color::white();
    }
    spreads(makeLabel(row, "Equals", {kEqualsX, y}, {60, 110}, "=", 64, palette::kLight), large::kAfterBits);
    panel.textValue = &makeLabel(row, "Value", {kValueX, y}, {120, 110}, "0", 72, palette::kLight);
    spreads(*panel.textValue, large::kAfterBits);
    panel.editorSetup();
    return panel;
}

// The bottom band's room: the reference canvas standing on the bottom edge, so the band keeps to the
// bottom on a canvas shorter than 1080 (a wide screen, or below a banner). It draws nothing itself.
// The inputs keep to the left edge and the result to the right one, so a phone's width goes between them.
enum class Side { Left, Right };
GameObject& bottomBand(GameObject& parent, const std::string& name, Side side) {
    const float x = side == Side::Left ? 0.0f : 1.0f;
    return makeRect(parent, name, {side == Side::Left ? 960.0f : -960.0f, 540}, {1920, 1080}, {x, 0.0f});
}

PlusButtonUI& makePlusPanel(GameObject& ui) {
    auto& root = bottomBand(ui, "PlusButtonUI", Side::Left);
    auto& plus = root.addComponent<PlusButtonUI>();
    auto& spread = root.addComponent<FingerSpread>();
    spread.grownGap = large::kGrownGap;
    spread.fingerGap = 9;  // 8 and a pixel's rounding
    // What each place is worth, above A's bits.
    for (int i = 0; i < 4; ++i) {
        auto& w = makeLabel(root, "Weight" + std::to_string(i), {kBit0X - kBitPitch * float(i), kWeightsY},
                            {110, 50}, std::to_string(1 << i), kMinText, colour::kWeight);
        spread.items.push_back(
            {w.gameObject().getComponent<eng::RectTransform>(), {0, large::kWeightsUp}, large::bitSteps(i)});
    }
    plus.inputButtonA = &inputRow(root, "InputA", kRowA, "LabelA", large::kRowAUp, spread);
    plus.inputButtonB = &inputRow(root, "InputB", kRowB, "LabelB", 0, spread);
    auto& start = makeButton(root, "StartBtn", kStartAt, kStartSize, palette::kGo);
    spread.items.push_back(
        {start.gameObject().getComponent<eng::RectTransform>(), {0, large::kRowAUp}, large::kAfterBits});
    fromTable(labelOf(start), "FullStart");
    labelOf(start).fontSize = 56;
    plus.plusBtu = &start;
    plus.plusShadow = start.gameObject().getComponent<eng::Shadow>();
    auto& reset = makeButton(root, "ResetBtn", kResetAt, kResetSize, palette::kQuiet);
    spread.items.push_back(
        {reset.gameObject().getComponent<eng::RectTransform>(), {0, 0}, large::kAfterBits});
    fromTable(labelOf(reset), "PanelReset");
    plus.resetBtu = &reset;
    return plus;
}

// ---- output view
void makeOutput(GameObject& canvas) {
    auto& row = bottomBand(canvas, "Output", Side::Right);
    tableLabel(row, "Caption", kOutCaptionAt, {300, 90}, "FullSumCaption", 52)
        .gameObject()
        .getComponent<eng::RectTransform>()
        ->largeTextShift = large::kOutCaptionShift;
    auto& cells = makeFill(row, "Cells");
    auto& view = cells.addComponent<OutputView>();
    for (int i = 0; i < 5; ++i) {
        auto& cell = makeTile(cells, "Cell" + std::to_string(i),
                              {kOutBit0X - kOutPitch * float(i), kOutCellsY}, kOutCell, palette::kTileIdle);
        makeLabel(cell, "Digit", {0, 0}, kOutCell, "0", 64, palette::kLight);
        cell.addComponent<GrowWithText>();
    }
    for (int i = 0; i < 5; ++i)
        makeLabel(row, "Weight" + std::to_string(i), {kOutBit0X - kOutPitch * float(i), kOutWeightsY},
                  {110, 56}, std::to_string(1 << i), kMinText, colour::kWeight);
    view.textValue = &makeLabel(row, "Value", kOutValueAt, {200, 100}, "0", 80, palette::kLight);
    view.editorSetup();
}

// ---- run controls
// A run button: no picture of its own; its two looks (children) are the images the panel switches.
eng::Button& runButton(GameObject& parent, const std::string& name, Vec2 at, const char* key0, Color c0,
                       const char* key1, Color c1) {
    auto& b = makeRect(parent, name, at, kRunSize, kTopEdge).addComponent<eng::Button>();
    for (auto [look, key, c] : {std::tuple{"Look0", key0, c0}, std::tuple{"Look1", key1, c1}}) {
        auto& face = makePanel(b.gameObject(), look, {0, 0}, kRunSize, c);
        shownWith(tableLabel(face, "Label", {0, 0}, kRunSize, key, 44, palette::kInk));
    }
    return b;
}

PlayButtonUI& makePlayPanel(GameObject& ui) {
    auto& root = makeFill(ui, "PlayButtonUI");
    // The top row moves down by what its buttons grow upward, keeping its gap under the banner.
    root.getComponent<eng::RectTransform>()->largeTextShift = {0, kTopRowLargeDrop};
    auto& play = root.addComponent<PlayButtonUI>();
    // Grown, Play moves into the room the tips leave, a finger's gap from Pause.
    runButton(root, "PlayBtn", kPlayAt, "FullTurbo", colour::kTurbo, "FullPlay", colour::kPlay)
        .gameObject()
        .getComponent<eng::RectTransform>()
        ->largeTextShift = {-24, 0};
    runButton(root, "PauseBtn", kPauseAt, "FullPause", colour::kPause, "FullStep", colour::kStep);
    play.editorSetup();
    return play;
}

SpeedButtonUI& makeSpeedPanel(GameObject& ui) {
    auto& root = makeFill(ui, "SpeedButtonUI");
    root.getComponent<eng::RectTransform>()->largeTextShift = {0, kTopRowLargeDrop};
    auto& speed = root.addComponent<SpeedButtonUI>();
    auto& sub = makeButton(root, "SubBtn", kSubAt, kSpeedButton, palette::kQuiet, kTopEdge);
    labelOf(sub).text = "-";
    labelOf(sub).fontSize = 72;
    shownWith(labelOf(sub));
    auto& add = makeButton(root, "AddBtn", kAddAt, kSpeedButton, palette::kQuiet, kTopEdge);
    labelOf(add).text = "+";
    labelOf(add).fontSize = 72;
    shownWith(labelOf(add));
    auto& digit = makeRect(root, "Speed", kDigitAt, {80, 110}, kTopEdge);
    makeLabel(digit, "Digit", {0, 0}, {80, 110}, "2", 76, palette::kLight);
    // The caption comes and goes with the slower button.
    auto& caption =
        tableLabel(sub.gameObject(), "Caption", kSpeedCaptionAt - kSubAt, {120, 110}, "FullSpeed", kMinText);
    caption.gameObject().addComponent<ShownWith>().editorSetup();
    speed.editorSetup();
    return speed;
}

}  // namespace

// ---- the level
void buildFullLevel(eng::Scene& scene, int number) {
    // The last level: the skeleton leaves out the next-level button.
    LevelScene level = makeLevelScene(scene, number);
    Built machine = makeMachine(scene);
    frameMachine(*level.camera, machine.machine.plan, kAdderView);
    // The run controls fill the top row: the view's button stands at the left edge, between the
    // machine's A and B rows, where no track runs.
    if (auto* rt = level.viewReset->gameObject().getComponent<eng::RectTransform>()) {
        rt->anchorMin = rt->anchorMax = {0, 0.5f};
        rt->sizeDelta = {240, kMinTarget};
        rt->setAnchoredPosition({24 + 120, 62});
    }

    GameObject& canvas = *level.canvas;
    auto& uiGo = makeFill(canvas, "ControlFullUI");
    auto& ui = uiGo.addComponent<ControlFullUI>();
    ui.plusPanel = &makePlusPanel(uiGo).gameObject();
    ui.playPanel = &makePlayPanel(uiGo).gameObject();
    ui.speedPanel = &makeSpeedPanel(uiGo).gameObject();
    makeOutput(canvas);
    // The last level's system button shows the menu mark alone, so it needs no more than a finger's room:
    // the top row then has the width to spread its tips at the large text size.
    if (level.system && level.system->sysBtn) {
        auto* rt = level.system->sysBtn->gameObject().getComponent<eng::RectTransform>();
        rt->sizeDelta = {kSystemButtonWidth, kMinTarget};
        rt->setAnchoredPosition({24 + kSystemButtonWidth / 2, kTopY});
    }
    // Beside the system button as in the gate levels, with a wider bubble for the longer tips; grown, they
    // move left into the room the narrow system button leaves, and apart.
    const TipPlace tips{.at = {-320, kTopY},
                        .bubble = {880, 300},
                        .bubbleAt = {320, -260},
                        .largeFirst = -78,
                        .largeSpread = 26};
    makeTip(canvas, tips, "TipFull", 0, "TipsButton1");
    makeTip(canvas, tips, "TipSpeed", 1, "TipsButton2");
}

}  // namespace rb::scenes
