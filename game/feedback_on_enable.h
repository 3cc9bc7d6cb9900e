#pragma once
// FeedbackOnEnable: plays an effect bundle each time its object is shown. The combo words are
// shown when the combo reaches their threshold, so each word comes with its own shake and chime.

#include "engine/behaviour.h"
#include "engine/object.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora::engine {
class FeedbackPlayer;
}

namespace velmora::game {

class FeedbackOnEnable : public engine::Behaviour {
 public:
  engine::Handle<engine::FeedbackPlayer> feedback;

  static void Reflect(platform::TypeBuilder<FeedbackOnEnable>& t);

 protected:
  void OnEnable() override;
};

}  // namespace velmora::game
