#pragma once
// CamBoundsFinder: on the virtual camera's object, binds the camera to the level's bounds and
// follow point, found by tag when the component is created.

#include <string>

#include "engine/behaviour.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora::game {

class CamBoundsFinder : public engine::Behaviour {
 public:
  std::string camBoundsTag = "Cam Bounds";            ///< object whose collider confines the camera
  std::string followTargetTag = "Cam Follow Target";  ///< object the camera follows

  static void Reflect(platform::TypeBuilder<CamBoundsFinder>& t);

 protected:
  void Awake() override;
};

}  // namespace velmora::game
