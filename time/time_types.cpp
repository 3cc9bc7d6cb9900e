/*
 * Describes the time types to the type registry under text names. The Reflect functions list the
 * fields and methods of their types, and RegisterTimeTypes enters the types and the status
 * enumeration in one assembly.
 */
#include "time/time_types.h"

#include "engine/register_types.h"
#include "platform/registry/type_registry.h"
#include "time/time_formatter.h"
#include "time/time_span_serializable.h"
#include "time/unbiased_time.h"

namespace velmora {

void TimeSpanSerializable::Reflect(platform::TypeBuilder<TimeSpanSerializable>& type) {
  type.Field("ticks", &TimeSpanSerializable::ticks);
}

void TimeFormatter::Reflect(platform::TypeBuilder<TimeFormatter>& type) {
  type.Field("formatDays", &TimeFormatter::formatDays)
      .Field("formatHours", &TimeFormatter::formatHours)
      .Field("formatSeconds", &TimeFormatter::formatSeconds);
}

// Of the clock's data only maxRetry is listed; server, port and time-out are taken from the
// default settings when a clock is constructed.
void UnbiasedTime::Reflect(platform::TypeBuilder<UnbiasedTime>& type) {
  type.Base<engine::Behaviour>()
      .Field("maxRetry", &UnbiasedTime::maxRetry)
      .Method("GetTime", &UnbiasedTime::GetTime)
      .Method("Initialize", &UnbiasedTime::Initialize)
      .Method("SessionStart", &UnbiasedTime::SessionStart)
      .Method("SessionEnd", &UnbiasedTime::SessionEnd);
}

void RegisterTimeTypes(platform::TypeRegistry& registry) {
  // UnbiasedTime names engine::Behaviour as its base, so the engine's types go in first.
  engine::RegisterEngineTypes(registry);
  auto assembly = registry.BeginAssembly("velmora.time");
  // No assembly is handed out on a repeated call, which then adds nothing.
  if (!assembly) return;
  assembly->Enum<TimeStatus>("TimeStatus")
      .Member("Uninitialized", TimeStatus::Uninitialized)
      .Member("Updating", TimeStatus::Updating)
      .Member("Failed", TimeStatus::Failed)
      .Member("Success", TimeStatus::Success);
  assembly->Type<TimeSpanSerializable>("TimeSpanSerializable");
  assembly->Type<TimeFormatter>("TimeFormatter");
  assembly->Type<UnbiasedTime>("UnbiasedTime");
}

}  // namespace velmora
