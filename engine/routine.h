#pragma once
// Routines: C++20 coroutines owned by a Behaviour (the engine's "coroutines").
//
//   Routine Blink() {
//     for (int i = 0; i < 3; ++i) {
//       renderer->SetVisible(false);
//       co_await WaitForSeconds{0.25f};      // game time (scaled)
//       renderer->SetVisible(true);
//       co_await NextFrame{};                // resumes in the next frame's routine step
//     }
//     co_await WaitUntil{[this] { return ready_; }};
//     co_await FadeOut();                    // another Routine: waits until it has finished
//   }
//   ... StartRoutine(Blink());
//
// A routine runs at once, inside StartRoutine, up to its first co_await; afterwards it is resumed
// in the routine step of a frame (after Update, before LateUpdate) once its wait is over. It stops
// (its frame is destroyed, locals destructed) when it returns, when StopRoutine/StopAllRoutines is
// called, when its owner is destroyed or when the owner's object is deactivated. Disabling the
// owner does not stop it. An exception escaping a routine is logged and ends that routine.
//
// Any object with `bool KeepWaiting()` can be awaited (polled once per frame in the routine step,
// it must outlive the co_await expression, which a temporary does): packages use this for tweens.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace velmora::engine {

class Behaviour;
class Routine;

/// Resume in the next frame.
struct NextFrame {};
/// Resume once `seconds` of game time (scaled by the time scale) have passed.
struct WaitForSeconds {
  float seconds = 0;
};
/// Resume once `seconds` of unscaled real time have passed.
struct WaitForSecondsRealtime {
  float seconds = 0;
};
/// Resume in the first routine step in which `condition` returns true (checked once per frame,
/// starting in the next frame).
struct WaitUntil {
  std::function<bool()> condition;
};
/// Resume in the first routine step in which `condition` returns false.
struct WaitWhile {
  std::function<bool()> condition;
};

template <class T>
concept RoutineWaitable = requires(T& t) {
  { t.KeepWaiting() } -> std::convertible_to<bool>;
};

namespace detail {
struct RoutineWait {
  enum class Kind { None, Frame, GameTime, RealTime, Poll, Child };
  Kind kind = Kind::None;
  std::uint64_t frame = 0;     // Frame: the frame it suspended in
  double until = 0;            // GameTime / RealTime: the clock value to reach
  std::function<bool()> poll;  // Poll: true when the routine may resume
  std::coroutine_handle<> child;
};
// Clock values for waits (runtime.cpp).
std::uint64_t CurrentFrame();
double CurrentGameTime();
double CurrentRealTime();
}  // namespace detail

/// The return type of a routine. Move-only; owns the coroutine until started.
class Routine {
 public:
  struct promise_type {
    detail::RoutineWait wait;
    std::exception_ptr exception;
    std::coroutine_handle<> parent;  // set while a parent awaits this routine

    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { exception = std::current_exception(); }

    struct Suspend {
      bool await_ready() const noexcept { return false; }
      void await_suspend(std::coroutine_handle<>) const noexcept {}
      void await_resume() const noexcept {}
    };
    Suspend await_transform(NextFrame);
    Suspend await_transform(WaitForSeconds w);
    Suspend await_transform(WaitForSecondsRealtime w);
    Suspend await_transform(WaitUntil w);
    Suspend await_transform(WaitWhile w);
    template <RoutineWaitable T>
    Suspend await_transform(T& waitable) {
      wait = {};
      wait.kind = detail::RoutineWait::Kind::Poll;
      wait.frame = detail::CurrentFrame();
      wait.poll = [&waitable] { return !static_cast<bool>(waitable.KeepWaiting()); };
      return {};
    }
    template <RoutineWaitable T>
    Suspend await_transform(T&& waitable) {
      return await_transform(static_cast<T&>(waitable));
    }
    /// Awaiting another routine: it runs at once up to its first wait; this one resumes when it
    /// has finished.
    struct ChildAwaiter {
      promise_type* self;
      std::coroutine_handle<promise_type> child;  // owned: destroyed by await_resume
      bool await_ready() noexcept;
      bool await_suspend(std::coroutine_handle<>) noexcept;
      void await_resume();
    };
    ChildAwaiter await_transform(Routine&& child);
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  bool valid() const { return static_cast<bool>(handle_); }
  bool done() const { return !handle_ || handle_.done(); }
  Handle release() { return std::exchange(handle_, {}); }

  /// Drives one step: resumes the innermost routine if its wait is over; true when this routine
  /// has finished. Used by the runtime (and tests); rethrows nothing (exceptions end the routine
  /// and are returned through `error`).
  bool Step(std::exception_ptr& error);

 private:
  explicit Routine(Handle h) : handle_(h) {}
  Handle handle_;
};

/// A weak reference to a started routine.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  /// True while the routine is running (started, not finished, not stopped).
  bool running() const;
  explicit operator bool() const { return running(); }

 private:
  friend class Behaviour;
  friend class Runtime;
  struct State;
  explicit RoutineHandle(std::weak_ptr<State> s) : state_(std::move(s)) {}
  std::weak_ptr<State> state_;
};

}  // namespace velmora::engine
