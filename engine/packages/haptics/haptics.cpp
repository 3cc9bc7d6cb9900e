/*
 * Lets vibration pulses through to subscribers only while a stored preference allows it. Play
 * reads the preference again on each call, so a change through SetActive applies from the next
 * pulse on. The setting lives in the shared preference store, while the events belong to the
 * runtime.
 */
#include "engine/packages/haptics/haptics.h"

#include <algorithm>

#include "engine/preferences.h"
#include "engine/register_types.h"
#include "engine/runtime_owned.h"
#include "engine/system.h"
#include "platform/registry/type_registry.h"

namespace velmora::engine {

namespace {

// The haptics events of one runtime.
struct HapticsEvents : System {
  platform::Event<const HapticPulse&> pulse;
  platform::Event<bool> activeChanged;
};

}  // namespace

const platform::EventFront<const HapticPulse&> Haptics::OnPulse{
    []() -> auto& {return RuntimeOwned<HapticsEvents>().pulse;
}  // namespace velmora::engine
}
;
const platform::EventFront<bool> Haptics::OnActiveChanged{
    []() -> auto& {return RuntimeOwned<HapticsEvents>().activeChanged;
}
}
;

bool Haptics::IsActive() {
  return Preferences::Shared().GetInt(kPreferenceKey, 1) != 0;
}

void Haptics::SetActive(bool active) {
  Preferences& store = Preferences::Shared();
  const bool changed = IsActive() != active;
  // A first choice is written even when it matches the default: without a key, SetActive(true)
  // stores 1 but raises no event, since IsActive was already true.
  if (!changed && store.HasKey(kPreferenceKey)) return;
  store.SetInt(kPreferenceKey, active ? 1 : 0);
  // A failed commit keeps the value in memory; the store has logged the reason.
  (void)store.Flush();
  if (changed) OnActiveChanged.Raise(active);
}

bool Haptics::Play(const HapticPulse& pulse) {
  if (!IsActive()) return false;
  // Subscribers get a corrected copy, so the caller's pulse stays as it was; an amplitude of 1.5
  // arrives as 1 and a negative duration as 0.
  HapticPulse clamped = pulse;
  clamped.amplitude = std::clamp(pulse.amplitude, 0.0f, 1.0f);
  clamped.duration = std::max(pulse.duration, 0.0f);
  OnPulse.Raise(clamped);
  return true;
}

void RegisterHapticsTypes(platform::TypeRegistry& registry) {
  RegisterEngineTypes(registry);
  auto assembly = registry.BeginAssembly("velmora.engine.haptics");
  if (!assembly) return;
  assembly->Enum<HapticType>("HapticType")
      .Member("Selection", HapticType::Selection)
      .Member("Light", HapticType::Light)
      .Member("Medium", HapticType::Medium)
      .Member("Heavy", HapticType::Heavy)
      .Member("Success", HapticType::Success)
      .Member("Warning", HapticType::Warning)
      .Member("Failure", HapticType::Failure);
}

}  // namespace velmora::engine
