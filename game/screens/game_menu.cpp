/*
 * Drives the menu over a level: the level list, the settings panel and the pause that holds the
 * game meanwhile. Opening takes the pause and refreshes the list, and Play closes the menu and
 * lets the game go on. The rows are created on the first opening and reused afterwards, with only
 * their records read anew. A row's choice comes back through a callback and loads that level's
 * scene.
 */
#include "game/screens/game_menu.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/instantiate.h"
#include "engine/scene.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/level_chapters.h"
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
  if (GameLoader::menuDue) {
    // The loader's request is good for one opening. Left set, it would open the menu again at the
    // start of the next level.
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

// Leaves the pause in force; Play is what resumes the game.
void GameMenu::Close() {
  if (settings) settings->Close();
  if (panel) panel->SetActive(false);
}

void GameMenu::Play() {
  Close();
  if (pause) {
    pause->Resume();
  }
}

void GameMenu::OpenSettings() {
  if (settings) settings->Open();
}

// Goes back one layer at a time: open settings close first, and the menu itself only on the next
// call.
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
  if (rows_.empty()) LayOutLevels();
  const GameProgress* progress = GameProgress::Running();
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    // Build index 0 is the loader, so entry i belongs to level i + 1.
    const int buildIndex = static_cast<int>(i) + 1;
    // An entry stays empty if no chapter lists its level or the template has no LevelRow. Without
    // running progress the row is shown with no record.
    if (LevelRow* row = rows_[i].Get())
      row->Show(buildIndex, progress ? progress->Find(LevelKey(buildIndex)) : nullptr);
  }
}

void GameMenu::LayOutLevels() {
  const std::vector<ChapterInBuild> chapters = ChaptersOfTheBuild();
  // One entry for each scene but the loader: 21 scenes give 20 entries. The max keeps an empty
  // build from turning -1 into a huge size.
  rows_.assign(static_cast<std::size_t>(
                   std::max(engine::SceneManager::sceneCountInBuildSettings() - 1, 0)),
               {});
  // Top edge of the next entry, from the list's top; the first row's middle sits on it, as the
  // list had it before it had headings.
  float top = rowSpacing / 2;
  // Puts an entry's middle half its height below top, then moves top down by the whole height.
  // With a row spacing of 100 and a heading spacing of 60, top starts at 50, the heading sits at
  // 20, and the first two rows at -60 and -160.
  auto place = [&](engine::GameObject& go, float height) {
    go.SetActive(true);
    if (auto* rect = go.GetComponent<engine::RectTransform>())
      rect->anchoredPosition.y = top - height / 2;
    top -= height;
  };
  for (std::size_t c = 0; c < chapters.size(); ++c) {
    if (headingTemplate) {
      engine::GameObject& heading = engine::Instantiate(*headingTemplate, &*levelList, false);
      if (auto* text = heading.GetComponent<engine::Text>()) {
        std::string line = "CHAPTER " + std::to_string(c + 1) + "  " + chapters[c].name;
        if (!chapters[c].idea.empty()) line += " - " + chapters[c].idea;
        text->SetText(line);
      }
      place(heading, headingSpacing);
      headings_.emplace_back(&heading);
    }
    for (const int level : chapters[c].levels) {
      engine::GameObject& go = engine::Instantiate(*rowTemplate, &*levelList, false);
      place(go, rowSpacing);
      LevelRow* row = go.GetComponent<LevelRow>();
      // The callback holds a plain pointer to this menu, so the menu has to outlive any row that
      // can still be chosen.
      if (row) row->chosen = [this](int index) { PlayLevel(index); };
      // Stored by level and not by place in the list, because chapters may order levels
      // differently from the build.
      rows_[static_cast<std::size_t>(level - 1)] = row;
    }
  }
}

// Close and PlayLevel are not registered, so content reaches them only through Play, Back and the
// rows.
void GameMenu::Reflect(platform::TypeBuilder<GameMenu>& t) {
  t.Base<engine::Behaviour>()
      .Field("panel", &GameMenu::panel)
      .Field("levelList", &GameMenu::levelList)
      .Field("rowTemplate", &GameMenu::rowTemplate)
      .Field("rowSpacing", &GameMenu::rowSpacing)
      .Field("headingTemplate", &GameMenu::headingTemplate)
      .Field("headingSpacing", &GameMenu::headingSpacing)
      .Field("settings", &GameMenu::settings)
      .Field("pause", &GameMenu::pause)
      .Method("Open", &GameMenu::Open)
      .Method("Play", &GameMenu::Play)
      .Method("OpenSettings", &GameMenu::OpenSettings)
      .Method("Back", &GameMenu::Back);
}

}  // namespace velmora::game
