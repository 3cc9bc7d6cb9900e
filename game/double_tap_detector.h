#pragma once
// DoubleTapDetector: raises `onDoubleTap` when a finger taps twice in a row (the touch package's
// tap count), for content that binds a double tap to an action (a summon, for instance).

#include "engine/behaviour.h"
#include "engine/content_event.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora::engine {
struct Finger;
}

namespace velmora::game {

class DoubleTapDetector : public engine::Behaviour {
 public:
  engine::ContentEvent<> onDoubleTap;

  static void Reflect(platform::TypeBuilder<DoubleTapDetector>& t);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void HandleFingerTap(engine::Finger* finger);
};

}  // namespace velmora::game
