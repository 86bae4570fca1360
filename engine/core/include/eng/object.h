#pragma once
// Object: the base of scene objects and components, and Ref<T>, the handle that knows when its
// target has been destroyed.
//
// An Object owns a small life block; a Ref shares the block, never the object, so refs form no
// ownership cycles and never dangle: once the engine destroys the object, every Ref to it reads null.
#include <memory>
#include <type_traits>
#include <vector>

namespace eng {

class Object;

namespace detail {
struct LifeBlock {
    Object* obj;
};
// Type-erased view of an event, so an Object can drop the handlers it still holds when it dies.
struct EventCoreBase {
    virtual ~EventCoreBase() = default;
    virtual void dropReceiver(const void* receiver) = 0;
};
}  // namespace detail

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // True once destruction has taken effect; a Ref to this object then reads null.
    bool isDestroyed() const { return life_->obj == nullptr; }

    const std::shared_ptr<detail::LifeBlock>& lifeBlock() const { return life_; }

    // The address events use to recognise this object as a receiver: its Object part, whatever
    // pointer type the subscriber used.
    const void* identity() const { return static_cast<const void*>(this); }

private:
    // The subscription bookkeeping, for Event and the engine only.
    friend class Engine;
    template <class... Args>
    friend class Event;
    // Called by Event when this object subscribes; the subscription is dropped when the object dies.
    void trackSubscription(const std::shared_ptr<detail::EventCoreBase>& core);
    // Drops every handler this object still holds in any event. Runs at destruction.
    void dropSubscriptions();

    // Marks the object destroyed (Refs read null) before its memory goes.
    void markDestroyed();

    std::shared_ptr<detail::LifeBlock> life_;
    std::vector<std::weak_ptr<detail::EventCoreBase>> subscriptions_;
};

// Converts a pointer to anything that is an Object (also through an interface) to its Object.
template <class T>
Object* asObject(T* p) {
    if (!p) return nullptr;
    if constexpr (std::is_base_of_v<Object, T>) {
        return const_cast<Object*>(static_cast<const Object*>(p));
    } else {
        return const_cast<Object*>(dynamic_cast<const Object*>(p));
    }
}

// Untyped part of a Ref, for code that walks references without knowing their types.
class RefBase {
public:
    Object* object() const { return (life_ && life_->obj) ? life_->obj : nullptr; }
    // A target was set and has since been destroyed.
    bool isDestroyed() const { return life_ && !life_->obj; }
    // A target was ever set (alive or destroyed).
    bool isSet() const { return life_ != nullptr; }

protected:
    std::shared_ptr<detail::LifeBlock> life_;
};

template <class T>
class Ref : public RefBase {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { reset(p); }
    Ref(T& p) { reset(&p); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) {
        reset(other.get());
        if (!other.get() && other.isSet()) life_ = other.rawLife();
    }

    void reset(T* p = nullptr) {
        ptr_ = p;
        Object* o = asObject(p);
        life_ = o ? o->lifeBlock() : nullptr;
    }

    T* get() const { return (life_ && life_->obj) ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }

    // Same target (both may be destroyed).
    bool operator==(const Ref& o) const { return life_ == o.life_; }
    bool operator==(const T* p) const { return get() == p; }

    template <class U>
    Ref<U> as() const {
        return Ref<U>(dynamic_cast<U*>(get()));
    }

    const std::shared_ptr<detail::LifeBlock>& rawLife() const { return life_; }

private:
    T* ptr_ = nullptr;
};

}  // namespace eng
