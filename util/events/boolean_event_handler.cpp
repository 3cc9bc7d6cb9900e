/*
 * Handle goes through OnTrue and OnFalse, so content that binds those directly raises the same
 * events. Reflect registers the members under the names that content uses.
 */
#include "util/events/boolean_event_handler.h"

namespace velmora {

void BooleanEventHandler::Handle(bool value) {
  if (value) {
    OnTrue();
  } else {
    OnFalse();
  }
}

void BooleanEventHandler::Reflect(platform::TypeBuilder<BooleanEventHandler>& type) {
  type.Base<engine::Behaviour>()
      .Field("onTrue", &BooleanEventHandler::onTrue)
      .Field("onFalse", &BooleanEventHandler::onFalse)
      .Method("OnTrue", &BooleanEventHandler::OnTrue)
      .Method("OnFalse", &BooleanEventHandler::OnFalse)
      .Method("Handle", &BooleanEventHandler::Handle);
}

}  // namespace velmora
