#pragma once
// LevelRow: one level in the menu's list: its name, the stars it earned and its bests. A level
// won once can be chosen again; the others show what is still to do and cannot be chosen.

#include <functional>

#include "engine/behaviour.h"
#include "engine/object.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora::engine {
class Button;
class Text;
}  // namespace velmora::engine

namespace velmora::game {

struct LevelProgress;

class LevelRow : public engine::Behaviour {
 public:
  engine::Handle<engine::Button> button;
  engine::Handle<engine::Text> label;
  engine::Handle<engine::Text> stars;
  engine::Handle<engine::Text> detail;

  /// Shows level `buildIndex` with its progress (null: never won).
  void Show(int buildIndex, const LevelProgress* progress);
  /// The button's action: tells the menu.
  void Choose();

  int buildIndex() const { return buildIndex_; }
  /// What a level not won yet says instead of its bests.
  static const char* const kNotWonText;
  std::function<void(int)> chosen;

  static void Reflect(platform::TypeBuilder<LevelRow>& t);

 private:
  int buildIndex_ = -1;
};

}  // namespace velmora::game
