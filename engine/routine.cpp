/*
 * Decides when a suspended coroutine may continue. Awaiting a time, frame or condition writes a
 * wait record into the routine's promise; Step later follows child waits down to the innermost
 * routine, tests its record and resumes it once the wait is over. A finished child lets its parent
 * continue in the same step, and its exception is rethrown inside the parent.
 */
#include "engine/routine.h"

namespace velmora::engine {
namespace {
// Absorbs rounding in summed clocks: ten frames of 0.1 add up to 0.9999999999999999, which must
// still satisfy a wait until 1.0.
constexpr double kEpsilon = 1e-9;

using Wait = detail::RoutineWait;

bool Ready(const Wait& w) {
  switch (w.kind) {
    case Wait::Kind::None:
      return true;
    case Wait::Kind::Frame:
      return detail::CurrentFrame() > w.frame;
    case Wait::Kind::GameTime:
      return detail::CurrentGameTime() + kEpsilon >= w.until;
    case Wait::Kind::RealTime:
      return detail::CurrentRealTime() + kEpsilon >= w.until;
    case Wait::Kind::Poll:
      // The frame test comes first, so the condition is not even called in the frame the wait
      // began.
      return detail::CurrentFrame() > w.frame && w.poll();
    case Wait::Kind::Child:
      return false;
  }
  return true;
}

// Resumes the innermost waiting routine when its wait is over; true when `h` has finished.
bool StepHandle(Routine::Handle h) {
  Routine::promise_type& p = h.promise();
  if (p.wait.kind == Wait::Kind::Child) {
    auto child = Routine::Handle::from_address(p.wait.child.address());
    if (!child.done() && !StepHandle(child)) return false;
    // The child finished: the parent continues now (its await_resume collects the child).
  } else if (!Ready(p.wait)) {
    return false;
  }
  // Cleared before resuming, because the coroutine may write its next wait during resume(). It
  // also drops the child handle, which await_resume is about to destroy.
  p.wait = {};
  h.resume();
  return h.done();
}
}  // namespace

Routine::promise_type::Suspend Routine::promise_type::await_transform(NextFrame) {
  wait = {};
  wait.kind = Wait::Kind::Frame;
  wait.frame = detail::CurrentFrame();
  return {};
}

Routine::promise_type::Suspend Routine::promise_type::await_transform(WaitForSeconds w) {
  wait = {};
  wait.kind = Wait::Kind::GameTime;
  wait.until = detail::CurrentGameTime() + w.seconds;
  // A wait never resumes within the frame it began in.
  if (w.seconds <= 0) {
    wait.kind = Wait::Kind::Frame;
    wait.frame = detail::CurrentFrame();
  }
  return {};
}

Routine::promise_type::Suspend Routine::promise_type::await_transform(WaitForSecondsRealtime w) {
  wait = {};
  wait.kind = Wait::Kind::RealTime;
  wait.until = detail::CurrentRealTime() + w.seconds;
  if (w.seconds <= 0) {
    wait.kind = Wait::Kind::Frame;
    wait.frame = detail::CurrentFrame();
  }
  return {};
}

Routine::promise_type::Suspend Routine::promise_type::await_transform(WaitUntil w) {
  wait = {};
  wait.kind = Wait::Kind::Poll;
  wait.frame = detail::CurrentFrame();
  wait.poll = std::move(w.condition);
  return {};
}

Routine::promise_type::Suspend Routine::promise_type::await_transform(WaitWhile w) {
  wait = {};
  wait.kind = Wait::Kind::Poll;
  wait.frame = detail::CurrentFrame();
  wait.poll = [c = std::move(w.condition)] { return !c(); };
  return {};
}

Routine::promise_type::ChildAwaiter Routine::promise_type::await_transform(Routine&& child) {
  return ChildAwaiter{this, child.release()};
}

bool Routine::promise_type::ChildAwaiter::await_ready() noexcept {
  return !child;
}

// Returning false keeps the parent running without a suspension, so a child that never waits
// finishes within the same step. Otherwise the parent's wait record points at the child, which is
// how StepHandle and the destructor find it.
bool Routine::promise_type::ChildAwaiter::await_suspend(std::coroutine_handle<> parent) noexcept {
  child.promise().parent = parent;
  child.resume();  // runs at once up to its first wait
  if (child.done()) return false;
  self->wait = {};
  self->wait.kind = Wait::Kind::Child;
  self->wait.child = child;
  return true;
}

// The exception is copied out first because destroying the child also destroys the promise that
// holds it. An empty child, from awaiting an empty Routine, yields nothing.
void Routine::promise_type::ChildAwaiter::await_resume() {
  if (!child) return;
  std::exception_ptr e = child.promise().exception;
  child.destroy();
  child = {};
  if (e) std::rethrow_exception(e);
}

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = std::exchange(other.handle_, {});
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) {
    // A routine stopped while awaiting a child owns that child too.
    Routine::promise_type& p = handle_.promise();
    if (p.wait.kind == Wait::Kind::Child && p.wait.child) {
      auto child = Handle::from_address(p.wait.child.address());
      // Forgets the child before `owned` takes it, so only one place refers to it as something to
      // destroy.
      p.wait = {};
      Routine owned(child);  // destroys the child (and its own children) first
    }
    handle_.destroy();
  }
}

// An empty or already finished routine reports true and leaves `error` untouched, so callers
// should pass in a null pointer.
bool Routine::Step(std::exception_ptr& error) {
  if (!handle_ || handle_.done()) return true;
  bool done = StepHandle(handle_);
  if (done && handle_.promise().exception) error = handle_.promise().exception;
  return done;
}

}  // namespace velmora::engine
