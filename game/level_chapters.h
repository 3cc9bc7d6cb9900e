#pragma once
// LevelChapters: the levels grouped into chapters of rising difficulty, each chapter bringing one
// new idea. The content's list is the resource "chapters" (content/resources/chapters.json); it
// names the levels by their scene file's name, the same key the progress record uses. The
// next-level choice (SceneResetter) draws within the current chapter, and the menu's level list
// shows a heading per chapter.
//
// A build without the resource has one chapter of every level: the plain random cycle. Main
// thread (the content store is).

#include <string>
#include <vector>

#include "engine/scriptable_object.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora::game {

/// One chapter as the content writes it.
struct Chapter {
  std::string name;                 ///< shown as the chapter's heading
  std::string idea;                 ///< what the chapter brings, one short line
  std::vector<std::string> levels;  ///< scene file names ("level_1"), in the list's order

  static void Reflect(platform::TypeBuilder<Chapter>& t);
};

class LevelChapters : public engine::ScriptableObject {
 public:
  std::vector<Chapter> chapters;  ///< easiest first

  /// Every chapter named and holding a level, no level in two chapters.
  std::string Validate() const override;

  /// The content's chapter list, or null when it has none.
  static const LevelChapters* Load();

  static void Reflect(platform::TypeBuilder<LevelChapters>& t);
};

/// A chapter with its levels as build indices.
struct ChapterInBuild {
  std::string name;
  std::string idea;
  std::vector<int> levels;  ///< build indices, in the chapter list's order
};

/// The chapters of `list` (null: none) over a build whose scene i has the key `levelKeys[i]`
/// (0 is the loader, never a level). Levels the list names but the build lacks are left out;
/// levels of the build the list does not name come last, in a chapter of their own ("MORE
/// LEVELS"), so that every level can still be reached. Chapters left empty are dropped.
std::vector<ChapterInBuild> ChaptersInBuild(const LevelChapters* list,
                                            const std::vector<std::string>& levelKeys);

/// ChaptersInBuild over the running build and the content's list.
std::vector<ChapterInBuild> ChaptersOfTheBuild();

}  // namespace velmora::game
