#pragma once
// RuntimeOwned<T>(): process-wide names with an owner. The running runtime's T (a System that only
// holds state, added on first use), so that two runtimes in one process never share it; while no
// runtime runs (a unit test of one class, a tool), one T kept for that time instead. While a
// runtime takes its systems down, a System's destructor still reaches that runtime's T if T has not
// gone yet, and otherwise the one kept outside, so taking a handler off there is safe and does
// nothing.

#include "engine/runtime.h"

namespace velmora::engine {

template <class T>
T& RuntimeOwned() {
  if (Runtime* runtime = Runtime::Current()) {
    if (T* state = runtime->GetSystem<T>()) return *state;
    if (!runtime->closing()) return runtime->AddSystem<T>();
  }
  static T outside;
  return outside;
}

/// As RuntimeOwned, for a setting a program makes before its runtime exists (the screen it plays
/// on, the seed of its random numbers): a runtime's T starts as a copy of the one set while no
/// runtime ran, and what the runtime changes goes with it.
template <class T>
T& RuntimeOwnedSetting() {
  static T outside;
  if (Runtime* runtime = Runtime::Current()) {
    if (T* state = runtime->GetSystem<T>()) return *state;
    if (!runtime->closing()) return runtime->AddSystem<T>(outside);
  }
  return outside;
}

}  // namespace velmora::engine
