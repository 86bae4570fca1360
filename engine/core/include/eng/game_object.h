#pragma once
// GameObject: a named, tagged node of a scene with a transform, components and ordered children.
// The scene owns root objects, an object owns its children and components; child order is
// meaningful (child i is bit i, stage i, slot i).
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "eng/component.h"
#include "eng/object.h"
#include "eng/transform.h"

namespace eng {

class Scene;
class Engine;

class GameObject : public Object {
public:
    GameObject(std::string name, Scene* scene);
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t) { tag_ = std::move(t); }
    bool compareTag(std::string_view t) const { return tag_ == t; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void setActive(bool on);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    Scene* scene() const { return scene_; }
    GameObject* parent() const { return parent_; }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    std::size_t childCount() const { return children_.size(); }
    GameObject* child(std::size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
    int siblingIndex() const;
    // A new child, last in child order.
    GameObject& createChild(std::string name);
    // Moves this object under another parent (null: to its scene's roots), keeping its world position.
    void setParent(GameObject* newParent);
    // Child by name, or a path of names separated by '/'.
    GameObject* find(std::string_view path) const;

    template <class T, class... A>
    T& addComponent(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        // &T::update names Component's own step unless T or a base below it declares one.
        c->noFixedUpdate_ = std::is_same_v<decltype(&T::fixedUpdate), void (Component::*)()>;
        c->noUpdate_ = std::is_same_v<decltype(&T::update), void (Component::*)()>;
        c->noLateUpdate_ = std::is_same_v<decltype(&T::lateUpdate), void (Component::*)()>;
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // This object first, then its parents, nearest first.
    template <class T>
    T* getComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parent_)
            if (auto* t = o->getComponent<T>()) return t;
        return nullptr;
    }
    // This object first, then its subtree depth first in child order.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* t = getComponent<T>()) return t;
        for (auto& c : children_)
            if (auto* t = c->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collect<T>(out, includeInactive);
        return out;
    }

    // Deferred: the object and its subtree go at the end of the frame.
    void destroy();
    bool destroyRequested() const { return destroyRequested_; }

    // Runs every component's editor set-up, depth first (what a level editor does on placing it).
    void editorSetupAll();

    void notifyTransformChanged(MoveKind kind);

private:
    friend class Engine;
    friend class Scene;
    void attach(std::unique_ptr<Component> c);
    template <class T>
    void collect(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (auto& ch : children_) ch->collect<T>(out, includeInactive);
    }

    std::string name_;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool destroyRequested_ = false;
    Scene* scene_;
    GameObject* parent_ = nullptr;
    Transform transform_{*this};
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<std::unique_ptr<GameObject>> children_;
};

}  // namespace eng
