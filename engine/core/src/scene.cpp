/*
 * Creates objects as scene roots or under a given parent, and finds them by slash-separated path,
 * matching the first name among the roots and leaving the rest to the object.
 */
#include "eng/scene.h"

namespace eng {

Scene::Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}

Scene::~Scene() = default;

GameObject& Scene::createObject(std::string name, GameObject* parent) {
    // The child joins its parent's scene, even if that is not this one.
    if (parent) return parent->createChild(std::move(name));
    roots_.push_back(std::make_unique<GameObject>(std::move(name), this));
    return *roots_.back();
}

GameObject* Scene::find(std::string_view path) const {
    std::string_view head = path, rest;
    if (auto slash = path.find('/'); slash != std::string_view::npos) {
        head = path.substr(0, slash);
        rest = path.substr(slash + 1);
    }
    for (auto& r : roots_) {
        if (r->name() == head) {
            if (rest.empty()) return r.get();
            if (auto* f = r->find(rest)) return f;
        }
    }
    return nullptr;
}

}  // namespace eng
