#pragma once
// Reflector: components name their reference fields and events for tools that find things by name
// (scripts pressing "SoloLogicUI.startBtu", the clearing of an object's declared events).
#include <array>
#include <string_view>
#include <vector>

#include "eng/event.h"
#include "eng/object.h"

namespace eng {

class Reflector {
public:
    virtual ~Reflector() = default;
    virtual void ref(std::string_view /*name*/, const RefBase&) {}
    virtual void refList(std::string_view /*name*/, const std::vector<const RefBase*>&) {}
    // Events declared by the class (or its bases). Static events are class-wide.
    virtual void event(std::string_view /*name*/, EventBase&, bool /*isPublic*/, bool /*isStatic*/) {}

    template <class T>
    void list(std::string_view name, const std::vector<Ref<T>>& v) {
        std::vector<const RefBase*> p;
        for (auto& r : v) p.push_back(&r);
        refList(name, p);
    }
    template <class T, std::size_t N>
    void list(std::string_view name, const std::array<Ref<T>, N>& v) {
        std::vector<const RefBase*> p;
        for (auto& r : v) p.push_back(&r);
        refList(name, p);
    }
};

}  // namespace eng

// Reflect a member under its own name, so that the name a script or a clear step looks for cannot
// drift from the member: RB_REF(r, startBtu), RB_LIST(r, btus), RB_EVENT(r, ResetPass, true, true).
#define RB_REF(r, member) (r).ref(#member, member)
#define RB_LIST(r, member) (r).list(#member, member)
#define RB_EVENT(r, member, isPublic, isStatic) (r).event(#member, member, isPublic, isStatic)
