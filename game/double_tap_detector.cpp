#include "game/double_tap_detector.h"

#include "engine/packages/touch/touch.h"
#include "platform/registry/type_registry.h"

namespace velmora::game {

void DoubleTapDetector::Awake() {
  engine::Touch::OnFingerTap.Add(this, &DoubleTapDetector::HandleFingerTap);
}

void DoubleTapDetector::OnDestroy() {
  engine::Touch::OnFingerTap.Remove(this, &DoubleTapDetector::HandleFingerTap);
}

void DoubleTapDetector::HandleFingerTap(engine::Finger* finger) {
  // Every second tap of a run counts, so a triple tap is one double tap and a stray tap.
  if (isActiveAndEnabled() && finger && finger->tapCount >= 2 && finger->tapCount % 2 == 0)
    onDoubleTap.Invoke();
}

void DoubleTapDetector::Reflect(platform::TypeBuilder<DoubleTapDetector>& t) {
  t.Base<engine::Behaviour>().Field("onDoubleTap", &DoubleTapDetector::onDoubleTap);
}

}  // namespace velmora::game
