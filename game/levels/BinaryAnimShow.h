#pragma once
// BinaryAnimShow: the binary lesson. Next plays the lesson's next animation step; when a step has
// finished, the animation reports its number, the narrator's line for it is typed out letter by letter,
// and only then can Next be pressed again (with a pulse to invite the press). After step 7, Next goes
// on to the next level through the level's system menu.
#include <cstddef>
#include <functional>
#include <string>

#include "eng/anim/animator.h"
#include "eng/component.h"
#include "eng/object.h"
#include "eng/routine.h"
#include "present/ILocalized.h"

namespace eng {
class Button;
class Shadow;
class Text;
}  // namespace eng

namespace rb {

class BinaryAnimShow : public eng::Component, public eng::AnimEventTarget, public ILocalized {
    RB_COMPONENT(BinaryAnimShow)
public:
    static constexpr int kLastStep = 7;
    static constexpr float kCharsPerSecond = 20;
    // The longest a line types, Next held meanwhile: a line that would take longer at kCharsPerSecond
    // types faster, so that it takes this long. Every Chinese line fits; the English ones, two to three
    // times as long, would otherwise keep Next locked for most of a minute over the lesson.
    static constexpr float kMaxLineSeconds = 3.6f;
    // The typing pace, in characters a second, of a line of this many characters.
    static float TypingRate(std::size_t characters);

    eng::Ref<eng::Text> speak;      // the narrator's line
    eng::Ref<eng::Button> nextBtu;  // Next
    eng::Ref<eng::Animator> anim;   // the lesson; its trigger "Step" plays the next step
    eng::Ref<eng::Shadow> shadow;   // on nextBtu, looked up at start-up
    int step = 0;                   // the step the animation reported last

    void start() override;
    void reflect(eng::Reflector& r) override;
    // The animation calls ReportEnd(int) at the end of each step; OnClickSound(int) may be bound too.
    void animationFunctions(eng::AnimEventFunctions& out) override;

    // The narrator's line of the current step, shown whole (a line being typed is finished at once).
    void ReloadTexts() override;

    void OnClickNext();
    // Called by the animation when step x has finished.
    void ReportEnd(int x);
    void OpenCloseNextBtn(bool v);
    // For binding in the scene: the bit-input sound; x is not used.
    void OnClickSound(int x);

    // The typewriter: s appears on text at TypingRate characters (not bytes) a second, the first at
    // once; end(true) runs one frame after the whole line is shown at the earliest. While motion is kept
    // down the whole line shows, and end(true) runs, at once.
    eng::Routine StringChar(eng::Ref<eng::Text> text, std::string s, std::function<void(bool)> end);
    // One pulse of a button: its height grows to about 1.2 times and back within about 0.4 s.
    eng::Routine AnimButton(eng::Ref<eng::Button> b);

private:
    // One line types and one pulse runs at a time: a new one replaces the old.
    eng::RoutineHandle typing_;
    eng::RoutineHandle pulse_;
};

}  // namespace rb
