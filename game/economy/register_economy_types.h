#pragma once
// Registers the economy's service, its rules and its save record with a type registry.

namespace velmora::platform {
class TypeRegistry;
}

namespace velmora::game {

/// The save record's types (the service registers them with the process's registry itself).
void RegisterEconomyRecords(platform::TypeRegistry& registry);
/// Everything the economy's content and components need, the progress types included.
void RegisterEconomyTypes(platform::TypeRegistry& registry);

}  // namespace velmora::game
