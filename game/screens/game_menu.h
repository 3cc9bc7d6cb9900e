#pragma once
// GameMenu: the menu over the level, at the start of a run and from the pause overlay. PLAY lets
// the level behind it run (at the start, the level the loader opened; the next-level button goes
// on through the random cycle as before); the list shows every level with its stars and bests,
// under the heading of its chapter, chapter after chapter (level_chapters.h), and a level won
// once can be played again from it; SETTINGS opens the settings panel. While the
// menu is open the level is held (PauseController).

#include <vector>

#include "engine/behaviour.h"
#include "engine/object.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora::engine {
class GameObject;
class Transform;
}  // namespace velmora::engine

namespace velmora::game {

class LevelRow;
class PauseController;
class SettingsPanel;

class GameMenu : public engine::Behaviour {
 public:
  engine::Handle<engine::GameObject> panel;
  engine::Handle<engine::Transform> levelList;     ///< parent of the rows
  engine::Handle<engine::GameObject> rowTemplate;  ///< a LevelRow template
  float rowSpacing = 58;                           ///< reference pixels between rows
  /// A chapter heading template (a Text on its object); none: no headings.
  engine::Handle<engine::GameObject> headingTemplate;
  float headingSpacing = 28;  ///< reference pixels a heading takes in the list
  engine::Handle<SettingsPanel> settings;
  engine::Handle<PauseController> pause;

  void Open();
  void Close();
  /// Lets the level run.
  void Play();
  void OpenSettings();
  /// Escape: closes the settings, else plays on.
  void Back();
  /// The level `buildIndex`, fresh.
  void PlayLevel(int buildIndex);

  bool isOpen() const;
  /// The rows by build index (row i - 1 shows level i), whatever their order on screen.
  const std::vector<engine::Handle<LevelRow>>& rows() const { return rows_; }
  /// The chapter headings, top to bottom.
  const std::vector<engine::Handle<engine::GameObject>>& headings() const { return headings_; }

  static void Reflect(platform::TypeBuilder<GameMenu>& t);

 protected:
  void Start() override;

 private:
  void ShowLevels();
  void LayOutLevels();
  std::vector<engine::Handle<LevelRow>> rows_;
  std::vector<engine::Handle<engine::GameObject>> headings_;
};

}  // namespace velmora::game
