/*
 * Registers both fields under the names by which content refers to them.
 */
#include "util/events/score_position.h"

namespace velmora {

void ScorePosition::Reflect(platform::TypeBuilder<ScorePosition>& type) {
  type.Field("position", &ScorePosition::position).Field("amount", &ScorePosition::amount);
}

}  // namespace velmora
