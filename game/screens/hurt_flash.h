#pragma once
// HurtFlash: the screen flashes when the player is hurt. On every hit the player's Health reports
// (DamageTaken), the `flash` image (a full-screen tint that takes no touches) is shown at
// `peakAlpha` of its colour and fades out over `seconds` of unscaled time, so a hit reads even
// while the eye is on the blade, and a slow motion does not hold the tint on screen. The image is
// hidden between flashes. On the HUD, beside the hurt effect bundle's shake and sound.

#include "engine/behaviour.h"
#include "engine/object.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora::engine {
class UiImage;
}

namespace velmora::game {

class PlayerHealth;

class HurtFlash : public engine::Behaviour {
 public:
  engine::Handle<engine::UiImage> flash;
  float peakAlpha = 0.45f;
  float seconds = 0.45f;

  /// The flash's opacity now (0 when none runs).
  float alpha() const;
  /// Starts a flash (also what a hit does).
  void Flash();

  static void Reflect(platform::TypeBuilder<HurtFlash>& t);

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void Show(float alpha);

  engine::Handle<PlayerHealth> health_;
  float left_ = 0;  // unscaled seconds of the running flash
};

}  // namespace velmora::game
