#pragma once
// Handles are the engine's references to objects and components: they turn null as soon as
// their target is destroyed (not when its memory is freed at the frame's end), so code that
// keeps a reference across frames can never reach a dead or freed target.

#include <memory>

namespace kaiwa {

struct LifeToken {
  bool alive = true;
};

template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(T* target, std::shared_ptr<LifeToken> token) : target_(target), token_(std::move(token)) {}

  T* get() const { return token_ && token_->alive ? target_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  void reset() {
    target_ = nullptr;
    token_.reset();
  }
  // The live target at `target`. Once the target is dead its memory may hold another object,
  // so an address alone no longer tells the two apart: compare handles for that.
  bool refersTo(const T* target) const { return target && get() == target; }
  // Same target (same life, not just the same address), whether or not it is still alive.
  template <class U>
  bool refersTo(const Handle<U>& other) const {
    return token_ && token_ == other.token_;
  }

  template <class U>
  Handle<U> as() const {
    return Handle<U>(dynamic_cast<U*>(get()), token_);
  }

 private:
  template <class U>
  friend class Handle;
  T* target_ = nullptr;
  std::shared_ptr<LifeToken> token_;
};

}  // namespace kaiwa
