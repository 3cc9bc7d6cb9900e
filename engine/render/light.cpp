/*
 * Holds the light's settings as reflected fields and copies them into the renderer's plain light
 * when a frame is gathered. Enabling and disabling keep the component's place in the shared list
 * of enabled lights.
 */
#include "engine/render/light.h"

#include "engine/transform.h"
#include "platform/registry/type_registry.h"

namespace velmora::engine {

void Light::Reflect(platform::TypeBuilder<Light>& type) {
  type.Base<Behaviour>()
      .Field("color", &Light::color)
      .Field("intensity", &Light::intensity)
      .Field("ambient", &Light::ambient)
      .Field("shadowStrength", &Light::shadowStrength)
      .Field("shadowCenter", &Light::shadowCenter)
      .Field("shadowRadius", &Light::shadowRadius);
}

DirectionalLight Light::view() const {
  DirectionalLight light;
  // Read from the transform on each call, so turning the object turns the light with nothing to
  // refresh.
  light.direction = transform().forward();
  light.color = {color.r, color.g, color.b};
  light.intensity = intensity;
  light.ambient = ambient;
  light.shadowStrength = shadowStrength;
  light.shadowCenter = shadowCenter;
  light.shadowRadius = shadowRadius;
  return light;
}

void Light::OnEnable() {
  EnabledList<Light>::Add(this, enabledSlot_);
}
void Light::OnDisable() {
  EnabledList<Light>::Remove(this, enabledSlot_);
}

}  // namespace velmora::engine
