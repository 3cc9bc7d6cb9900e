/*
 * Runs the calls bound in content by looking up each target's method by name at the moment of the
 * call, and keeps the list of code listeners. ContentEvent::Invoke calls InvokePersistent first
 * and then runs the listeners held by Add and Remove. A call that cannot be made logs an error and
 * the next one still runs.
 */
#include "engine/content_event.h"

#include "engine/log.h"
#include "engine/runtime.h"
#include "platform/registry/type_registry.h"

namespace velmora::engine {

namespace detail {
// Without a current Runtime the default registry serves, so an event can also be invoked then.
const platform::TypeRegistry& CurrentRegistry() {
  Runtime* rt = Runtime::Current();
  return rt ? rt->registry() : platform::TypeRegistry::Default();
}
}  // namespace detail

void ContentEventBase::InvokePersistent(const platform::Value* dynamicArgument) const {
  if (calls.empty()) return;
  const platform::TypeRegistry& registry = detail::CurrentRegistry();
  // A called method may change `calls`, which would invalidate the iteration, so a copy is walked.
  std::vector<PersistentCall> snapshot = calls;
  for (const PersistentCall& call : snapshot) {
    // Resolved just before each call, because an earlier call may have destroyed this target.
    Object* target = call.target.Get();
    if (!target) {
      Debug::LogError("ContentEvent: the target of '" + call.method + "' is missing");
      continue;
    }
    platform::Instance inst = registry.InstanceOf(*target);
    if (!inst) {
      Debug::LogError("ContentEvent: '" + target->name() + "' is of an unregistered type");
      continue;
    }
    bool withArgument = call.dynamic || !call.argument.IsNone();
    const platform::MethodInfo* m = inst.type->FindMethod(call.method, withArgument);
    if (!m) {
      Debug::LogError("ContentEvent: " + inst.type->Name() + " has no method '" + call.method +
                      (withArgument ? "' with one argument" : "' without arguments"));
      continue;
    }
    std::string error;
    bool ok = true;
    if (call.dynamic) {
      // Reached when the event has no argument or two, or one whose type has no value codec.
      if (!dynamicArgument || dynamicArgument->IsNone()) {
        Debug::LogError("ContentEvent: '" + call.method +
                        "' wants the event's argument, but the event has none");
        continue;
      }
      ok = m->Invoke(inst.pointer, *dynamicArgument, &error);
    } else if (withArgument) {
      ok = m->Invoke(inst.pointer, call.argument, &error);
    } else {
      ok = m->Invoke(inst.pointer, &error);
    }
    if (!ok)
      Debug::LogError("ContentEvent: " + inst.type->Name() + "." + call.method + ": " + error);
  }
}

// Duplicates are not checked: the same owner and key added twice run twice.
void ContentEventBase::Add(const void* owner, std::string key, std::shared_ptr<void> fn) {
  listeners_.push_back(Listener{owner, std::move(key), std::move(fn)});
}

// Removes the oldest match only. A null owner with an empty key matches anonymous listeners.
bool ContentEventBase::Remove(const void* owner, std::string_view key) {
  for (auto it = listeners_.begin(); it != listeners_.end(); ++it) {
    if (it->owner == owner && it->key == key) {
      listeners_.erase(it);
      return true;
    }
  }
  return false;
}

}  // namespace velmora::engine
