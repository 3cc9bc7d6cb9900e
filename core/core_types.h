#pragma once
// Registers the framework core's types in assembly "velmora.core" (after the engine's and the time
// library's): the service contracts, ServiceCreator, BaseVelmoraService with its open forms
// "BaseVelmoraService`1" and "BaseVelmoraService`2", CoreInitializedEventListener, the Core asset
// and its records (StackTraceVerbosity, the save-game settings), CoreBehaviour, the save upgrade
// listener ("CoreSaveUpgrade_4_0_0"), BuildInfoRuntime and DebugOnly. Idempotent.

#include <string>
#include <tuple>
#include <type_traits>

#include "core/base_velmora_service.h"
#include "platform/registry/type_registry.h"

namespace velmora {

void RegisterCoreTypes(platform::TypeRegistry& registry);

/// Registers a closed form of the service base that a service derives from, in the service's own
/// assembly and before the service itself, e.g.
///   RegisterBaseVelmoraService<FacebookSettings>(*assembly, registry,
///                                                "BaseVelmoraService<FacebookSettings>");
///   assembly->Type<FacebookService>("FacebookService");
///   // and in FacebookService's Reflect: t.Base<BaseVelmoraService<FacebookSettings>>()
/// The settings layer exposes the content field "settings" when TSettings has a value codec; the
/// save-data layer needs the settings layer of the same TSettings registered first.
template <class... T>
platform::TypeBuilder<BaseVelmoraService<T...>> RegisterBaseVelmoraService(
    platform::AssemblyBuilder& assembly, const platform::TypeRegistry& registry, std::string name) {
  static_assert(sizeof...(T) == 1 || sizeof...(T) == 2, "the plain layer is registered by core");
  using Service = BaseVelmoraService<T...>;
  auto type = assembly.Type<Service>(std::move(name));
  if constexpr (sizeof...(T) == 1) {
    using TSettings = std::tuple_element_t<0, std::tuple<T...>>;
    type.template Base<BaseVelmoraService<>>();
    if constexpr (platform::HasValueCodec<TSettings>) {
      type.Field("settings", &Service::settings);
    }
    if (const platform::TypeInfo* open = registry.Find("BaseVelmoraService`1"))
      type.GenericOf(*open);
  } else {
    using TSettings = std::tuple_element_t<0, std::tuple<T...>>;
    type.template Base<BaseVelmoraService<TSettings>>();
    if (const platform::TypeInfo* open = registry.Find("BaseVelmoraService`2"))
      type.GenericOf(*open);
  }
  return type;
}

}  // namespace velmora
