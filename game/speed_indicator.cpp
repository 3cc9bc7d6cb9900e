#include "game/speed_indicator.h"

#include <cmath>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/ui_image.h"
#include "platform/registry/type_registry.h"

namespace velmora::game {

void SpeedIndicator::Update() {
  // The maximum is content: a zero (or a value that is no number) shows an empty gauge and says
  // so once, rather than a gauge made full or empty by a division that means nothing.
  if (expectedMaxVelocity == 0 || !std::isfinite(expectedMaxVelocity)) {
    if (!reportedBadMaximum_) {
      engine::Debug::LogError("SpeedIndicator '" + gameObject().name() +
                              "': expectedMaxVelocity must be a non-zero number; the gauge stays "
                              "empty");
      reportedBadMaximum_ = true;
    }
    image->SetFillAmount(0);
    return;
  }
  image->SetFillAmount(std::abs(rb->angularVelocity().y) / expectedMaxVelocity);
}

void SpeedIndicator::Reflect(platform::TypeBuilder<SpeedIndicator>& t) {
  t.Base<engine::Behaviour>()
      .Field("image", &SpeedIndicator::image)
      .Field("rb", &SpeedIndicator::rb)
      .Field("expectedMaxVelocity", &SpeedIndicator::expectedMaxVelocity);
}

}  // namespace velmora::game
