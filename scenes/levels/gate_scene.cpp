// Sections: screen plan · machine and controller · input panel · truth tables · free-play
// display · guide and tips · the level.
#include "levels/gate_scene.h"

#include <string>

#include "eng/game_object.h"
#include "eng/log.h"
#include "eng/render.h"
#include "eng/scene.h"
#include "eng/ui/ui.h"
#include "level_scene.h"
#include "levels/BitDigit.h"
#include "levels/ControlSolo.h"
#include "levels/GateColumn.h"
#include "levels/GuideText.h"
#include "levels/LevelBoard.h"
#include "levels/RowMarks.h"
#include "levels/SoloLogicUI.h"
#include "levels/SoloScore.h"
#include "levels/SoloScoreBit.h"
#include "levels/board.h"
#include "levels/framing.h"
#include "prefabs/palette.h"
#include "sim/GetScoreBit.h"
#include "sim/TrakeMove.h"
#include "ui_kit.h"

namespace rb::scenes {

using eng::Color;
using eng::GameObject;
using eng::Vec2;

namespace {

// ---- screen plan
// Canvas units, centre origin, y up.
constexpr float kBarY = -400;    // the bottom bar's buttons
constexpr Vec2 kTile{200, 200};  // A and B
// A finger's gap between each of them: Start and Reset must never be taken for one another. Grown by the
// large text size they spread (kLargeShift), to a finger's gap on a phone's small canvas units, and Reset
// keeps clear of the done card.
constexpr Vec2 kAAt{-805, kBarY}, kBAt{-550, kBarY};
constexpr Vec2 kStartAt{-265, kBarY}, kStartSize{240, 170};
constexpr Vec2 kResetAt{20, kBarY}, kResetSize{200, kMinTarget};
namespace large_shift {
constexpr Vec2 kA{-20, 0}, kB{9, 0}, kStart{33, 0}, kReset{57, 0};
}
// The right-hand column hangs from the canvas's right edge, so a wide phone's margins go to the machine:
// the truth table (or the half adder's display), below it the guide or the table-complete card
// (GateColumn lays them out).
constexpr Vec2 kColumnAt{-24, 516};  // the column's top right corner, from the right edge's middle
constexpr Vec2 kRightEdge{1, 0.5f}, kTopRight{1, 1};
constexpr Vec2 kTableSize{600, 520};  // as tall as four rows
constexpr Vec2 kCardSize{556, 300};
// The guide keeps right of the machine and clear of Reset grown by the large text size.
constexpr float kGuideLeft = 240;
// The tips' bubble opens left of the table, grown or not. Grown, the tips spread to a finger's gap on a
// phone's canvas units: from the system button (which a 4:3 screen's canvas brings next to the first
// tip) and from each other.
constexpr TipPlace kTips{.bubbleAt = {-40, -260}, .largeFirst = 26, .largeSpread = 26};
// What the panels leave of the screen for the machine; a narrow field keeps it square on although it
// stands left of the screen's centre. Clear of the left edge, where a 4:3 screen has no margin for the
// caption plates, and of the tiles' captions below.
constexpr MachineView kMachineView{
    .centre = {-300, 80}, .size = {1200, 560}, .room = 1.08f, .minPerPixel = 0.012f};

namespace colour {
constexpr Color kTable{0.16f, 0.19f, 0.25f, 0.92f};
constexpr Color kRow{0.27f, 0.31f, 0.39f, 1};
constexpr Color kCover{0.46f, 0.56f, 0.72f, 1};
constexpr Color kRight{0.15f, 0.52f, 0.24f, 1};  // dark enough for its white tick
constexpr Color kWrong{0.86f, 0.30f, 0.28f, 1};
constexpr Color kCard{0.98f, 0.96f, 0.90f, 0.97f};
}  // namespace colour

// Hangs from its top right corner, from where the column lays it out.
void hangFromTopRight(GameObject& go) {
    go.getComponent<eng::RectTransform>()->pivot = kTopRight;
}

// A label that shows the digit of the tile it lies on.
void digitOn(GameObject& tile, int fontSize) {
    auto& t = makeLabel(tile, "Digit", {0, 0}, {100, 100}, "0", fontSize, palette::kLight);
    t.gameObject().getComponent<eng::RectTransform>()->stretchToParent();
    t.gameObject().addComponent<BitDigit>().editorSetup();
}

// ---- machine and controller
struct Built {
    layout::Machine machine;
    ControlSolo* controller = nullptr;
};

Built makeMachine(eng::Scene& scene, const GateLevelDesign& d) {
    Built b;
    auto& root = scene.createObject("Machine");
    switch (d.controller) {
        case GateController::Solo:
            b.controller = &root.addComponent<ControlSolo>();
            break;
        case GateController::SoloTwo:
            b.controller = &root.addComponent<ControlSoloTwo>();
            break;
        case GateController::Lesson:
            b.controller = &root.addComponent<LessonOne>();
            break;
    }
    b.machine = layout::build(root, d.machine);
    const layout::Machine& m = b.machine;
    ControlSolo& c = *b.controller;
    c.editorSetup();
    // Balls are laid at the machine's inputs only: a one-input machine has no ball B.
    c.points.clear();
    for (GameObject* p : m.inputPoints) c.points.emplace_back(p);
    if (!m.slots.empty()) {
        c.bits = m.slots[0];
        c.planeMat = m.slots[0]->gameObject().getComponent<eng::MeshRenderer>();
    }
    if (auto* two = dynamic_cast<ControlSoloTwo*>(&c); two && m.slots.size() > 1) {
        two->bits2 = m.slots[1];
        two->planeMat2 = m.slots[1]->gameObject().getComponent<eng::MeshRenderer>();
    }
    if (auto* lesson = dynamic_cast<LessonOne*>(&c); lesson && !m.relays.empty()) {
        const layout::RelayParts& r = m.relays[0];
        lesson->inBit = r.reader;
        lesson->line01 = r.line01;
        lesson->line02 = r.line02;
        lesson->outLight = r.lamp;
        lesson->pointLight = r.light;
        lesson->outBallPoint = r.outPoint;
    }
    return b;
}

}  // namespace

namespace {

// ---- input panel
struct Panel {
    SoloLogicUI* ui = nullptr;
    eng::Text* nextLabel = nullptr;
    GameObject* card = nullptr;
    eng::Text* cardText = nullptr;
};

eng::Button& bitButton(GameObject& panel, const std::string& name, Vec2 pos, const char* captionKey) {
    auto& b = makeButton(panel, name, pos, kTile, Color::black());
    labelOf(b).fontSize = 110;
    labelOf(b).text = "0";
    labelOf(b).color = Color::white();
    tableLabel(b.gameObject(), "Caption", {0, 140}, {200, 70}, captionKey, 56);
    return b;
}

Panel makeInputPanel(GameObject& canvas, bool showB) {
    Panel p;
    auto& root = makeFill(canvas, "SoloLogicUI");
    auto& ui = root.addComponent<SoloLogicUI>();
    // Child 0 holds reset, children 1 and 2 are the A and B tiles; then start, next and reset-scene.
    auto& reset = makeButton(root, "ResetBtn", kResetAt, kResetSize, palette::kQuiet);
    fromTable(labelOf(reset), "PanelReset");
    auto& a = bitButton(root, "ABtn", kAAt, "LabelA");
    auto& b = bitButton(root, "BBtn", kBAt, "LabelB");
    auto& start = makeButton(root, "StartBtn", kStartAt, kStartSize, palette::kGo);
    for (auto [button, shift] : {std::pair{&reset, large_shift::kReset},
                                 {&a, large_shift::kA},
                                 {&b, large_shift::kB},
                                 {&start, large_shift::kStart}})
        button->gameObject().getComponent<eng::RectTransform>()->largeTextShift = shift;
    fromTable(labelOf(start), "PanelStart");
    labelOf(start).fontSize = 60;

    // The card behind the next and reset-scene buttons, side by side on it; the board shows it with them.
    auto& card = makePanel(root, "DoneCard", kColumnAt, kCardSize, colour::kCard, kRightEdge);
    hangFromTopRight(card);
    p.card = &card;
    p.cardText = &makeLabel(card, "Done", {0, kCardSize.y / 2 - 60}, {516, 90}, "", 52);
    // Next first, as it is read and as the keys reach it.
    constexpr Vec2 kOnCard{250, kMinTarget};
    const float buttonsY = kColumnAt.y - kCardSize.y + kMinGap + kOnCard.y / 2;
    const float againX = kColumnAt.x - 13 - kOnCard.x / 2;
    auto& next = makeButton(root, "NextBtn", {againX - kOnCard.x - kMinGap, buttonsY}, kOnCard,
                            palette::kButton, kRightEdge);
    p.nextLabel = &labelOf(next);
    fromTable(*p.nextLabel, "PanelNextTable");
    auto& again = makeButton(root, "ResetSceneBtn", {againX, buttonsY}, kOnCard, palette::kQuiet, kRightEdge);
    fromTable(labelOf(again), "PanelResetScene");
    labelOf(again).fontSize = kMinText;

    ui.editorSetup();  // openReset stays on: a run can be reset while its balls roll
    if (!showB) b.gameObject().setActive(false);
    card.setActive(false);
    p.ui = &ui;
    return p;
}

// ---- truth tables
constexpr Vec2 kRowSize{560, 88};
constexpr Vec2 kCell{70, 70};
constexpr float kRowTop = 100, kRowPitch = 98;
// The table's height less its rows: the heading and the column heads above them, a margin below.
constexpr float kTableBase = kTableSize.y - 4 * kRowPitch;

// Columns of a single-output row.
constexpr float kColA = -200, kColB = -100, kColOut = 60, kColMark = 190;
// Columns of a half adder row: A + B = carry sum =N, mark.
constexpr float kHalfA = -230, kHalfPlus = -178, kHalfB = -126, kHalfEq = -74, kHalfCarry = -20,
                kHalfSum = 62, kHalfValue = 150, kHalfMark = 232;

GameObject& mark(GameObject& row, const char* name, float x, Color c, const char* glyph) {
    auto& m = makeTile(row, name, {x, 0}, kCell, c);
    makeLabel(m, "Glyph", {0, 0}, kCell, glyph, 46, palette::kLight);
    return m;
}

// Images in child order: 0 background, 1 output, 2 right mark, 3 wrong mark, 4 A, 5 B, 6 and 7 covers.
SoloScoreBit& singleRow(GameObject& table, const std::string& name, Vec2 pos, const Row& expected,
                        bool showB) {
    auto& row = makeRect(table, name, pos, kRowSize);
    auto& r = row.addComponent<SoloScoreBit>();
    r.setResult = expected;
    makeTile(row, "Bg", {0, 0}, kRowSize, colour::kRow);
    digitOn(makeTile(row, "Out", {kColOut, 0}, kCell, palette::kTileIdle), 46);
    mark(row, "Right", kColMark, colour::kRight, "✔").addComponent<RightMark>();
    mark(row, "Wrong", kColMark, colour::kWrong, "✘").addComponent<WrongMark>();
    // Without a B the B tile and its cover take no room.
    const float a = showB ? kColA : (kColA + kColB) / 2;
    const Vec2 bSize = showB ? kCell : Vec2(0, 0);
    digitOn(makeTile(row, "A", {a, 0}, kCell, palette::kTileIdle), 46);
    digitOn(makeTile(row, "B", {kColB, 0}, bSize, palette::kTileIdle), 46);
    for (auto [n, x, size] : {std::tuple{"CoverA", a, kCell}, std::tuple{"CoverB", kColB, bSize}}) {
        auto& cover =
            makeTile(row, n, {x, 0}, size + Vec2(6, 6) * (size.x > 0 ? 1.0f : 0.0f), colour::kCover);
        if (size.x > 0) makeLabel(cover, "Ask", {0, 0}, kCell, "?", 46, palette::kLight);
    }
    r.editorSetup();
    return r;
}

// Images in child order: 0 background, 1 A, 2 B, 3 sum, 4 carry, 5 wrong mark, 6 right mark; texts in
// hierarchy order: 0 A, 1 B, 2 sum, 3 carry, 4 the value.
SoloScoreBitHalf& halfRow(GameObject& table, const std::string& name, Vec2 pos, const Row& expected) {
    auto& row = makeRect(table, name, pos, kRowSize);
    auto& r = row.addComponent<SoloScoreBitHalf>();
    r.setResult = expected;
    makeTile(row, "Bg", {0, 0}, kRowSize, colour::kRow);
    for (auto [n, x] : {std::pair{"A", kHalfA}, {"B", kHalfB}, {"Sum", kHalfSum}, {"Carry", kHalfCarry}}) {
        auto& t = makeTile(row, n, {x, 0}, kCell, palette::kTileIdle);
        makeLabel(t, "Digit", {0, 0}, kCell, "?", 46, palette::kLight);
    }
    makeLabel(row, "Value", {kHalfValue, 0}, {90, 80}, "=", 48, palette::kLight);
    mark(row, "Wrong", kHalfMark, colour::kWrong, "✘").addComponent<WrongMark>();
    mark(row, "Right", kHalfMark, colour::kRight, "✔").addComponent<RightMark>();
    makeLabel(row, "Plus", {kHalfPlus, 0}, {30, 80}, "+", 44, palette::kLight);
    makeLabel(row, "Equals", {kHalfEq, 0}, {30, 80}, "=", 44, palette::kLight);
    r.editorSetup();
    return r;
}

SoloScore& makeTables(GameObject& canvas, const GateLevelDesign& d, eng::Text*& heading) {
    const bool half = !d.tables.empty() && !d.tables[0].empty() && d.tables[0][0].size() == 4;
    auto& table = makePanel(canvas, "TruthTable", kColumnAt, kTableSize, colour::kTable, kRightEdge);
    table.getComponent<eng::Image>()->raycastTarget = false;
    auto& score = table.addComponent<SoloScore>();
    heading = &makeLabel(table, "Heading", {0, 220}, {560, 60}, "", 46, palette::kLight);
    const float headY = 165;
    if (half) {
        tableLabel(table, "HeadA", {kHalfA, headY}, {110, 56}, "LabelA", kMinText);
        tableLabel(table, "HeadB", {kHalfB, headY}, {110, 56}, "LabelB", kMinText);
        tableLabel(table, "HeadCarry", {kHalfCarry, headY}, {120, 56}, "TableCarry", kMinText);
        tableLabel(table, "HeadSum", {kHalfSum, headY}, {110, 56}, "TableSum", kMinText);
    } else {
        const float a = d.showB ? kColA : (kColA + kColB) / 2;
        tableLabel(table, "HeadA", {a, headY}, {110, 56}, "LabelA", kMinText);
        if (d.showB) tableLabel(table, "HeadB", {kColB, headY}, {110, 56}, "LabelB", kMinText);
        tableLabel(table, "HeadOut", {kColOut, headY}, {150, 56}, "TableOut", kMinText);
    }

    std::vector<std::vector<eng::Ref<SoloScoreBit>>> tables;
    for (std::size_t t = 0; t < d.tables.size() && t < 4; ++t) {
        tables.emplace_back();
        for (std::size_t i = 0; i < d.tables[t].size(); ++i) {
            const std::string name = "Table" + std::to_string(t) + "Row" + std::to_string(i);
            const Vec2 pos{0, kRowTop - kRowPitch * float(i)};
            SoloScoreBit& row = half ? halfRow(table, name, pos, d.tables[t][i])
                                     : singleRow(table, name, pos, d.tables[t][i], d.showB);
            tables.back().emplace_back(&row);
        }
    }
    // Laid out from the table's top edge: the table is only as tall as the rows it shows.
    for (const auto& child : table.children())
        if (auto* rt = child->getComponent<eng::RectTransform>()) {
            rt->anchorMin.y = rt->anchorMax.y = 1;
            rt->setAnchoredPosition(rt->anchoredPosition() - Vec2(0, kTableSize.y / 2));
        }
    hangFromTopRight(table);
    score.editorSetup();  // every table holds every row; each table keeps its own
    std::vector<eng::Ref<SoloScoreBit>>* fields[] = {&score.setBit0, &score.setBit1, &score.setBit2,
                                                     &score.setBit3};
    for (std::size_t t = 0; t < 4; ++t)
        *fields[t] = t < tables.size() ? tables[t] : std::vector<eng::Ref<SoloScoreBit>>{};
    return score;
}

// ---- free-play display
// Images of the subtree: 0 this object, 1 band, 2 frame, 3 A, 4 B, 5 sum, 6 carry; texts: 0 to 3 on the
// tiles, 4 the value, then the captions and the two buttons.
void makeHalfFree(GameObject& canvas, SoloLogicUI& panel) {
    auto& board = makePanel(canvas, "HalfFree", kColumnAt, kTableSize, colour::kTable, kRightEdge);
    board.getComponent<eng::Image>()->raycastTarget = false;
    auto& show = board.addComponent<SoloScoreHalfFree>();
    makeTile(board, "Band", {0, 195}, {600, 110}, colour::kRow);
    makeTile(board, "Frame", {-10, 40}, {560, 150}, Color{0.22f, 0.25f, 0.32f, 1});
    const float y = 40;
    for (auto [n, x] : {std::pair{"A", -225.0f}, {"B", -105.0f}, {"Sum", 115.0f}, {"Carry", 25.0f}}) {
        auto& t = makeTile(board, n, {x, y}, {86, 86}, palette::kTileIdle);
        makeLabel(t, "Digit", {0, 0}, {86, 86}, "?", 56, palette::kLight);
    }
    makeLabel(board, "Value", {210, y}, {110, 86}, "=?", 52, palette::kLight);
    tableLabel(board, "Title", {0, 195}, {560, 90}, "HalfFreeTitle", 48);
    makeLabel(board, "Plus", {-165, y}, {34, 86}, "+", 48, palette::kLight);
    makeLabel(board, "Equals", {-40, y}, {34, 86}, "=", 48, palette::kLight);
    tableLabel(board, "CapA", {-225, y - 80}, {100, 50}, "LabelA", kMinText);
    tableLabel(board, "CapB", {-105, y - 80}, {100, 50}, "LabelB", kMinText);
    tableLabel(board, "CapCarry", {25, y - 80}, {120, 56}, "TableCarry", kMinText);
    tableLabel(board, "CapSum", {115, y - 80}, {100, 50}, "TableSum", kMinText);
    auto& next = makeButton(board, "NextBtn", {-145, -175}, {260, kMinTarget});
    fromTable(labelOf(next), "HalfFreeNext");
    auto& again = makeButton(board, "AgainBtn", {145, -175}, {260, kMinTarget}, palette::kQuiet);
    fromTable(labelOf(again), "HalfFreeAgain");
    hangFromTopRight(board);  // its buttons grow with it, as the column grows it
    show.editorSetup();
    show.nextBtn = &next;
    show.resetBtn = &again;
    // What the two buttons do is the level's to say: on to the next level, or a fresh run.
    next.onClick.subscribe(&panel, &SoloLogicUI::NextScene);
    again.onClick.subscribe(&panel, &SoloLogicUI::ResetThePass);
    next.gameObject().setActive(false);
    again.gameObject().setActive(false);
}

// ---- guide and tips
// Stacked in the column below the table, as wide as the canvas leaves right of the machine; the first
// step says the most.
constexpr float kGuideHeights[] = {240, 190, 180};

void makeGuide(GameObject& canvas, GateColumn& column) {
    auto& root = makeFill(canvas, "GuideText");
    auto& guide = root.addComponent<GuideText>();
    for (int i = 0; i < 3; ++i) {
        auto& panel =
            makeTile(root, "Guide" + std::to_string(i), kColumnAt, {600, kGuideHeights[i]}, palette::kBubble);
        auto* rt = panel.getComponent<eng::RectTransform>();
        rt->anchorMin = {0.5f, 0.5f};
        rt->anchorMax = kRightEdge;
        hangFromTopRight(panel);
        auto& t = makeLabel(panel, "Text", {0, 0}, {100, 100}, "", kMinText);
        t.gameObject().getComponent<eng::RectTransform>()->stretchToParent();
        t.gameObject().getComponent<eng::RectTransform>()->sizeDelta = {-24, -8};
        t.alignment = eng::TextAlign::MiddleLeft;
        column.guide.emplace_back(rt);
        column.guideHeights.push_back(kGuideHeights[i]);
        column.guideTexts.emplace_back(&t);
    }
    guide.editorSetup();
}

}  // namespace

// ---- the level
std::vector<Row> rows(std::initializer_list<const char*> digits) {
    std::vector<Row> out;
    for (const char* d : digits) {
        Row r;
        for (const char* c = d; *c; ++c) r.push_back(*c == '1');
        out.push_back(std::move(r));
    }
    return out;
}

void buildGateLevel(eng::Scene& scene, const GateLevelDesign& d) {
    LevelScene level = makeLevelScene(scene, d.level);
    prefabs::fillMaterials(*level.materials);
    Built machine = makeMachine(scene, d);
    frameMachine(*level.camera, machine.machine.plan, kMachineView);

    GameObject& canvas = *level.canvas;
    Panel panel = makeInputPanel(canvas, d.showB);
    auto& column = canvas.createChild("Column").addComponent<GateColumn>();
    column.top = kColumnAt.y;
    column.right = -kColumnAt.x;
    column.width = kTableSize.x;
    column.guideLeft = kGuideLeft;
    column.buttonGap = kMinGap;
    column.guideFont = kMinText;
    column.wideGuideFont = kBodyText;
    column.clearOf = level.viewReset->gameObject().getComponent<eng::RectTransform>();
    auto& framing = level.camera->gameObject().addComponent<MachineFraming>();
    framing.min = machine.machine.plan.min;
    framing.max = machine.machine.plan.max;
    framing.field = kMachineView;
    framing.column = &column;
    if (d.tables.empty()) {
        makeHalfFree(canvas, *panel.ui);
        column.table = canvas.find("HalfFree")->getComponent<eng::RectTransform>();
    } else {
        eng::Text* heading = nullptr;
        SoloScore& score = makeTables(canvas, d, heading);
        column.table = score.gameObject().getComponent<eng::RectTransform>();
        column.tableBase = kTableBase;
        column.rowPitch = kRowPitch;
        column.card = panel.card->getComponent<eng::RectTransform>();
        for (const char* b : {"NextBtn", "ResetSceneBtn"})
            column.onCard.emplace_back(panel.ui->gameObject().find(b)->getComponent<eng::RectTransform>());
        auto& board = canvas.createChild("LevelBoard").addComponent<LevelBoard>();
        board.score = &score;
        board.heading = heading;
        board.doneCard = panel.card;
        board.doneText = panel.cardText;
        board.nextLabel = panel.nextLabel;
    }
    if (d.guide) makeGuide(canvas, column);
    // Two tips spread at the large text size push the button beside them along.
    if (d.tips.size() > 1)
        level.viewReset->gameObject().getComponent<eng::RectTransform>()->largeTextShift.x +=
            kTips.largeFirst + kTips.largeSpread * float(d.tips.size());
    for (std::size_t i = 0; i < d.tips.size(); ++i)
        // Two tips side by side need names a child can tell apart.
        makeTip(canvas, kTips, d.tips[i], int(i),
                d.tips.size() > 1 ? "TipsButton" + std::to_string(i + 1) : std::string("TipsButton"));
}

}  // namespace rb::scenes
