/*
 * On start, turns the active scene's build index into a music clip name and passes it, with the
 * ambience and both volumes, to the engine's soundtrack in one Play call.
 */
#include "game/chapter_soundtrack.h"

#include <algorithm>

#include "engine/packages/feedback/soundtrack.h"
#include "engine/scene.h"
#include "game/level_chapters.h"
#include "platform/registry/type_registry.h"

namespace velmora::game {

std::string ChapterSoundtrack::MusicFor(int buildIndex) const {
  // A fixed clip wins even in a scene that belongs to a chapter; the chapters are then not looked
  // up.
  if (!music.empty()) return music;
  const std::vector<ChapterInBuild> chapters = ChaptersOfTheBuild();
  // Stays 0, the first chapter, when no chapter lists the scene or the list is empty.
  std::size_t chapter = 0;
  for (std::size_t c = 0; c < chapters.size(); ++c) {
    const std::vector<int>& levels = chapters[c].levels;
    // The loop runs on after a match, so a level listed in two chapters gets the later one.
    if (std::find(levels.begin(), levels.end(), buildIndex) != levels.end()) chapter = c;
  }
  // A level found in chapters[1] gives "music_chapter_2" with the default prefix.
  return musicPrefix + std::to_string(chapter + 1);
}

void ChapterSoundtrack::Start() {
  engine::Soundtrack::Play({.music = MusicFor(engine::SceneManager::GetActiveScene().buildIndex()),
                            .musicVolume = musicVolume,
                            .ambience = ambience,
                            .ambienceVolume = ambienceVolume});
}

void ChapterSoundtrack::Reflect(platform::TypeBuilder<ChapterSoundtrack>& t) {
  t.Base<engine::Behaviour>()
      .Field("musicPrefix", &ChapterSoundtrack::musicPrefix)
      .Field("music", &ChapterSoundtrack::music)
      .Field("musicVolume", &ChapterSoundtrack::musicVolume)
      .Field("ambience", &ChapterSoundtrack::ambience)
      .Field("ambienceVolume", &ChapterSoundtrack::ambienceVolume);
}

}  // namespace velmora::game
