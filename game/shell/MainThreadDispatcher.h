#pragma once
// MainThreadDispatcher: runs work posted from any thread on the main thread, at three points of the
// frame: update (frame queue), lateUpdate (late queue) and each fixed step (fixed-step queue).
//
// Each queue has its own lock, held only to append or to take the whole queue; the actions run
// afterwards, outside the lock, in posting order. Work posted while a queue's actions run waits for
// that queue's next step. Posting is the only operation meant for other threads.
#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

#include "eng/component.h"
#include "eng/object.h"
#include "eng/routine.h"

namespace rb {

class MainThreadDispatcher : public eng::Component {
    RB_COMPONENT(MainThreadDispatcher)
public:
    using Action = std::function<void()>;

    // The dispatcher made by Create, or null (none made, destroyed, or disabled since). Main thread.
    static MainThreadDispatcher* Instance();
    // Makes the dispatcher on an object of its own that survives scene loads, unless one exists or
    // the program is quitting. Main thread. `visible` is kept for callers: our hierarchy has no
    // hidden objects, so the object is always listed.
    static void Create(bool visible = false);

    // Any thread. An empty action throws std::invalid_argument("action").
    static void Post(Action action);
    static void PostLate(Action action);
    static void PostFixed(Action action);
    // Any thread. Queues, on the frame queue, the start of the routine on the dispatcher; does nothing
    // when there is no dispatcher (now, or when the queue runs).
    static void PostRoutine(eng::Routine routine);

    void awake() override;
    void update() override;
    void lateUpdate() override;
    void fixedUpdate() override;
    void onDisable() override;
    void onDestroy() override;

private:
    struct Queue {
        std::mutex mutex;
        std::vector<Action> actions;
        std::atomic<bool> empty{true};
    };
    static Queue& frameQueue();
    static Queue& lateQueue();
    static Queue& fixedQueue();
    static void post(Queue& q, Action action);
    void run(Queue& q, std::vector<Action>& copy);
    void release();

    // The work taken from each queue in the current step.
    std::vector<Action> frameCopy_, lateCopy_, fixedCopy_;

    static eng::Ref<MainThreadDispatcher> instance_;  // main thread only
    static std::atomic<bool> hasInstance_;            // readable from any thread
};

}  // namespace rb
