#pragma once
// PostionEventHandler: a scene component that passes positions on, moved by `offset`, and the
// amount of a ScorePosition after its position.
//
// Callable by name from content: "SetPosition" (a 3D vector) and "SetScorePosition" (a
// ScorePosition; the registry tells methods apart by name only, so the ScorePosition form of
// SetPosition is bound under this second name).

#include "engine/behaviour.h"
#include "engine/math.h"
#include "platform/registry/type_registry.h"
#include "util/events/score_position.h"
#include "util/events/typed_events.h"

namespace velmora {

class PostionEventHandler : public engine::Behaviour {
 public:
  Vector3Event onPosition;
  IntEvent onInt;
  /// Added to every position passed on.
  engine::Vector3 offset{0, 0, 0};

  /// Raises onPosition with vector + offset.
  void SetPosition(engine::Vector3 vector);
  /// SetPosition(sp.position), then onInt with sp.amount.
  void SetPosition(const ScorePosition& sp);

  static void Reflect(platform::TypeBuilder<PostionEventHandler>& type);
};

}  // namespace velmora
