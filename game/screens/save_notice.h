#pragma once
// SaveNotice: tells the player, once, that the saved progress could not be read at the start of
// this run. The save texts are not lost: the storage keeps them aside and a later version with
// the right keys recovers them (persistence/README.md), which is what the notice says. An opaque
// overlay with one OK button, on the HUD's root; main thread only.

#include "engine/behaviour.h"
#include "engine/game_object.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora::game {

class SaveNotice : public engine::Behaviour {
 public:
  engine::Handle<engine::GameObject> panel;  ///< the overlay; shown only while the notice is due

  /// Whether the running Core's storage started empty over saves it could not read, and the
  /// player has not dismissed the notice yet.
  [[nodiscard]] static bool Due();
  /// OK: hides the overlay; the notice is not shown again in this run.
  void Dismiss();

  static void Reflect(platform::TypeBuilder<SaveNotice>& t);

 protected:
  void Start() override;
};

}  // namespace velmora::game
