#pragma once
// Light: the scene's directional light (the sun). It shines along its object's forward axis; the
// first enabled light lights the frame, and a frame without one uses a default sun from above.

#include <cstddef>
#include <vector>

#include "engine/behaviour.h"
#include "engine/math.h"
#include "engine/render/enabled_list.h"
#include "engine/render/renderer.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}  // namespace velmora::platform

namespace velmora::engine {

class Light : public Behaviour {
 public:
  Color color{1.0f, 0.97f, 0.9f, 1.0f};
  float intensity = 1.0f;
  float ambient = 0.45f;          // share of light that reaches surfaces in shadow, 0..1
  float shadowStrength = 0.7f;    // 0: no shadows .. 1: black shadows
  Vector3 shadowCenter{0, 0, 0};  // middle of the shadowed volume (the arena), world metres
  float shadowRadius = 25.0f;     // metres

  // The renderer's light for this component.
  DirectionalLight view() const;

  static const std::vector<Light*>& Enabled() { return EnabledList<Light>::items(); }
  static void Reflect(platform::TypeBuilder<Light>& type);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class EnabledList<Light>;
  std::size_t enabledSlot_ = EnabledList<Light>::kNone;
};

}  // namespace velmora::engine
