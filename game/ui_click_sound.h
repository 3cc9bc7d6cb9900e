#pragma once
// UiClickSound: the sound of the screens' controls. It plays its effect bundle for every click
// that any button or toggle of the scene acts on (engine/ui/selectable.h, OnClicked), so that no
// screen has a silent button and no button needs a sound of its own. One per scene that has
// controls: the HUD over every level and the consent pop-up of the loader scene carry it.

#include "engine/behaviour.h"
#include "engine/object.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora::engine {
class FeedbackPlayer;
class Selectable;
}  // namespace velmora::engine

namespace velmora::game {

class UiClickSound : public engine::Behaviour {
 public:
  engine::Handle<engine::FeedbackPlayer> feedback;

  static void Reflect(platform::TypeBuilder<UiClickSound>& t);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void HandleClicked(engine::Selectable& control);
};

}  // namespace velmora::game
