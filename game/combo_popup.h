#pragma once
// ComboPopup: the combo count shown where the cut happened. From the second cut of a combo on,
// each cut puts one of `labels` (texts on a canvas) over the cut target's place on screen, reading
// "x{combo}", rising and fading for `duration` seconds; the labels are used in turn, so quick cuts
// each get their own. The fixed combo display in the bottom band stays the count of record.

#include <vector>

#include "engine/behaviour.h"
#include "engine/object.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora::engine {
class Text;
}

namespace velmora::game {

class Gameloop;
class Sliceable;

class ComboPopup : public engine::Behaviour {
 public:
  engine::Handle<Gameloop> gameloop;
  std::vector<engine::Handle<engine::Text>> labels;
  float duration = 0.7f;  ///< seconds of game time
  float rise = 70;        ///< reference pixels over the duration

  static void Reflect(platform::TypeBuilder<ComboPopup>& t);

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void HandleSliced(Sliceable* sliceable);
  struct Shown {
    float age = -1;  // negative: not shown
    float x = 0, y = 0;
  };
  std::vector<engine::Handle<Sliceable>> targets_;
  std::vector<Shown> shown_;
  std::size_t next_ = 0;
};

}  // namespace velmora::game
