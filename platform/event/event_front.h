#pragma once
// EventFront: a static name for an event that lives in an owner found at each use (the running
// runtime's, for the engine's packages), so that callers keep writing `Haptics::OnPulse.Add(...)`
// while two owners in one process (two runtimes in a test or a tool) keep separate handler lists.
// Every call forwards to the event that `resolve` returns at that moment.

#include <utility>

#include "platform/event/event.h"

namespace velmora::platform {

template <class... Args>
class EventFront {
 public:
  using Resolve = Event<Args...>& (*)();

  constexpr explicit EventFront(Resolve resolve) : resolve_(resolve) {}
  EventFront(const EventFront&) = delete;
  EventFront& operator=(const EventFront&) = delete;

  /// The event of the owner in use now.
  Event<Args...>& get() const { return resolve_(); }

  template <class... A>
  decltype(auto) Add(A&&... a) const {
    return get().Add(std::forward<A>(a)...);
  }
  template <class... A>
  decltype(auto) AddOnce(A&&... a) const {
    return get().AddOnce(std::forward<A>(a)...);
  }
  template <class... A>
  decltype(auto) Remove(A&&... a) const {
    return get().Remove(std::forward<A>(a)...);
  }
  std::size_t RemoveAll(const void* owner) const { return get().RemoveAll(owner); }
  void Clear() const { get().Clear(); }
  bool Contains(const HandlerId& id) const { return get().Contains(id); }
  std::size_t Count() const { return get().Count(); }
  bool Empty() const { return get().Empty(); }
  template <class... CallArgs>
  void Raise(CallArgs&&... args) const {
    get().Raise(std::forward<CallArgs>(args)...);
  }
  template <class... CallArgs>
  void operator()(CallArgs&&... args) const {
    get()(std::forward<CallArgs>(args)...);
  }

 private:
  Resolve resolve_;
};

}  // namespace velmora::platform
