#include "shell/Pause.h"

#include "eng/input.h"
#include "eng/time.h"

namespace rb {

namespace {
constexpr float kSlow = 0.1f;
}

void Pause::start() {
    if (time01f) eng::Time::setTimeScale(kSlow);
}

void Pause::update() {
    if (!eng::Input::getKeyDown(eng::Key::P)) return;
    // Any scale other than exactly slow motion (set elsewhere, say) goes to slow motion first.
    eng::Time::setTimeScale(eng::Time::timeScale() != kSlow ? kSlow : 1.0f);
}

}  // namespace rb
