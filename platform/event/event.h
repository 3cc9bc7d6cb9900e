// Event<Args...>: a multicast event. Handlers run synchronously, in subscription order, on the
// thread that raises the event.
//
// Every handler has an identity (HandlerId: owner object and member function, free function, or
// explicit key), so that a listener can subscribe at most once (AddOnce) or remove itself again
// (Remove). Add allows duplicates, as .NET's "+=" does; Remove takes away the most recently added
// handler with that identity, as "-=" does.
//
// Concurrency: the handler list is an immutable snapshot; Add/Remove build a new list and swap it
// in with compare-and-swap, so they are atomic and may race with each other and with Raise from
// any thread. Raise reads the list once: a handler that adds or removes handlers during a raise
// changes the next raise, not the current one. A handler removed during a raise may therefore
// still be called once by that raise.
//
// Lifetime: an owner-bound handler keeps a plain pointer to its owner; the owner must remove its
// handlers before it is destroyed (listeners unsubscribe when destroyed). An exception thrown by
// a handler stops the raise and reaches the raiser.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/event/handler_id.h"

namespace velmora::platform {

template <class... Args>
class Event {
 public:
  using Function = std::function<void(Args...)>;
  using FreeFunction = void (*)(Args...);

  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  // Appends `function` under `id` (duplicates allowed).
  void Add(HandlerId id, Function function) {
    Update([&](List& list) {
      list.push_back({id, function});
      return true;
    });
  }
  // Appends an anonymous handler; keep the returned id to remove it.
  HandlerId Add(Function function) {
    HandlerId id = HandlerId::Unique();
    Add(id, std::move(function));
    return id;
  }
  // Appends owner->member(args...).
  template <class Owner, class Member>
  requires std::is_member_function_pointer_v<Member>
  void Add(Owner* owner, Member member) { Add(HandlerId::Of(owner, member), Bind(owner, member)); }
  // Appends a free function (identity: the function). Lambdas go through Add(Function).
  template <class F>
  requires std::is_same_v<F, FreeFunction>
  void Add(F function) { Add(HandlerId::Of(function), Function(function)); }

  // Appends unless a handler with the same id is present; returns whether it was added.
  bool AddOnce(HandlerId id, Function function) {
    return Update([&](List& list) {
      for (const Entry& entry : list) {
        if (entry.id == id) return false;
      }
      list.push_back({id, function});
      return true;
    });
  }
  template <class Owner, class Member>
  requires std::is_member_function_pointer_v<Member>
  bool AddOnce(Owner* owner, Member member) {
    return AddOnce(HandlerId::Of(owner, member), Bind(owner, member));
  }
  template <class F>
  requires std::is_same_v<F, FreeFunction>
  bool AddOnce(F function) { return AddOnce(HandlerId::Of(function), Function(function)); }

  // Removes the most recently added handler with `id`; returns whether one was found.
  bool Remove(const HandlerId& id) {
    return Update([&](List& list) {
      for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (it->id == id) {
          list.erase(std::next(it).base());
          return true;
        }
      }
      return false;
    });
  }
  template <class Owner, class Member>
  requires std::is_member_function_pointer_v<Member>
  bool Remove(const Owner* owner, Member member) { return Remove(HandlerId::Of(owner, member)); }
  template <class F>
  requires std::is_same_v<F, FreeFunction>
  bool Remove(F function) { return Remove(HandlerId::Of(function)); }

  // Removes every handler whose id has this owner (owner-bound and owner-scoped keys).
  std::size_t RemoveAll(const void* owner) {
    std::size_t removed = 0;
    Update([&](List& list) {
      const std::size_t before = list.size();
      std::erase_if(list, [owner](const Entry& entry) { return entry.id.Owner() == owner; });
      removed = before - list.size();
      return removed > 0;
    });
    return removed;
  }

  void Clear() { handlers_.store(nullptr); }

  bool Contains(const HandlerId& id) const {
    const auto list = handlers_.load();
    if (!list) return false;
    for (const Entry& entry : *list) {
      if (entry.id == id) return true;
    }
    return false;
  }
  std::size_t Count() const {
    const auto list = handlers_.load();
    return list ? list->size() : 0;
  }
  bool Empty() const { return Count() == 0; }

  // Calls every handler of the current snapshot in order with `args`.
  template <class... CallArgs>
  void Raise(CallArgs&&... args) const {
    const auto list = handlers_.load();
    if (!list) return;
    for (const Entry& entry : *list) entry.function(args...);
  }
  template <class... CallArgs>
  void operator()(CallArgs&&... args) const {
    Raise(std::forward<CallArgs>(args)...);
  }

 private:
  struct Entry {
    HandlerId id;
    Function function;
  };
  using List = std::vector<Entry>;

  template <class Owner, class Member>
  static Function Bind(Owner* owner, Member member) {
    return [owner, member](Args... args) { (owner->*member)(std::forward<Args>(args)...); };
  }

  // Copies the snapshot, lets `change` edit the copy and swaps it in if nothing raced; retries
  // otherwise (so `change` may run more than once and must not consume its inputs). `change`
  // returns false when it made no change (nothing is swapped then).
  template <class Change>
  bool Update(Change&& change) {
    std::shared_ptr<const List> current = handlers_.load();
    while (true) {
      auto next = current ? std::make_shared<List>(*current) : std::make_shared<List>();
      if (!change(*next)) return false;
      std::shared_ptr<const List> replacement =
          next->empty() ? nullptr : std::shared_ptr<const List>(std::move(next));
      if (handlers_.compare_exchange_weak(current, replacement)) return true;
    }
  }

  std::atomic<std::shared_ptr<const List>> handlers_;
};

}  // namespace velmora::platform
