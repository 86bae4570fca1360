#include "present/KeyShortcuts.h"

#include <span>

#include "eng/engine.h"
#include "eng/field_path.h"
#include "eng/ui/ui_system.h"
#include "eng/ui/widgets.h"

namespace rb {
namespace {

// "Type.field" or "Type.field[i]": the first live component of that type holding a button there (of
// the k-th only, for "Type[k].field").
eng::Button* resolve(const std::string& path) {
    std::vector<eng::PathStep> steps;
    if (!eng::parseFieldPath(path, steps)) return nullptr;
    const auto fields = std::span(steps).subspan(1);
    int live = 0;
    for (eng::Component* c : eng::engine().componentsInHierarchy(false)) {
        if (c->typeName() != steps.front().name) continue;
        if (steps.front().index >= 0 && live++ != steps.front().index) continue;
        std::string why;
        if (auto* b = dynamic_cast<eng::Button*>(eng::followFields(*c, fields, &why))) return b;
    }
    return nullptr;
}

}  // namespace

std::vector<std::string> KeyShortcuts::candidates(eng::Key k) {
    switch (k) {
        case eng::Key::Space:
            return {"SoloLogicUI.startBtu", "PlusButtonUI.plusBtu"};
        case eng::Key::A:
            return {"SoloLogicUI.A_Btu", "InputBtuTow.A_Btu"};
        case eng::Key::B:
            return {"SoloLogicUI.B_Btu", "InputBtuTow.B_Btu"};
        // Closing comes first: while the panel is open its cancel button is the one that can be pressed.
        case eng::Key::Escape:
            return {"SettingsPanel.closeBtn", "SceneSytem.cancelBtn", "SceneSytem.sysBtn",
                    "MainUI.mainBtn[3]", "MainUI.mainBtn[2]"};
        default:
            return {};
    }
}

eng::Button* KeyShortcuts::target(eng::Key k) {
    for (const std::string& path : candidates(k)) {
        eng::Button* b = resolve(path);
        if (b && eng::UISystem::whyNotPressable(*b).empty()) return b;
    }
    return nullptr;
}

void KeyShortcuts::update() {
    for (eng::Key k : {eng::Key::Space, eng::Key::A, eng::Key::B, eng::Key::Escape}) {
        if (!eng::engine().keyDown(k) || eng::UISystem::keyTaken(k)) continue;
        if (eng::Button* b = target(k)) {
            // A tap at the button's centre, handled by the interface next frame like any other.
            eng::Vec2 at = eng::UISystem::screenCenter(*b);
            eng::engine().queuePointer({eng::PointerEvent::Kind::Down, at, kPointerId, 0});
            eng::engine().queuePointer({eng::PointerEvent::Kind::Up, at, kPointerId, 0});
        }
    }
}

}  // namespace rb
