/*
 * Passes positions on with `offset` added; a ScorePosition takes the same path, so position (1, 0,
 * 0) with offset (0, 2, 0) arrives as (1, 2, 0) before its amount is sent.
 */
#include "util/events/postion_event_handler.h"

namespace velmora {

void PostionEventHandler::SetPosition(engine::Vector3 vector) {
  onPosition.Invoke(vector + offset);
}

void PostionEventHandler::SetPosition(const ScorePosition& sp) {
  SetPosition(sp.position);
  onInt.Invoke(sp.amount);
}

// The casts select an overload, since the bare name SetPosition is ambiguous.
void PostionEventHandler::Reflect(platform::TypeBuilder<PostionEventHandler>& type) {
  type.Base<engine::Behaviour>()
      .Field("onPosition", &PostionEventHandler::onPosition)
      .Field("onInt", &PostionEventHandler::onInt)
      .Field("offset", &PostionEventHandler::offset)
      .Method("SetPosition", static_cast<void (PostionEventHandler::*)(engine::Vector3)>(
                                 &PostionEventHandler::SetPosition))
      .Method("SetScorePosition", static_cast<void (PostionEventHandler::*)(const ScorePosition&)>(
                                      &PostionEventHandler::SetPosition));
}

}  // namespace velmora
