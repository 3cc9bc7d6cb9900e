#pragma once
// HeartsView: the player's hit points as hearts in the top band of the screen (filled for each
// point left, hollow for each lost). A hit makes the row jump for a moment, on real time so that
// it shows during a slow motion too.

#include "engine/behaviour.h"
#include "engine/object.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora::engine {
class Text;
}

namespace velmora::game {

class PlayerHealth;

class HeartsView : public engine::Behaviour {
 public:
  engine::Handle<engine::Text> text;
  float punchTime = 0.35f;  ///< seconds of the jump after a hit
  float punchScale = 0.35f; ///< how much bigger the row is at the start of the jump

  /// The text for `current` of `max` hit points.
  static std::string HeartsText(int current, int max);

  static void Reflect(platform::TypeBuilder<HeartsView>& t);

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void HandleDamage();

  engine::Handle<PlayerHealth> health_;
  float punchLeft_ = 0;
};

}  // namespace velmora::game
