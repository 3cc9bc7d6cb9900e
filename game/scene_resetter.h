#pragma once
// SceneResetter: the change of level. ResetScene picks a level scene (build index 1 to n-1; the
// loader, 0, never) at random among those of the current chapter (level_chapters.h) not yet
// chosen in this run of the application and loads it; a chapter used up leads on to the next.
// So every level is played once, in random order within its chapter and chapter after chapter,
// before any repeats. The list of chosen scenes lasts until the application quits (it is not
// saved). Without a chapter list the whole build is one chapter.
//
// The level being played counts as played even when it was not chosen here (the loader's first
// level, a level picked from the menu): ResetScene adds it to the list first, so it does not come
// straight back within the cycle.

#include <vector>

#include "engine/behaviour.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora::game {

class SceneResetter : public engine::Behaviour {
 public:
  /// Bound in content to a control (the next-level button).
  void ResetScene();

  static const std::vector<int>& usedScenes() { return usedScenes_; }
  /// Forgets the chosen scenes (a new run of the application; tests).
  static void ClearUsedScenes() { usedScenes_.clear(); }

  static void Reflect(platform::TypeBuilder<SceneResetter>& t);

 private:
  static std::vector<int> usedScenes_;
};

}  // namespace velmora::game
