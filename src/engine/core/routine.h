#pragma once
// Step routines as C++20 coroutines. A routine belongs to the component that started it and
// is resumed by the world at the routines step of the frame, in the order routines suspended.
// It ends when that component is destroyed, and also when a component whose member coroutine
// it is running (itself or as an awaited child) is destroyed.
//
//   Routine ConnectionCode::connectionDataTable() {
//     FetchHandle request = world().fetch().get(url);
//     co_await startWWWTimeout(...);          // a child routine: the parent resumes when it ends
//     co_await nextFrame();
//   }
//
// Keep to what g++ 12 compiles reliably: coroutines are named member functions taking their
// parameters by value, and a co_await stands alone in its statement.

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "engine/core/handle.h"

namespace kaiwa {

class Component;
class World;
std::shared_ptr<LifeToken> lifeTokenOf(const Component& c);
struct RoutineRoot;

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct promise_type {
    promise_type() = default;
    // A member coroutine of a component runs that component's code, whichever component
    // started the routine: the routine ends when either is destroyed.
    // (Written as a template with remove_cvref: g++ 12 passes over the plain forms.)
    template <class Self, class... Args>
    requires std::is_base_of_v<Component, std::remove_cvref_t<Self>>
    explicit promise_type(const Self& self, const Args&...) : runs_on(lifeTokenOf(self)) {}

    Handle parent;                // set while a parent awaits this routine
    RoutineRoot* root = nullptr;  // the scheduling record of the outermost routine
    std::exception_ptr error;
    std::shared_ptr<LifeToken> runs_on;  // the component whose member this is, if any

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(Handle h) noexcept {
        // The parent resumes in the same pass in which the child ends.
        if (h.promise().parent) return h.promise().parent;
        return std::noop_coroutine();
      }
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }

  bool valid() const { return static_cast<bool>(handle_); }
  bool done() const { return !handle_ || handle_.done(); }
  Handle handle() const { return handle_; }

  // Awaiting a routine runs it as a child of the awaiting one.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  std::coroutine_handle<> await_suspend(Handle parent) noexcept {
    handle_.promise().parent = parent;
    handle_.promise().root = parent.promise().root;
    return handle_;
  }
  void await_resume() const {
    if (handle_ && handle_.promise().error) std::rethrow_exception(handle_.promise().error);
  }

 private:
  Handle handle_;
};

// What a suspended routine waits for.
struct RoutineRoot {
  World* world = nullptr;
  Routine::Handle leaf;         // the innermost routine that suspended
  std::function<bool()> until;  // empty: one frame
  long long suspended_frame = 0;
  unsigned long long order = 0;  // suspension order within the world
};

// Suspends for one frame: resumes at the routines step of the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// Suspends until the condition holds, checked from the next frame's routines step on.
struct WaitUntil {
  std::function<bool()> condition;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};

inline NextFrame nextFrame() {
  return {};
}
inline WaitUntil waitUntil(std::function<bool()> condition) {
  return {std::move(condition)};
}

}  // namespace kaiwa
