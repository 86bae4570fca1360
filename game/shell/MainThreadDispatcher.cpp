#include "shell/MainThreadDispatcher.h"

#include <exception>
#include <memory>
#include <stdexcept>
#include <string>

#include "eng/application.h"
#include "eng/engine.h"
#include "eng/game_object.h"
#include "eng/log.h"

namespace rb {

eng::Ref<MainThreadDispatcher> MainThreadDispatcher::instance_;
std::atomic<bool> MainThreadDispatcher::hasInstance_{false};

// A function-local static is built on first use, once even under concurrent calls, so a post made
// during static initialisation still finds a constructed queue.
MainThreadDispatcher::Queue& MainThreadDispatcher::frameQueue() {
    static Queue q;
    return q;
}
MainThreadDispatcher::Queue& MainThreadDispatcher::lateQueue() {
    static Queue q;
    return q;
}
MainThreadDispatcher::Queue& MainThreadDispatcher::fixedQueue() {
    static Queue q;
    return q;
}

MainThreadDispatcher* MainThreadDispatcher::Instance() {
    return instance_.get();
}

void MainThreadDispatcher::Create([[maybe_unused]] bool visible) {
    // Disabling the dispatcher clears instance_, so a later call gets past this test and makes a
    // new object.
    if (instance_) return;
    if (!eng::Engine::exists() || eng::Application::isQuitting()) return;
    eng::Engine& engine = eng::Engine::current();
    eng::GameObject& go = engine.createObject("MainThreadExecuter");
    engine.dontDestroyOnLoad(go);
    instance_ = &go.addComponent<MainThreadDispatcher>();
    hasInstance_ = true;
}

void MainThreadDispatcher::post(Queue& q, Action action) {
    if (!action) throw std::invalid_argument("action");
    std::lock_guard lock(q.mutex);
    q.actions.push_back(std::move(action));
    q.empty.store(false, std::memory_order_release);
}

void MainThreadDispatcher::Post(Action action) {
    post(frameQueue(), std::move(action));
}
void MainThreadDispatcher::PostLate(Action action) {
    post(lateQueue(), std::move(action));
}
void MainThreadDispatcher::PostFixed(Action action) {
    post(fixedQueue(), std::move(action));
}

void MainThreadDispatcher::PostRoutine(eng::Routine routine) {
    // Checked on the posting thread to drop the routine early; the action checks again because the
    // dispatcher may go away before it runs.
    if (!hasInstance_.load(std::memory_order_acquire)) return;
    // Actions must be copyable; the routine is not, so the action shares it.
    auto held = std::make_shared<eng::Routine>(std::move(routine));
    Post([held] {
        if (MainThreadDispatcher* d = Instance()) d->startRoutine(std::move(*held));
    });
}

void MainThreadDispatcher::run(Queue& q, std::vector<Action>& copy) {
    // Fast path without the lock: a post racing with this read only waits for the next step.
    if (q.empty.load(std::memory_order_acquire)) return;
    // Must precede the swap, which hands this vector to the queue: actions left in it would run a
    // second time. Until then, the last batch and its captures stay alive.
    copy.clear();
    {
        std::lock_guard lock(q.mutex);
        copy.swap(q.actions);
        // Set while the lock is held. After unlocking, it could overwrite the false of a post that
        // had just slipped in, stranding that action until another post.
        q.empty.store(true, std::memory_order_release);
    }
    for (auto& action : copy) {
        // One failing action must not lose the ones after it.
        try {
            action();
        } catch (const std::exception& e) {
            eng::Log::error(displayString() + " action failed: " + e.what());
        } catch (...) {
            eng::Log::error(displayString() + " action failed.");
        }
    }
}

void MainThreadDispatcher::awake() {
    // Only a root object can survive a load; one placed under another object stays with its scene.
    if (!gameObject().parent()) eng::Engine::current().dontDestroyOnLoad(gameObject());
}

void MainThreadDispatcher::update() {
    run(frameQueue(), frameCopy_);
}
void MainThreadDispatcher::lateUpdate() {
    run(lateQueue(), lateCopy_);
    // Work left queued runs in the next step, which the window must not sleep through. (Work posted
    // from another thread while it sleeps waits for its next wake-up, a second at most.)
    auto queued = [](Queue& q) { return !q.empty.load(std::memory_order_acquire); };
    if (queued(frameQueue()) || queued(lateQueue()) || queued(fixedQueue())) eng::engine().stayAwake();
}
void MainThreadDispatcher::fixedUpdate() {
    run(fixedQueue(), fixedCopy_);
}

void MainThreadDispatcher::release() {
    // Another dispatcher component going away must not unregister the current one. The test also
    // makes the second call, from onDestroy after onDisable, harmless.
    if (instance_.get() == this) {
        instance_.reset();
        hasInstance_ = false;
    }
}

void MainThreadDispatcher::onDisable() {
    release();
}
void MainThreadDispatcher::onDestroy() {
    release();
}

}  // namespace rb
