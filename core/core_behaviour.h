#pragma once

#include "engine/behaviour.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora {

class Core;

/// The boot component of the first scene. When created it starts `core` (detached from its parent
/// and marked to survive scene loads); afterwards it forwards every frame, pause or resume and the
/// application quit to that Core. A boot component created while a Core is already Initialized
/// destroys its own object at once and never forwards anything. A boot component whose start did
/// not make `core` the running Core (it was already running) forwards nothing either, so that a
/// Core never gets two frame steps or two quits.
class CoreBehaviour : public engine::Behaviour {
 public:
  /// The Core asset to start (content field "core"). Not owned.
  Core* core = nullptr;

  /// Whether this component forwards to `core`.
  [[nodiscard]] bool forwarding() const { return forwarding_; }

  static void Reflect(platform::TypeBuilder<CoreBehaviour>& type);  // core_types.cpp

 protected:
  void Awake() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

 private:
  bool forwarding_ = false;
};

}  // namespace velmora
