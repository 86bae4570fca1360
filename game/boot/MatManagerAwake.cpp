#include "eng/game_object.h"
#include "eng/log.h"
#include "present/TextManager.h"
#include "shell/MatManager.h"
#include "shell/Setting.h"
#include "sim/GetMaterial.h"

namespace rb {

void MatManager::awake() {
    Mat = gameObject().getComponent<GetMaterial>();
    Set = gameObject().getComponent<Setting>();
    Tex = gameObject().getComponent<TextManager>();
    // The registry object is scene data; say which service a scene forgot rather than fail later.
    if (Mat)
        Mat->StartUp();
    else
        eng::Log::error(displayString() + ": no GetMaterial on the registry object");
    if (Set)
        Set->StartUp();
    else
        eng::Log::error(displayString() + ": no Setting on the registry object");
    if (Tex)
        Tex->StartUp();
    else
        eng::Log::error(displayString() + ": no TextManager on the registry object");
}

}  // namespace rb
