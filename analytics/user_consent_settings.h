#pragma once

#include <string>

#include "engine/scriptable_object.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora {

// Settings asset of the consent service (content type "UserConsentSettings"): the consent texts
// shown to the player, edited as multi-line text.
class UserConsentSettings : public engine::ScriptableObject {
 public:
  std::string GdprText = "GdprText";                    // content field "GdprText"
  std::string AgeRestrictedText = "AgeRestrictedText";  // content field "AgeRestrictedText"

  static void Reflect(platform::TypeBuilder<UserConsentSettings>& type);
};

}  // namespace velmora
