#pragma once
// Event<Args...>: the game's multicast event.
//
// Contract (the game relies on every point):
// - subscribe appends; the same handler may stand in the list more than once;
// - unsubscribe removes the last equal entry (same receiver and same operation); no-op when absent;
// - raise calls, in subscription order, the handlers present when the raise began; handlers may
//   subscribe or unsubscribe anything, themselves included, while it runs; an unsubscribed handler
//   of that snapshot is still called in that raise, a newly subscribed one is not;
// - raising an event without handlers does nothing.
// Safety net on top: a handler whose receiver Object is destroyed is dropped at once (also from a
// raise in progress), so no handler outlives its receiver.
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>
#include <typeindex>
#include <vector>

#include "eng/object.h"

namespace eng {

// Identity of a handler: the receiver and the operation. Two handlers are equal when both match.
struct HandlerKey {
    const void* receiver = nullptr;
    std::type_index op = typeid(void);
    std::array<unsigned char, 16> bytes{};

    bool operator==(const HandlerKey& o) const {
        return receiver == o.receiver && op == o.op && bytes == o.bytes;
    }

    template <class C, class F>
    static HandlerKey member(const void* receiver, F C::*fn) {
        static_assert(sizeof(fn) <= 16, "member function pointer too large for a handler key");
        HandlerKey k;
        k.receiver = receiver;
        k.op = typeid(C);
        std::memcpy(k.bytes.data(), &fn, sizeof(fn));
        return k;
    }
    // A handler that is not a member function, named by a tag unique within its receiver.
    static HandlerKey tagged(const void* receiver, std::string_view tag);
    // A handler nobody can name again (only clearing the event removes it).
    static HandlerKey anonymous();
};

namespace detail {
// The identity events use for a receiver: its Object part when it is an Object, else its address.
template <class R>
const void* receiverId(const R* r) {
    if constexpr (std::is_base_of_v<Object, R>) {
        return static_cast<const Object*>(r)->identity();
    } else if constexpr (std::is_polymorphic_v<R>) {
        if (auto* o = dynamic_cast<const Object*>(r)) return o->identity();
        return dynamic_cast<const void*>(r);
    } else {
        return r;
    }
}
template <class R>
Object* receiverObject(R* r) {
    if constexpr (std::is_base_of_v<Object, R> || std::is_polymorphic_v<R>) {
        return asObject(r);
    } else {
        return nullptr;
    }
}
}  // namespace detail

// Type-erased operations on any event, for code that walks a component's declared events.
class EventBase {
public:
    virtual ~EventBase() = default;
    virtual std::vector<HandlerKey> handlerKeys() const = 0;
    virtual bool unsubscribeKey(const HandlerKey& key) = 0;
    virtual std::size_t count() const = 0;
    virtual void clear() = 0;
    bool empty() const { return count() == 0; }
};

template <class... Args>
class Event : public EventBase {
public:
    using Fn = std::function<void(Args...)>;

    struct Handler {
        HandlerKey key;
        Fn fn;
        std::shared_ptr<detail::LifeBlock> owner;  // receiver Object, if any
    };

    Event() : core_(std::make_shared<Core>()) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // ---- member-function handlers: (receiver, &Class::Operation)
    template <class R, class C, class Ret, class... P>
    void subscribe(R* r, Ret (C::*fn)(P...)) {
        subscribeMember<C>(r, fn);
    }
    template <class R, class C, class Ret, class... P>
    void subscribe(R* r, Ret (C::*fn)(P...) const) {
        subscribeMember<C>(r, fn);
    }
    template <class R, class C, class Ret, class... P>
    bool unsubscribe(R* r, Ret (C::*fn)(P...)) {
        return unsubscribe(HandlerKey::member<C>(detail::receiverId(r), fn));
    }
    template <class R, class C, class Ret, class... P>
    bool unsubscribe(R* r, Ret (C::*fn)(P...) const) {
        return unsubscribe(HandlerKey::member<C>(detail::receiverId(r), fn));
    }

    // ---- named handlers: (receiver, tag, callable); receiver may be null
    template <class R>
    void subscribe(R* r, std::string_view tag, Fn fn) {
        add(Handler{HandlerKey::tagged(r ? detail::receiverId(r) : nullptr, tag), std::move(fn), ownerOf(r)});
    }
    template <class R>
    bool unsubscribe(R* r, std::string_view tag) {
        return unsubscribe(HandlerKey::tagged(r ? detail::receiverId(r) : nullptr, tag));
    }

    // A handler that can only be removed by clearing the event.
    void subscribe(Fn fn) { add(Handler{HandlerKey::anonymous(), std::move(fn), nullptr}); }

    void subscribe(const Handler& h) {
        if (h.owner && !h.owner->obj) return;  // receiver already gone
        add(h);
    }
    // Adds every handler of a list, in order (hands over a list "as it stands").
    void subscribeAll(const std::vector<Handler>& hs) {
        for (auto& h : hs) subscribe(h);
    }

    bool unsubscribe(const HandlerKey& key) {
        auto& v = core_->entries;
        for (auto it = v.rbegin(); it != v.rend(); ++it) {
            if ((*it)->h.key == key) {
                v.erase(std::next(it).base());
                return true;
            }
        }
        return false;
    }

    // Calls the handlers present now, in order, with the same arguments.
    void raise(Args... args) const {
        if (core_->entries.empty()) return;
        auto core = core_;  // keeps the list alive even if a handler ends this event's owner
        auto snapshot = core->entries;
        for (auto& e : snapshot) {
            if (!e->dropped) e->h.fn(args...);
        }
    }
    void operator()(Args... args) const { raise(args...); }

    std::vector<Handler> handlers() const {
        std::vector<Handler> out;
        for (auto& e : core_->entries) out.push_back(e->h);
        return out;
    }

    bool contains(const HandlerKey& key) const {
        for (auto& e : core_->entries)
            if (e->h.key == key) return true;
        return false;
    }

    std::vector<HandlerKey> handlerKeys() const override {
        std::vector<HandlerKey> out;
        for (auto& e : core_->entries) out.push_back(e->h.key);
        return out;
    }
    bool unsubscribeKey(const HandlerKey& key) override { return unsubscribe(key); }
    std::size_t count() const override { return core_->entries.size(); }
    void clear() override { core_->entries.clear(); }

private:
    struct Entry {
        Handler h;
        bool dropped = false;  // receiver destroyed: never call again
    };
    struct Core : detail::EventCoreBase {
        std::vector<std::shared_ptr<Entry>> entries;
        void dropReceiver(const void* receiver) override {
            std::erase_if(entries, [receiver](const std::shared_ptr<Entry>& e) {
                if (e->h.key.receiver != receiver) return false;
                e->dropped = true;
                return true;
            });
        }
    };

    template <class R>
    static std::shared_ptr<detail::LifeBlock> ownerOf(R* r) {
        if (!r) return nullptr;
        Object* o = detail::receiverObject(const_cast<std::remove_const_t<R>*>(r));
        return o ? o->lifeBlock() : nullptr;
    }

    template <class C, class R, class F>
    void subscribeMember(R* r, F fn) {
        add(Handler{HandlerKey::member<C>(detail::receiverId(r), fn),
                    [r, fn](Args... a) { std::invoke(fn, r, a...); }, ownerOf(r)});
    }

    void add(Handler h) {
        if (h.owner && h.owner->obj) h.owner->obj->trackSubscription(core_);
        core_->entries.push_back(std::make_shared<Entry>(Entry{std::move(h)}));
    }

    std::shared_ptr<Core> core_;
};

}  // namespace eng
