#pragma once

namespace velmora::platform {
class TypeRegistry;
}

namespace velmora {

/// Registers the time types in assembly "velmora.time" (after the engine's): TimeSpanSerializable
/// (field "ticks"), TimeFormatter ("formatDays", "formatHours", "formatSeconds"), the TimeStatus
/// enumeration and the UnbiasedTime component ("maxRetry"; methods "GetTime", "Initialize",
/// "SessionStart", "SessionEnd"). Idempotent.
void RegisterTimeTypes(platform::TypeRegistry& registry);

}  // namespace velmora
