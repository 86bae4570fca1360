#pragma once
// The adder's run controls, shown from the start button until the pass ends or is reset.
// PlayButtonUI: the play/turbo button (child 0) and the pause/step button (child 1); the first two
// images on each button show which press it offers. SpeedButtonUI: slower (child 0), faster (child 1)
// and the speed digit (child 2); the speed itself is the shared Setting, changed through the speed
// function the controller hands over.
#include <cstdint>
#include <functional>
#include <vector>

#include "adder/State.h"
#include "eng/component.h"
#include "eng/event.h"
#include "eng/object.h"
#include "present/ILocalized.h"
#include "shell/IStartUp.h"

namespace eng {
class Button;
class Image;
class Text;
}  // namespace eng

namespace rb {

class PlayButtonUI : public eng::Component, public IStartUp {
    RB_COMPONENT(PlayButtonUI)
public:
    eng::Ref<eng::Button> playBtu;
    eng::Ref<eng::Button> pauseBtu;
    std::vector<eng::Ref<eng::Image>> playImage;   // the images on playBtu's object and below it
    std::vector<eng::Ref<eng::Image>> pauseImage;  // the same for pauseBtu
    eng::Event<> PauseAction;
    eng::Event<> PlayAction;
    eng::Event<> AllAction;
    State state = State::play;

    void editorSetup() override;
    void reflect(eng::Reflector& r) override;

    void StartUp() override;
    // Hides the panel; its buttons no longer react.
    void PassEnd();
    void PlusAction();
    void OnClickPause();
    void OnClickPlay();
    void ImageAction(State s);

private:
    bool gone() const;
};

class SpeedButtonUI : public eng::Component, public IStartUp, public ILocalized {
    RB_COMPONENT(SpeedButtonUI)
public:
    eng::Ref<eng::Button> subBtu;
    eng::Ref<eng::Image> subImage;
    eng::Ref<eng::Button> addBtu;
    eng::Ref<eng::Image> addImage;
    eng::Ref<eng::Text> speedView;
    std::int32_t speed = 1;
    // true: one step faster; returns the speed now in force.
    std::function<std::int32_t(bool)> SetSpeed;
    // What a screen reader calls "-" and "+": the speed and which way they change it.
    void NameButtons();
    // The names in the language just chosen.
    void ReloadTexts() override { NameButtons(); }

    void editorSetup() override;
    void reflect(eng::Reflector& r) override;

    void StartUp() override;
    void SpeedView();
    void PassEnd();
    void PlusAction();
    void OnClickSub();
    void OnClickAdd();
    void OpenClose(bool open);

private:
    bool gone() const;
    void change(bool faster);
};

}  // namespace rb
