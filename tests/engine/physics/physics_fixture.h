/*
 * Builds small contact scenes and turns trigger callbacks into text that tests can compare. The
 * builder helpers give each object a collider and a logging component that points at the fixture's
 * one log, so the line order is the order in which callbacks ran across the scene. A Rigidbody
 * makes an object a body; without one its collider is a volume. Tests typically build a scene,
 * move things, run a frame, then read the log, emptying it between phases so that old lines don't
 * count again.
 */
#pragma once
// Fixture scenes for contact tests: balls (kinematic bodies), sphere and box volumes, and a component
// that writes every onTriggerEnter it hears into one shared log.
#include <functional>
#include <string>
#include <vector>

#include "eng/game_object.h"
#include "eng/physics/collider.h"
#include "eng/physics/physics_world.h"
#include "eng/physics/rigidbody.h"
#include "test_support.h"

namespace phystest {

// Body side: "ball>wall"; volume side: "wall<ball".
class TriggerLog : public eng::Component {
    RB_COMPONENT(TriggerLog)

public:
    // The log is borrowed, not owned, so it must outlive every callback. The optional action lets
    // a test change the scene from inside a callback.
    explicit TriggerLog(std::vector<std::string>* log, std::function<void(eng::Collider&)> then = {})
        : log_(log), then_(std::move(then)) {}
    void onTriggerEnter(eng::Collider& other) override {
        // Looked up at each event rather than stored, because adding or removing a Rigidbody
        // changes the side an object reports from. With no collider the line takes the volume
        // form.
        bool body = ownCollider() && ownCollider()->isBody();
        // Written before the action runs, so an entry is on record even when the action disables
        // or destroys one of the two objects.
        log_->push_back(gameObject().name() + (body ? ">" : "<") + other.gameObject().name());
        if (then_) then_(other);
    }

private:
    eng::Collider* ownCollider() const { return gameObject().getComponent<eng::Collider>(); }
    std::vector<std::string>* log_;
    std::function<void(eng::Collider&)> then_;
};

class Contacts : public rbtest::EngineTest {
protected:
    std::vector<std::string> log;

    eng::PhysicsWorld& world() { return engine.subsystem<eng::PhysicsWorld>(); }

    // A ball: a kinematic body with a sphere collider, as the game's ball template has.
    eng::GameObject& ball(eng::Scene& s, const std::string& name, eng::Vec3 at, float radius = 0.25f,
                          std::function<void(eng::Collider&)> then = {}) {
        return makeBall(s.createObject(name), at, radius, std::move(then));
    }
    // Split from ball() so that a prefab factory, which is handed an existing object, can build
    // the same ball.
    eng::GameObject& makeBall(eng::GameObject& g, eng::Vec3 at, float radius = 0.25f,
                              std::function<void(eng::Collider&)> then = {}) {
        g.transform().setPosition(at);
        auto& rb = g.addComponent<eng::Rigidbody>();
        rb.isKinematic = true;
        rb.useGravity = false;
        g.addComponent<eng::SphereCollider>(eng::Vec3(0, 0, 0), radius).isTrigger = true;
        g.addComponent<TriggerLog>(&log, std::move(then));
        return g;
    }
    eng::GameObject& sphere(eng::Scene& s, const std::string& name, eng::Vec3 at, float radius,
                            std::function<void(eng::Collider&)> then = {}) {
        auto& g = s.createObject(name);
        g.transform().setPosition(at);
        // No Rigidbody is added, which is what makes this a volume.
        g.addComponent<eng::SphereCollider>(eng::Vec3(0, 0, 0), radius);
        g.addComponent<TriggerLog>(&log, std::move(then));
        return g;
    }
    eng::GameObject& box(eng::Scene& s, const std::string& name, eng::Vec3 at, eng::Vec3 size,
                         eng::Vec3 euler = {0, 0, 0}, eng::Vec3 scale = {1, 1, 1}) {
        auto& g = s.createObject(name);
        g.transform().setPosition(at);
        g.transform().setLocalEulerAngles(euler);
        g.transform().setLocalScale(scale);
        g.addComponent<eng::BoxCollider>(eng::Vec3(0, 0, 0), size);
        g.addComponent<TriggerLog>(&log);
        return g;
    }

    // The object must exist, since the result is dereferenced unchecked. To test for absence, call
    // the scene's own find and compare with nullptr.
    eng::GameObject& find(const std::string& name) { return *engine.activeScene().find(name); }
    eng::Collider& collider(const std::string& name) { return *find(name).getComponent<eng::Collider>(); }

    // Names of the volumes the body overlaps now.
    std::vector<std::string> inside(const std::string& body) {
        std::vector<std::string> out;
        for (eng::Collider* c : world().overlapping(collider(body))) out.push_back(c->gameObject().name());
        return out;
    }
    // Only the body-side lines, which carry the order of a body's path.
    std::vector<std::string> entries() const {
        std::vector<std::string> out;
        for (auto& l : log)
            if (l.find('>') != std::string::npos) out.push_back(l);
        return out;
    }
    std::vector<std::string> take() {
        auto out = std::move(log);
        // A moved-from vector has no guaranteed contents, so clearing it makes sure the next phase
        // starts empty.
        log.clear();
        return out;
    }
};

using Lines = std::vector<std::string>;

}  // namespace phystest
