#pragma once
// ChapterSoundtrack: asks for the music and the ambience of the scene it is in when it starts:
// each chapter of levels has its own loop of music (the chapter's number after `musicPrefix`:
// "music_chapter_2"), and every screen has the same quiet ambience under it, so that no screen
// is ever silent while the sound is on. A scene outside the chapters (the loader, with the
// consent pop-up) plays `music` when it is set, else the first chapter's, so that the music goes
// on unbroken into the first level. The audio layer keeps a loop that is asked for again playing
// (engine/packages/feedback/soundtrack.h): levels of one chapter share one unbroken piece.

#include <string>

#include "engine/behaviour.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora::game {

class ChapterSoundtrack : public engine::Behaviour {
 public:
  std::string musicPrefix = "music_chapter_";
  std::string music;  ///< a fixed clip instead of the chapter's
  float musicVolume = 0.45f;
  std::string ambience = "ambience";
  float ambienceVolume = 0.12f;

  /// The music clip for the scene with build index `buildIndex` (1-based chapter number).
  std::string MusicFor(int buildIndex) const;

  static void Reflect(platform::TypeBuilder<ChapterSoundtrack>& t);

 protected:
  void Start() override;
};

}  // namespace velmora::game
