/*
 * Update turns the object about its Y axis and adds the step's size to a running angle, so turns
 * in either direction count.
 */
#include "samples/minimal_game/turntable.h"

#include <cmath>

#include "engine/game_object.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "platform/registry/type_registry.h"
#include "samples/minimal_game/turn_tally.h"

namespace velmora::minimal_game {

void Turntable::Update() {
  const float step = degreesPerSecond * engine::Time::deltaTime();
  transform().Rotate({0, step, 0});
  angle_ += std::abs(step);
  // One long step can hold several turns: 800 degrees from 0 counts two and leaves 80.
  while (angle_ >= 360) {
    angle_ -= 360;
    ++turns_;
    if (TurnTally* tally = TurnTally::Running()) tally->AddTurn();
  }
}

void Turntable::Reflect(platform::TypeBuilder<Turntable>& t) {
  t.Base<engine::Behaviour>().Field("degreesPerSecond", &Turntable::degreesPerSecond);
}

}  // namespace velmora::minimal_game
