#include "eng/game_object.h"

#include <algorithm>

#include "eng/engine.h"
#include "eng/log.h"
#include "eng/scene.h"

namespace eng {

GameObject::GameObject(std::string name, Scene* scene) : name_(std::move(name)), scene_(scene) {}

GameObject::~GameObject() {
    // Children and components go with their owner; their Refs read null from here on.
    children_.clear();
    // Cleared second, so this object's components still exist while its subtree is torn down.
    components_.clear();
}

bool GameObject::activeInHierarchy() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (!o->activeSelf_) return false;
    return true;
}

void GameObject::setActive(bool on) {
    if (activeSelf_ == on) return;
    // Under an inactive ancestor the switch is stored, but the effective state stays off either
    // way, so the engine hears nothing.
    bool parentActive = !parent_ || parent_->activeInHierarchy();
    activeSelf_ = on;
    if (parentActive && Engine::exists() && Engine::current().isLive(*this))
        Engine::current().activationChanged(*this, on);
}

int GameObject::siblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : scene_->roots_;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return int(i);
    return -1;
}

GameObject& GameObject::createChild(std::string name) {
    auto child = std::make_unique<GameObject>(std::move(name), scene_);
    child->parent_ = this;
    GameObject& ref = *child;
    children_.push_back(std::move(child));
    return ref;
}

namespace {
// The write to scene_ comes in as a function pointer because this free function has no access to
// the private field; the lambda in setParent does.
void setSceneRecursive(GameObject& go, Scene* s, void (*assign)(GameObject&, Scene*)) {
    assign(go, s);
    for (auto& c : go.children()) setSceneRecursive(*c, s, assign);
}
}  // namespace

void GameObject::setParent(GameObject* newParent) {
    if (newParent == parent_) return;
    for (GameObject* p = newParent; p; p = p->parent_)
        if (p == this) return;  // would make a cycle
    Vec3 world = transform_.position();
    bool wasActive = activeInHierarchy();
    auto& from = parent_ ? parent_->children_ : scene_->roots_;
    auto it = std::find_if(from.begin(), from.end(), [this](auto& p) { return p.get() == this; });
    if (it == from.end()) return;
    std::unique_ptr<GameObject> self = std::move(*it);
    from.erase(it);
    parent_ = newParent;
    if (newParent) {
        if (newParent->scene_ != scene_)
            setSceneRecursive(*this, newParent->scene_, [](GameObject& g, Scene* s) { g.scene_ = s; });
        newParent->children_.push_back(std::move(self));
    } else {
        scene_->roots_.push_back(std::move(self));
    }
    transform_.setPosition(world);
    transform_.parentChanged();
    if (Engine::exists()) Engine::current().hierarchyChanged();
    bool nowActive = activeInHierarchy();
    if (wasActive != nowActive && Engine::exists() && Engine::current().isLive(*this))
        Engine::current().activationChanged(*this, nowActive);
}

// Siblings may share a name: for "Arm/Hand" a first Arm without a Hand is passed over and the next
// Arm is tried. A trailing slash leaves rest empty, so "Arm/" finds Arm itself.
GameObject* GameObject::find(std::string_view path) const {
    std::string_view head = path, rest;
    if (auto slash = path.find('/'); slash != std::string_view::npos) {
        head = path.substr(0, slash);
        rest = path.substr(slash + 1);
    }
    for (auto& c : children_) {
        if (c->name_ == head) {
            if (rest.empty()) return c.get();
            if (auto* f = c->find(rest)) return f;
        }
    }
    return nullptr;
}

void GameObject::attach(std::unique_ptr<Component> c) {
    c->go_ = this;
    Component& ref = *c;
    components_.push_back(std::move(c));
    if (Engine::exists()) Engine::current().componentAttached(ref);
}

// Deletes nothing here: the flag makes repeated calls harmless and the engine receives a single
// request.
void GameObject::destroy() {
    if (destroyRequested_) return;
    destroyRequested_ = true;
    if (Engine::exists()) Engine::current().requestDestroy(*this);
}

void GameObject::editorSetupAll() {
    for (auto& c : components_) c->editorSetup();
    for (auto& ch : children_) ch->editorSetupAll();
}

void GameObject::notifyTransformChanged(MoveKind kind) {
    for (auto& c : components_) c->onTransformChanged(kind);
}

}  // namespace eng
