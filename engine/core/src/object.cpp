/*
 * Gives an object a shared life block, whose pointer is nulled on destruction, and a list of the
 * events it subscribed to, which it leaves at the same time.
 */
#include "eng/object.h"

namespace eng {

Object::Object() : life_(std::make_shared<detail::LifeBlock>(detail::LifeBlock{this})) {}

Object::~Object() {
    markDestroyed();
    dropSubscriptions();
}

void Object::markDestroyed() {
    life_->obj = nullptr;
}

void Object::trackSubscription(const std::shared_ptr<detail::EventCoreBase>& core) {
    for (auto& w : subscriptions_) {
        if (auto s = w.lock(); s == core) return;
    }
    // Forget events that no longer exist, so the list stays short for long-lived receivers.
    std::erase_if(subscriptions_, [](const std::weak_ptr<detail::EventCoreBase>& w) { return w.expired(); });
    subscriptions_.push_back(core);
}

void Object::dropSubscriptions() {
    // Emptying the member before the loop keeps the iteration valid if dropReceiver leads back
    // into this object's list.
    auto subs = std::move(subscriptions_);
    subscriptions_.clear();
    const void* id = identity();
    for (auto& w : subs) {
        if (auto core = w.lock()) core->dropReceiver(id);
    }
}

}  // namespace eng
