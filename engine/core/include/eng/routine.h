#pragma once
// Routines: C++20 coroutines that run over several frames, owned by a component.
//
//   eng::Routine Blink(Image& img) {
//       for (;;) { img.setEnabled(!img.enabled()); co_await eng::seconds(0.5f); }
//   }
//   startRoutine(Blink(*image));   // the first step runs inside this call
//
// A routine stops when it returns, when stopped through its handle, or when its owner is destroyed
// or deactivated. Stopping a routine from inside its own step is allowed: it ends at its next wait.
#include <coroutine>
#include <functional>
#include <memory>
#include <string>

#include "eng/object.h"

namespace eng {

namespace detail {
struct RoutineState;
}

class Routine {
public:
    struct promise_type {
        detail::RoutineState* state = nullptr;
        std::string failure;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    Handle release() {
        Handle h = h_;
        h_ = {};
        return h;
    }

private:
    explicit Routine(Handle h) : h_(h) {}
    Handle h_;
};

namespace detail {
enum class WaitKind { Frame, Seconds, Until };
struct RoutineState {
    Routine::Handle handle;
    std::shared_ptr<LifeBlock> ownerLife;  // the owning component's life block
    const void* owner = nullptr;
    WaitKind wait = WaitKind::Frame;
    unsigned long long waitFrame = 0;  // resume on a later frame than this one
    double resumeAt = 0;               // scaled game time
    std::function<bool()> until;
    bool running = false;
    bool cancelled = false;
    bool done = false;
};
}  // namespace detail

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};
// Waits until a number of game (scaled) seconds have passed.
struct WaitSeconds {
    float secs;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};
// Waits until the predicate is true, checked once per frame.
struct WaitUntil {
    std::function<bool()> pred;
    bool await_ready() const { return pred(); }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

inline NextFrame nextFrame() {
    return {};
}
inline WaitSeconds seconds(float s) {
    return {s};
}
inline WaitUntil waitUntil(std::function<bool()> pred) {
    return {std::move(pred)};
}

class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::shared_ptr<detail::RoutineState> s) : s_(std::move(s)) {}
    bool running() const { return s_ && !s_->done && !s_->cancelled; }
    explicit operator bool() const { return running(); }
    void stop();

private:
    std::shared_ptr<detail::RoutineState> s_;
};

}  // namespace eng
