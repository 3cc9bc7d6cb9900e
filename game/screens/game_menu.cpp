/*
 * Shows the level menu by switching panels on and off over a held level. Open holds the level
 * through the pause controller, fills the rows with current progress and then shows the panel.
 * Close only hides things and does not let the level run; that is left to Play, which goes through
 * the controller's Resume. A chosen row reports its build index through a callback that ends in a
 * scene load.
 */
#include "game/screens/game_menu.h"

#include "engine/game_object.h"
#include "engine/instantiate.h"
#include "engine/scene.h"
#include "engine/ui/rect_transform.h"
#include "game/loader/game_loader.h"
#include "game/progress/game_progress.h"
#include "game/screens/level_row.h"
#include "game/screens/pause_controller.h"
#include "game/screens/restart_level.h"
#include "game/screens/settings_panel.h"
#include "platform/registry/type_registry.h"

namespace velmora::game {

void GameMenu::Start() {
  if (settings) settings->Close();
  // menuDue is static, so it outlives a scene load. Clearing it before Open makes the request
  // count once: a level started later with the flag still false begins with the panel hidden.
  if (GameLoader::menuDue) {
    GameLoader::menuDue = false;
    Open();
  } else if (panel) {
    panel->SetActive(false);
  }
}

bool GameMenu::isOpen() const {
  return panel && panel->activeSelf();
}

void GameMenu::Open() {
  if (pause) pause->Hold();
  ShowLevels();
  if (settings) settings->Close();
  if (panel) panel->SetActive(true);
}

void GameMenu::Close() {
  if (settings) settings->Close();
  if (panel) panel->SetActive(false);
}

void GameMenu::Play() {
  Close();
  // Resume calls Close on its own menu as well; a repeat is harmless because Close just sets
  // panels inactive.
  if (pause) {
    pause->Resume();
  }
}

void GameMenu::OpenSettings() {
  if (settings) settings->Open();
}

void GameMenu::Back() {
  if (settings && settings->isOpen()) {
    settings->Close();
  } else {
    Play();
  }
}

void GameMenu::PlayLevel(int buildIndex) {
  engine::SceneManager::LoadScene(buildIndex);
}

void GameMenu::ShowLevels() {
  if (!levelList || !rowTemplate) return;
  const GameProgress* progress = GameProgress::Running();
  const int count = engine::SceneManager::sceneCountInBuildSettings();
  // Build index 0 gets no row, so level i lives in rows_[i - 1]. With 4 scenes in the build there
  // are rows for 1, 2 and 3, at y 0, -58 and -116 with the default spacing.
  for (int i = 1; i < count; ++i) {
    // Rows are made at the first opening and reused afterwards. An entry is added even if the
    // template has no LevelRow, which keeps positions and build indices in step.
    if (static_cast<int>(rows_.size()) < i) {
      engine::GameObject& go = engine::Instantiate(*rowTemplate, &*levelList, false);
      go.SetActive(true);
      if (auto* rect = go.GetComponent<engine::RectTransform>())
        rect->anchoredPosition.y = -rowSpacing * static_cast<float>(i - 1);
      LevelRow* row = go.GetComponent<LevelRow>();
      // The callback keeps a plain pointer to this menu, so the menu must outlive any choice made
      // on the row.
      if (row) row->chosen = [this](int index) { PlayLevel(index); };
      rows_.emplace_back(row);
    }
    if (LevelRow* row = rows_[i - 1].Get())
      row->Show(i, progress ? progress->Find(LevelKey(i)) : nullptr);
  }
}

void GameMenu::Reflect(platform::TypeBuilder<GameMenu>& t) {
  t.Base<engine::Behaviour>()
      .Field("panel", &GameMenu::panel)
      .Field("levelList", &GameMenu::levelList)
      .Field("rowTemplate", &GameMenu::rowTemplate)
      .Field("rowSpacing", &GameMenu::rowSpacing)
      .Field("settings", &GameMenu::settings)
      .Field("pause", &GameMenu::pause)
      .Method("Open", &GameMenu::Open)
      .Method("Play", &GameMenu::Play)
      .Method("OpenSettings", &GameMenu::OpenSettings)
      .Method("Back", &GameMenu::Back);
}

}  // namespace velmora::game
