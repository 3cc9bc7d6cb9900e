#pragma once
// UserConsentPopup: the consent screen: one acceptance check box and a continue button that is
// enabled (and its label fully opaque) only while the box is ticked. Continuing accepts both
// consent types and closes the pop-up; there is no way to refuse. Main thread.

#include "engine/behaviour.h"
#include "engine/object.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora::engine {
class Button;
class Text;
class Toggle;
}  // namespace velmora::engine

namespace velmora {
class UserConsentService;
}

namespace velmora::game {

class UserConsentPopup : public engine::Behaviour {
 public:
  engine::Handle<engine::Toggle> acceptToggle;
  engine::Handle<engine::Button> continueButton;
  engine::Handle<engine::Text> continueButtonText;

  /// The box's value-changed handler.
  void UpdateAcceptance(bool accepted);
  /// The button's click handler: stores both answers as accepted and destroys the pop-up.
  void Continue();

  static void Reflect(platform::TypeBuilder<UserConsentPopup>& t);

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  UserConsentService* consent_ = nullptr;
};

}  // namespace velmora::game
