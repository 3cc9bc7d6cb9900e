/*
 * Turns the body's spin into a fill fraction on every Update, dropping the sign so that both
 * directions fill the gauge alike: -3 rad/s against an expected 6 passes 0.5.
 */
#include "game/speed_indicator.h"

#include <cassert>
#include <cmath>

#include "engine/physics/rigidbody.h"
#include "engine/ui/ui_image.h"
#include "platform/registry/type_registry.h"

namespace velmora::game {

void SpeedIndicator::Update() {
  assert(expectedMaxVelocity != 0 && "SpeedIndicator: expectedMaxVelocity must not be 0");
  image->SetFillAmount(std::abs(rb->angularVelocity().y) / expectedMaxVelocity);
}

void SpeedIndicator::Reflect(platform::TypeBuilder<SpeedIndicator>& t) {
  t.Base<engine::Behaviour>()
      .Field("image", &SpeedIndicator::image)
      .Field("rb", &SpeedIndicator::rb)
      .Field("expectedMaxVelocity", &SpeedIndicator::expectedMaxVelocity);
}

}  // namespace velmora::game
