/*
 * Describes the engine's object types, event data and enums to a type registry under one assembly,
 * pairing names with C++ types and member pointers. It runs straight through once the assembly has
 * been opened, with bases registered ahead of the types that name them.
 */
#include "engine/register_types.h"

#include "engine/animation_curve.h"
#include "engine/application.h"
#include "engine/behaviour.h"
#include "engine/content_event.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/scriptable_object.h"
#include "engine/transform.h"
#include "platform/registry/type_registry.h"

namespace velmora::engine {

void RegisterEngineTypes(platform::TypeRegistry& registry) {
  auto engine = registry.BeginAssembly("velmora.engine");
  // A false result ends the call before any type is added; the promise that repeated calls do no
  // harm rests on this check.
  if (!engine) return;
  engine->Type<Object>("Object");
  engine->Type<GameObject>("GameObject").Base<Object>().Method("SetActive", &GameObject::SetActive);
  engine->Type<Component>("Component").Base<Object>();
  engine->Type<Transform>("Transform")
      .Base<Component>()
      .Method("SetAsFirstSibling", &Transform::SetAsFirstSibling)
      .Method("SetAsLastSibling", &Transform::SetAsLastSibling)
      .Method("DetachChildren", &Transform::DetachChildren);
  // CancelInvoke needs the cast to choose the overload without arguments, as a bare member pointer
  // to an overloaded method is ambiguous.
  engine->Type<Behaviour>("Behaviour")
      .Base<Component>()
      .Method("SetEnabled", &Behaviour::SetEnabled)
      .Method("CancelInvoke", static_cast<void (Behaviour::*)()>(&Behaviour::CancelInvoke))
      .Method("StopAllRoutines", &Behaviour::StopAllRoutines);
  engine->Type<ScriptableObject>("ScriptableObject").Base<Object>();
  engine->Type<Keyframe>("Keyframe");
  engine->Type<AnimationCurve>("AnimationCurve");
  // The strings are separate from the member pointers, so renaming a C++ member leaves the
  // registered name as it was.
  engine->Type<PersistentCall>("PersistentCall")
      .Field("target", &PersistentCall::target)
      .Field("method", &PersistentCall::method)
      .Field("argument", &PersistentCall::argument)
      .Field("dynamic", &PersistentCall::dynamic);
  // The registered name differs from the C++ one: a lookup by name has to use ContentEvent, not
  // ContentEventBase.
  engine->Type<ContentEventBase>("ContentEvent").Field("calls", &ContentEventBase::calls);
  engine->Enum<Space>("Space").Member("World", Space::World).Member("Self", Space::Self);
  // Enumerators are listed by hand, so one added to the C++ enum stays unknown here until it gets
  // its own Member line.
  engine->Enum<LogType>("LogType")
      .Member("Error", LogType::Error)
      .Member("Assert", LogType::Assert)
      .Member("Warning", LogType::Warning)
      .Member("Log", LogType::Log)
      .Member("Exception", LogType::Exception);
  engine->Enum<StackTraceLogType>("StackTraceLogType")
      .Member("None", StackTraceLogType::None)
      .Member("ScriptOnly", StackTraceLogType::ScriptOnly)
      .Member("Full", StackTraceLogType::Full);
  engine->Enum<RuntimePlatform>("RuntimePlatform")
      .Member("LinuxPlayer", RuntimePlatform::LinuxPlayer)
      .Member("WindowsPlayer", RuntimePlatform::WindowsPlayer)
      .Member("OSXPlayer", RuntimePlatform::OSXPlayer)
      .Member("Android", RuntimePlatform::Android)
      .Member("IPhonePlayer", RuntimePlatform::IPhonePlayer)
      .Member("LinuxEditor", RuntimePlatform::LinuxEditor)
      .Member("WindowsEditor", RuntimePlatform::WindowsEditor)
      .Member("OSXEditor", RuntimePlatform::OSXEditor);
}

}  // namespace velmora::engine
