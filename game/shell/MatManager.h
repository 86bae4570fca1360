#pragma once
// MatManager: the scene services' registry. Publishes GetMaterial, Setting and TextManager from its own
// object and starts them, before any component of its scene starts (it runs first in early start-up).
// Its awake needs the services themselves, so it is defined in boot (MatManagerAwake.cpp).
#include "eng/component.h"
#include "eng/object.h"

namespace rb {

class GetMaterial;
class Setting;
class TextManager;

class MatManager : public eng::Component {
    RB_COMPONENT(MatManager)
public:
    static inline eng::Ref<GetMaterial> Mat;
    static inline eng::Ref<Setting> Set;
    static inline eng::Ref<TextManager> Tex;

    int executionOrder() const override { return -2000; }
    void awake() override;
};

}  // namespace rb
