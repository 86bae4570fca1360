/*
 * Passes a press of one button on to the engine as a request to reset the view; editorSetup finds
 * that button and start subscribes to it.
 */
#include "menus/ViewReset.h"

#include "eng/engine.h"
#include "eng/game_object.h"
#include "eng/log.h"
#include "eng/reflect.h"
#include "eng/ui/widgets.h"
#include "present/AudioManager.h"
#include "shell/Manager.h"

namespace rb {

void ViewReset::start() {
    if (button) button->onClick.subscribe(this, &ViewReset::OnClickReset);
}

void ViewReset::editorSetup() {
    button = gameObject().getComponentInChildren<eng::Button>(true);
}

void ViewReset::reflect(eng::Reflector& r) {
    RB_REF(r, button);
}

void ViewReset::OnClickReset() {
    // Without the audio service the view still resets, silently.
    if (Manager::Audio) Manager::Audio->UISound(0);
    eng::Log::info("View reset.");
    eng::engine().requestViewReset();
}

}  // namespace rb
