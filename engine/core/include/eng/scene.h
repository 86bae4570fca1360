#pragma once
// Scene: the objects of one level or menu. Scenes are made by builder functions (our level
// editor), listed in the build list by index and name.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "eng/game_object.h"

namespace eng {

class Scene {
public:
    Scene(std::string name, int buildIndex);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    // True once the scene has been built and handed to the engine (its objects awake).
    bool isLoaded() const { return loaded_; }

    GameObject& createObject(std::string name, GameObject* parent = nullptr);
    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
    // Root object by name, or a path "root/child/...".
    GameObject* find(std::string_view path) const;

private:
    friend class Engine;
    friend class GameObject;
    std::string name_;
    int buildIndex_;
    bool loaded_ = false;
    std::vector<std::unique_ptr<GameObject>> roots_;
};

using SceneBuilder = std::function<void(Scene&)>;

struct SceneEntry {
    std::string name;
    SceneBuilder build;
};

// A template for objects made at run time: a function that fills a fresh root object.
struct Prefab {
    std::string name;
    std::function<void(GameObject&)> build;
    explicit operator bool() const { return static_cast<bool>(build); }
};

// A background scene load; done once the new scene has replaced the old one.
class AsyncLoad {
public:
    bool isDone() const { return done_; }
    float progress() const { return done_ ? 1.0f : 0.5f; }

private:
    friend class Engine;
    bool done_ = false;
};

}  // namespace eng
