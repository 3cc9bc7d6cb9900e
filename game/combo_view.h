#pragma once
// ComboView: the combo display. Shown from a combo of 2; the text reads "COMBO: n" with a short
// scale punch on every change, and of the threshold objects (words, badges) only the one with the
// highest threshold reached is shown.

#include <vector>

#include "engine/behaviour.h"
#include "engine/object.h"
#include "engine/packages/tween/tween.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora::engine {
class GameObject;
class Text;
}  // namespace velmora::engine

namespace velmora::game {

/// An object shown while the combo is at least `requiredCombo` and no later entry qualifies.
struct ComboTextObject {
  int requiredCombo = 0;
  engine::Handle<engine::GameObject> obj;

  static void Reflect(platform::TypeBuilder<ComboTextObject>& t);
};

class ComboView : public engine::Behaviour {
 public:
  engine::Handle<engine::GameObject> container;  ///< shown while the combo is above 1
  engine::Handle<engine::Text> comboText;
  std::vector<ComboTextObject> comboTextObjects;

  void SetCombo(int amount);
  /// Shows or hides `container` (for level content).
  void ToggleVisible(bool visible);

  static void Reflect(platform::TypeBuilder<ComboView>& t);

 protected:
  void Awake() override;

 private:
  engine::TweenHandle punchTween_;
};

}  // namespace velmora::game
