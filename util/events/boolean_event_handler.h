#pragma once
// BooleanEventHandler: a scene component that turns one incoming call (bound in content) into
// one of two content-bound events.

#include "engine/behaviour.h"
#include "engine/content_event.h"
#include "platform/registry/type_registry.h"

namespace velmora {

class BooleanEventHandler : public engine::Behaviour {
 public:
  engine::ContentEvent<> onTrue;
  engine::ContentEvent<> onFalse;

  void OnTrue() { onTrue.Invoke(); }
  void OnFalse() { onFalse.Invoke(); }
  /// onTrue when `value` is true, else onFalse.
  void Handle(bool value);

  static void Reflect(platform::TypeBuilder<BooleanEventHandler>& type);
};

}  // namespace velmora
