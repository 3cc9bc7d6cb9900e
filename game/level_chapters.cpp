/*
 * Turns the content's named chapters into lists of build indices. ChaptersOfTheBuild takes each
 * scene path's stem as its key and hands the keys, with the loaded list, to ChaptersInBuild, which
 * matches them by exact string and then gathers the scenes no chapter claimed. Nothing is cached
 * here, so each call rebuilds the result.
 */
#include "game/level_chapters.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "engine/content.h"
#include "engine/resources.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "platform/registry/type_registry.h"

namespace velmora::game {

namespace {
constexpr const char* kResource = "chapters";
}

void Chapter::Reflect(platform::TypeBuilder<Chapter>& t) {
  t.Field("name", &Chapter::name).Field("idea", &Chapter::idea).Field("levels", &Chapter::levels);
}

void LevelChapters::Reflect(platform::TypeBuilder<LevelChapters>& t) {
  t.Base<engine::ScriptableObject>().Field("chapters", &LevelChapters::chapters);
}

std::string LevelChapters::Validate() const {
  // One set spans all chapters, so a repeat within a single chapter fails too. The first problem
  // found is returned.
  std::set<std::string> seen;
  for (std::size_t i = 0; i < chapters.size(); ++i) {
    const Chapter& c = chapters[i];
    const std::string which = "chapter " + std::to_string(i + 1);
    if (c.name.empty()) return which + " has no name";
    if (c.levels.empty()) return which + " ('" + c.name + "') has no level";
    for (const std::string& level : c.levels)
      if (!seen.insert(level).second)
        return "level '" + level + "' is in more than one chapter (again in " + which + ")";
  }
  return {};
}

const LevelChapters* LevelChapters::Load() {
  if (!engine::Resources::Exists(kResource)) return nullptr;
  return engine::Resources::Load<LevelChapters>(kResource);
}

std::vector<ChapterInBuild> ChaptersInBuild(const LevelChapters* list,
                                            const std::vector<std::string>& levelKeys) {
  std::vector<ChapterInBuild> out;
  std::vector<bool> placed(levelKeys.size(), false);
  if (list) {
    for (const Chapter& c : list->chapters) {
      ChapterInBuild chapter{c.name, c.idea, {}};
      for (const std::string& key : c.levels) {
        // There is no break after a match: scenes in different folders can share a stem, and each
        // joins the chapter. `placed` stops an index from being taken twice. Keys {loader, a, b,
        // a} with chapter levels {b, a} give {2, 1, 3}.
        for (std::size_t i = 1; i < levelKeys.size(); ++i) {
          if (levelKeys[i] != key || placed[i]) continue;
          placed[i] = true;
          chapter.levels.push_back(static_cast<int>(i));
        }
      }
      if (!chapter.levels.empty()) out.push_back(std::move(chapter));
    }
  }
  // With a null list nothing was placed, so this chapter takes every scene from index 1 on.
  ChapterInBuild rest{list ? "MORE LEVELS" : "LEVELS", {}, {}};
  for (std::size_t i = 1; i < levelKeys.size(); ++i)
    if (!placed[i]) rest.levels.push_back(static_cast<int>(i));
  if (!rest.levels.empty()) out.push_back(std::move(rest));
  return out;
}

std::vector<ChapterInBuild> ChaptersOfTheBuild() {
  std::vector<std::string> keys;
  const int count = engine::SceneManager::sceneCountInBuildSettings();
  const engine::Content& content = engine::Runtime::Get().content();
  for (int i = 0; i < count; ++i)
    keys.push_back(std::filesystem::path(content.scenePath(i)).stem().string());
  return ChaptersInBuild(LevelChapters::Load(), keys);
}

}  // namespace velmora::game
