#pragma once
// ContentEvent: an event bound in content (the engine's editor-bindable event). It holds a list of
// persistent calls set in content, each a target (an object or a component) and a method name
// called through the type registry, plus listeners added in code. Invoke runs the persistent calls
// in content order, then the code listeners in the order they were added.
//
// In content:
//   "onClick": { "calls": [
//       { "target": { "ref": "door" }, "method": "Open" },                         // no argument
//       { "target": { "ref": "panel" }, "method": "SetActive", "argument": false }, // constant
//       { "target": { "ref": "score" }, "method": "Add", "dynamic": true } ] }     // event's arg
// The loader checks that the method exists on the target with a matching parameter.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/object.h"
#include "platform/registry/value.h"

namespace velmora::engine {

/// One call bound in content.
struct PersistentCall {
  Handle<Object> target;
  std::string method;
  /// The constant argument (None: call the parameterless method). Ignored when `dynamic`.
  platform::Value argument;
  /// Pass the event's own argument (one-argument events only).
  bool dynamic = false;
};

/// The non-template part; registered as the record type "ContentEvent" with the field "calls".
class ContentEventBase {
 public:
  std::vector<PersistentCall> calls;

  /// Number of listeners added in code.
  std::size_t listenerCount() const { return listeners_.size(); }
  /// Removes every code listener (persistent calls stay).
  void RemoveAllListeners() { listeners_.clear(); }

 protected:
  struct Listener {
    const void* owner;  // identity: owner + key, so the same handler can be removed and re-added
    std::string key;
    std::shared_ptr<void> fn;  // std::function<void(Args...)>
  };
  /// Runs the persistent calls; a missing target or a failing call logs one error line.
  void InvokePersistent(const platform::Value* dynamicArgument) const;
  void Add(const void* owner, std::string key, std::shared_ptr<void> fn);
  bool Remove(const void* owner, std::string_view key);
  std::vector<Listener> listeners_;
};

template <class... Args>
class ContentEvent : public ContentEventBase {
  static_assert(sizeof...(Args) <= 2, "content events take at most two arguments");

 public:
  using Callback = std::function<void(Args...)>;

  /// Adds a code listener identified by (owner, key); an anonymous one when owner is null.
  void AddListener(Callback fn, const void* owner = nullptr, std::string key = {}) {
    Add(owner, std::move(key), std::make_shared<Callback>(std::move(fn)));
  }
  /// Removes the first listener with that identity; false when none.
  bool RemoveListener(const void* owner, std::string_view key = {}) { return Remove(owner, key); }

  /// Persistent calls, then code listeners (a snapshot: listeners added meanwhile wait for the
  /// next Invoke).
  void Invoke(Args... args) const {
    if constexpr (sizeof...(Args) == 1) {
      platform::Value v = DynamicValue(args...);
      InvokePersistent(&v);
    } else {
      InvokePersistent(nullptr);
    }
    std::vector<Listener> snapshot = listeners_;
    for (const Listener& l : snapshot) (*static_cast<Callback*>(l.fn.get()))(args...);
  }

 private:
  template <class A>
  static platform::Value DynamicValue(const A& a) {
    if constexpr (platform::HasValueCodec<std::remove_cvref_t<A>>) {
      return platform::ValueCodec<std::remove_cvref_t<A>>::Write(a, DefaultRegistry());
    } else {
      return {};
    }
  }
  static const platform::TypeRegistry& DefaultRegistry();
};

namespace detail {
const platform::TypeRegistry& CurrentRegistry();
}

template <class... Args>
const platform::TypeRegistry& ContentEvent<Args...>::DefaultRegistry() {
  return detail::CurrentRegistry();
}

}  // namespace velmora::engine

namespace velmora::platform {
template <class... Args>
struct IsRecordType<engine::ContentEvent<Args...>> : std::false_type {};
/// Every ContentEvent<...> reads and writes as the record "ContentEvent" (its calls).
template <class... Args>
struct ValueCodec<engine::ContentEvent<Args...>> {
  static ValueShape Shape() { return ValueCodec<engine::ContentEventBase>::Shape(); }
  static Value Write(const engine::ContentEvent<Args...>& v, const TypeRegistry& r) {
    return ValueCodec<engine::ContentEventBase>::Write(v, r);
  }
  static bool Read(engine::ContentEvent<Args...>& out, const Value& in, const TypeRegistry& r,
                   std::string& error) {
    return ValueCodec<engine::ContentEventBase>::Read(out, in, r, error);
  }
};
/// A persistent call's constant argument is any value.
template <>
struct IsRecordType<Value> : std::false_type {};
template <>
struct ValueCodec<Value> {
  static ValueShape Shape() { return ValueShape{ValueKind::None, &typeid(Value), nullptr}; }
  static Value Write(const Value& v, const TypeRegistry&) { return v; }
  static bool Read(Value& out, const Value& in, const TypeRegistry&, std::string&) {
    out = in;
    return true;
  }
};
}  // namespace velmora::platform
