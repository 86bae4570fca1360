/*
 * Draws one truth table row in one of three looks: open, right or wrong. SoloScore calls SetReset,
 * ActionTrue and ActionFalse, and the half adder row overrides all three because its images are
 * numbered differently and it carries digits. Images and texts are addressed by fixed index, so
 * the child order of a panel is part of its contract. Only ActionTrue sets done and only
 * ResetTheScene clears it; the other looks leave it alone.
 */
#include "levels/SoloScoreBit.h"

#include <string>

#include "eng/application.h"
#include "eng/game_object.h"
#include "eng/log.h"
#include "eng/reflect.h"
#include "eng/time.h"
#include "eng/ui/widgets.h"
#include "levels/SoloLogicUI.h"
#include "progress/Mission.h"
#include "shell/Manager.h"
#include "shell/Tools.h"

namespace rb {

// ---- SoloScoreBit
void SoloScoreBit::GetChildImages() {
    // Children without an image are skipped, so an index counts images and not children.
    images.clear();
    for (const auto& child : gameObject().children())
        if (auto* im = child->getComponent<eng::Image>()) images.emplace_back(im);
}

// Rows of tables not yet played are shown as the editor left them, so they are left looking open.
void SoloScoreBit::editorSetup() {
    // Must come before SetReset, which looks up its images by index.
    GetChildImages();
    SetReset();
}

void SoloScoreBit::start() {
    SoloLogicUI::ResetScene.subscribe(this, &SoloScoreBit::ResetTheScene);
    if (Manager::Mis) Manager::Mis->ClearEvents.subscribe(this, &SoloScoreBit::OnClearEvents);
}

void SoloScoreBit::OnClearEvents() {
    SoloLogicUI::ResetScene.unsubscribe(this, &SoloScoreBit::ResetTheScene);
    if (Manager::Mis) Manager::Mis->ClearEvents.unsubscribe(this, &SoloScoreBit::OnClearEvents);
}

void SoloScoreBit::ResetTheScene() {
    // SetReset is virtual, so a half adder row gets its own open look here.
    SetReset();
    done = false;
}

void SoloScoreBit::ActionTrue(const Row& row) {
    // From now on SoloScore passes this row over when it clears open rows or places a wrong mark.
    done = true;
    setShown(2, true);
    popIn(2);
    setShown(3, false);
    // A row too short for an input shows that input as 0.
    TextAndImageShow(4, row.size() > 0 && row[0]);
    TextAndImageShow(5, row.size() > 1 && row[1]);
    setShown(6, false);
    setShown(7, false);
}

void SoloScoreBit::ActionFalse(const Row& row) {
    // done is left alone, so the row stays open: a later start clears the mark and a later run can
    // still match it.
    setShown(2, false);
    setShown(3, true);
    popIn(3);
    TextAndImageShow(4, row.size() > 0 && row[0]);
    TextAndImageShow(5, row.size() > 1 && row[1]);
    setShown(6, false);
    setShown(7, false);
}

void SoloScoreBit::SetReset() {
    // The expected output, entry 2 of setResult, stays visible while the covers hide the inputs.
    TextAndImageShow(1, setResult.size() > 2 && setResult[2]);
    setShown(2, false);
    setShown(3, false);
    TextAndImageShow(4, false);
    TextAndImageShow(5, false);
    setShown(6, true);
    setShown(7, true);
}

eng::Image* SoloScoreBit::image(int i) {
    if (i >= 0 && std::size_t(i) < images.size() && images[std::size_t(i)])
        return images[std::size_t(i)].get();
    // A wrong index is reported and yields null, which setShown and popIn check before use.
    eng::Log::error(displayString() + ": no image " + std::to_string(i));
    return nullptr;
}

eng::Text* SoloScoreBit::text(int i) {
    // A single-output row has no texts. The half adder row falls back to this for an index it
    // lacks, so the error line is written in one place.
    eng::Log::error(displayString() + ": no text " + std::to_string(i));
    return nullptr;
}

void SoloScoreBit::TextAndImageShow(int im, bool v, std::optional<int> x) {
    eng::Image* target = image(im);
    // Looked up only on request, as text() would log an error for every single-output row.
    eng::Text* label = x ? text(*x) : nullptr;
    Tools::TextAndImageShow(target, v, label);
}

void SoloScoreBit::setShown(int im, bool on) {
    if (eng::Image* target = image(im)) target->gameObject().setActive(on);
}

void SoloScoreBit::popIn(int im) {
    if (eng::Image* target = image(im)) startRoutine(AnimImage(target));
}

eng::Routine SoloScoreBit::AnimImage(eng::Ref<eng::Image> image) {
    // The image is held as a Ref by value because the routine outlives the call that started it,
    // and it is tested again on every frame in case the mark has gone.
    float t = 0;
    for (;;) {
        if (!image) co_return;
        eng::Transform& tr = image->transform();
        // At 0.02 s a frame t grows by 0.16, so the ninth step reaches 1.44 and ends the pop. With
        // reduced motion the first step is 2, which passes the limit at once, so the mark gets its
        // final size without waiting a frame.
        t += eng::Application::reducedMotion() ? 2.0f : 8.0f * eng::Time::deltaTime();
        tr.setLocalScale({t, t, t});
        if (t > 1.4f) {
            tr.setLocalScale({1, 1, 1});
            co_return;
        }
        co_await eng::nextFrame();
    }
}

void SoloScoreBit::reflect(eng::Reflector& r) {
    RB_LIST(r, images);
}

// ---- SoloScoreBitHalf
void SoloScoreBitHalf::editorSetup() {
    // The base version is not called: it would run SetReset before the texts are collected, and
    // every digit lookup would log an error.
    GetChildImages();
    texts.clear();
    for (eng::Text* t : gameObject().getComponentsInChildren<eng::Text>(true)) texts.emplace_back(t);
    SetReset();
}

eng::Text* SoloScoreBitHalf::text(int i) {
    if (i >= 0 && std::size_t(i) < texts.size() && texts[std::size_t(i)]) return texts[std::size_t(i)].get();
    return SoloScoreBit::text(i);
}

void SoloScoreBitHalf::ActionTrue(const Row& row) {
    done = true;
    // Text numbers are one below image numbers here, because image 0 is not used.
    TextAndImageShow(1, row.size() > 0 && row[0], 0);
    TextAndImageShow(2, row.size() > 1 && row[1], 1);
    setShown(5, false);
    setShown(6, true);
    popIn(6);
}

void SoloScoreBitHalf::ActionFalse(const Row& row) {
    TextAndImageShow(1, row.size() > 0 && row[0], 0);
    TextAndImageShow(2, row.size() > 1 && row[1], 1);
    setShown(5, true);
    popIn(5);
    setShown(6, false);
}

void SoloScoreBitHalf::SetReset() {
    // No text is passed, since the input digits become question marks just below.
    TextAndImageShow(1, false);
    TextAndImageShow(2, false);
    for (int i : {0, 1}) {
        if (eng::Text* t = text(i)) {
            t->text = "?";
            t->color = eng::Color::white();
        }
    }
    // For setResult {1,1,0,1} sum is false and carry is true. Entries missing from a short row
    // count as 0.
    const bool sum = setResult.size() > 2 && setResult[2];
    const bool carry = setResult.size() > 3 && setResult[3];
    TextAndImageShow(3, sum, 2);
    TextAndImageShow(4, carry, 3);
    if (eng::Text* t = text(4)) t->text = "=" + std::to_string(int(Tools::BoolToByte({sum, carry})));
    setShown(5, false);
    setShown(6, false);
}

void SoloScoreBitHalf::reflect(eng::Reflector& r) {
    SoloScoreBit::reflect(r);
    RB_LIST(r, texts);
}

}  // namespace rb
