#pragma once
#include <memory>

namespace platform {

// A weak reference that reads as empty once its element or component is destroyed.
// Hold these across frames, never raw pointers.
template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(const std::shared_ptr<T>& p) : p_(p) {}
    template <class U>
    Handle(const Handle<U>& other) : p_(other.weak()) {}

    T* get() const { return p_.lock().get(); }
    T* operator->() const { return get(); }
    explicit operator bool() const { return !p_.expired(); }
    bool expired() const { return p_.expired(); }
    void reset() { p_.reset(); }
    const std::weak_ptr<T>& weak() const { return p_; }
    bool operator==(const Handle& o) const { return !p_.owner_before(o.p_) && !o.p_.owner_before(p_); }

private:
    std::weak_ptr<T> p_;
};

}  // namespace platform
