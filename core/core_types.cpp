/*
 * Describes the framework core's types to the type registry, so that content can name them and
 * fill their fields. RegisterCoreTypes is the entry point: it has the engine and time types
 * registered first, opens the core assembly, then adds contracts and base classes ahead of the
 * types that refer to them. Core, CoreBehaviour and BuildInfoRuntime describe their own base and
 * fields in Reflect functions, while the remaining types are described inline. The save-game
 * records go through a helper that passes over those already in the registry.
 */
#include "core/core_types.h"

#include "core/base_velmora_service.h"
#include "core/build_info_runtime.h"
#include "core/core.h"
#include "core/core_behaviour.h"
#include "core/core_save_upgrade_listener.h"
#include "core/debug_only.h"
#include "engine/register_types.h"
#include "platform/registry/type_registry.h"
#include "time/time_types.h"

namespace velmora {

// The string is the field's name in the registry and need not match the C++ member: "save" is
// bound to saveSettings. Renaming a member leaves that name alone, while changing a string changes
// the name under which the field is found.
void Core::Reflect(platform::TypeBuilder<Core>& type) {
  type.Base<engine::ScriptableObject>()
      .Field("serviceCreators", &Core::serviceCreators)
      .Field("onInitialize", &Core::onInitialize)
      .Field("restartTimeoutMinutes", &Core::restartTimeoutMinutes)
      .Field("editorStackTraceVerbosity", &Core::editorStackTraceVerbosity)
      .Field("androidStackTraceVerbosity", &Core::androidStackTraceVerbosity)
      .Field("iosStackTraceVerbosity", &Core::iosStackTraceVerbosity)
      .Field("save", &Core::saveSettings);
}

// Only the Core pointer is exposed; the forwarding flag is run-time state and stays out of the
// registered fields.
void CoreBehaviour::Reflect(platform::TypeBuilder<CoreBehaviour>& type) {
  type.Base<engine::Behaviour>().Field("core", &CoreBehaviour::core);
}

void BuildInfoRuntime::Reflect(platform::TypeBuilder<BuildInfoRuntime>& type) {
  type.Base<engine::ScriptableObject>()
      .Field("buildDate", &BuildInfoRuntime::buildDate)
      .Field("gitCommitHash", &BuildInfoRuntime::gitCommitHash)
      .Field("currentBranch", &BuildInfoRuntime::currentBranch)
      .Field("isDataSet", &BuildInfoRuntime::isDataSet);
}

namespace {

// The save-game settings are plain records of persistence/, edited inside the Core asset.
void RegisterSaveSettings(platform::AssemblyBuilder& assembly, platform::TypeRegistry& registry) {
  // Each of the three records is looked up on its own, so one that is already registered keeps its
  // entry and the others are still added.
  if (registry.Find<StorageKeyTexts>() == nullptr) {
    assembly.Type<StorageKeyTexts>("StorageKeyTexts")
        .Field("key1", &StorageKeyTexts::key1)
        .Field("key2", &StorageKeyTexts::key2);
  }
  if (registry.Find<SecureStorageSettings>() == nullptr) {
    assembly.Type<SecureStorageSettings>("SecureStorageSettings")
        .Field("key1", &SecureStorageSettings::key1)
        .Field("key2", &SecureStorageSettings::key2)
        .Field("earlierKeys", &SecureStorageSettings::earlierKeys)
        .Field("compressed", &SecureStorageSettings::compressed)
        .Field("encrypted", &SecureStorageSettings::encrypted)
        .Field("saveOnQuit", &SecureStorageSettings::saveOnQuit)
        .Field("backupSlots", &SecureStorageSettings::backupSlots)
        .Field("maxSaveBytes", &SecureStorageSettings::maxSaveBytes)
        .Field("preferenceKey", &SecureStorageSettings::preferenceKey);
  }
  if (registry.Find<SaveGameManagerSettings>() == nullptr) {
    assembly.Type<SaveGameManagerSettings>("SaveGameManagerSettings")
        .Field("autoSaveInterval", &SaveGameManagerSettings::autoSaveInterval)
        .Field("secure", &SaveGameManagerSettings::secure);
  }
}

}  // namespace

void RegisterCoreTypes(platform::TypeRegistry& registry) {
  // These two calls come before the check on the core assembly, so they run again on every call of
  // this function and must tolerate being repeated.
  engine::RegisterEngineTypes(registry);
  RegisterTimeTypes(registry);
  auto core = registry.BeginAssembly("velmora.core");
  // An empty result means there is no assembly to fill, and nothing below runs; this is what keeps
  // a repeated call from adding the core types twice.
  if (!core) return;

  core->Interface<IVelmoraService>("IVelmoraService");
  core->Interface<IUpdatable>("IUpdatable");
  core->Interface<IRestartable>("IRestartable");
  core->Type<ServiceCreator>("ServiceCreator").Base<engine::ScriptableObject>();
  core->Type<BaseVelmoraService<>>("BaseVelmoraService")
      .Base<ServiceCreator>()
      .Implements<IVelmoraService>();
  // RegisterBaseVelmoraService looks these open forms up by exactly these strings to link a closed
  // form to them. If a string differed, the lookup would find nothing and the link would be left
  // out without an error. The digit is the number of type arguments.
  core->GenericDefinition("BaseVelmoraService`1");
  core->GenericDefinition("BaseVelmoraService`2");
  core->Type<CoreInitializedEventListener>("CoreInitializedEventListener")
      .Base<engine::ScriptableObject>();
  // The registered name differs from the C++ class name, and content refers to the registered one,
  // so it has to stay when the class is renamed.
  core->Type<CoreSaveUpgradeListener>("CoreSaveUpgrade_4_0_0").Base<CoreInitializedEventListener>();

  core->Enum<InitializationState>("InitializationState")
      .Member("NotInitialized", InitializationState::NotInitialized)
      .Member("Initializing", InitializationState::Initializing)
      .Member("Restarting", InitializationState::Restarting)
      .Member("Initialized", InitializationState::Initialized)
      .Member("ShuttingDown", InitializationState::ShuttingDown)
      .Member("ShutDown", InitializationState::ShutDown);
  core->Type<StackTraceVerbosity>("StackTraceVerbosity")
      .Field("log", &StackTraceVerbosity::log)
      .Field("warning", &StackTraceVerbosity::warning)
      .Field("error", &StackTraceVerbosity::error)
      .Field("assert", &StackTraceVerbosity::assert)
      .Field("exception", &StackTraceVerbosity::exception);
  // The registry is passed along with the assembly because the helper needs it for its lookups.
  RegisterSaveSettings(*core, registry);

  // No base or fields are given here for these three types; they are in the Reflect functions
  // above.
  core->Type<Core>("Core");
  core->Type<CoreBehaviour>("CoreBehaviour");
  core->Type<BuildInfoRuntime>("BuildInfoRuntime");
  core->Type<DebugOnly>("DebugOnly").Base<engine::Component>();
}

}  // namespace velmora
