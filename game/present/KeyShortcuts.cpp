#include "present/KeyShortcuts.h"

#include <charconv>

#include "eng/engine.h"
#include "eng/reflect.h"
#include "eng/ui/ui_system.h"
#include "eng/ui/widgets.h"

namespace rb {
namespace {

// The button held in field `field` (entry `index` of a list field, or -1) of a component.
class FieldLookup : public eng::Reflector {
public:
    FieldLookup(std::string_view field, int index) : field_(field), index_(index) {}
    void ref(std::string_view n, const eng::RefBase& r) override {
        if (n == field_ && index_ < 0) found = r.object();
    }
    void refList(std::string_view n, const std::vector<const eng::RefBase*>& list) override {
        if (n == field_ && index_ >= 0 && std::size_t(index_) < list.size()) found = list[std::size_t(index_)]->object();
    }
    eng::Object* found = nullptr;

private:
    std::string_view field_;
    int index_;
};

// "Type.field" or "Type.field[i]": the first live component of that type holding a button there.
eng::Button* resolve(const std::string& path) {
    auto dot = path.find('.');
    std::string type = path.substr(0, dot), field = path.substr(dot + 1);
    int index = -1;
    if (auto open = field.find('['); open != std::string::npos) {
        std::from_chars(field.data() + open + 1, field.data() + field.size() - 1, index);
        field.resize(open);
    }
    for (eng::Component* c : eng::engine().componentsInHierarchy(false)) {
        if (c->typeName() != type) continue;
        FieldLookup look(field, index);
        c->reflect(look);
        if (auto* b = dynamic_cast<eng::Button*>(look.found)) return b;
    }
    return nullptr;
}

}  // namespace

std::vector<std::string> KeyShortcuts::candidates(eng::Key k) {
    switch (k) {
        case eng::Key::Space: return {"SoloLogicUI.startBtu", "PlusButtonUI.plusBtu"};
        case eng::Key::A: return {"SoloLogicUI.A_Btu", "InputBtuTow.A_Btu"};
        case eng::Key::B: return {"SoloLogicUI.B_Btu", "InputBtuTow.B_Btu"};
        // Closing comes first: while the panel is open its cancel button is the one that can be pressed.
        case eng::Key::Escape:
            return {"SettingsPanel.closeBtn", "SceneSytem.cancelBtn", "SceneSytem.sysBtn",
                    "MainUI.mainBtn[3]", "MainUI.mainBtn[2]"};
        default: return {};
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
        if (!eng::engine().keyDown(k)) continue;
        if (eng::Button* b = target(k)) {
            // A tap at the button's centre, handled by the interface next frame like any other.
            eng::Vec2 at = eng::UISystem::screenCenter(*b);
            eng::engine().queuePointer({eng::PointerEvent::Kind::Down, at, kPointerId, 0});
            eng::engine().queuePointer({eng::PointerEvent::Kind::Up, at, kPointerId, 0});
        }
    }
}

}  // namespace rb
