#pragma once
// ContentWatch: content files saved while the game runs take effect in it (the --watch flag).
//
// Every `pollSeconds` of real time (the runtime's realtimeSinceStartup, so a headless run with
// fixed clocks polls every 15 frames) it compares the modification times and sizes of the .json
// files under the content root with the last poll, and for each changed file:
//  - an asset (assets/, resources/): read again into the loaded asset in place (Content::
//    ReloadAsset); the scene is left running;
//  - a template (templates/): built again, the template cache dropped, the active scene rebuilt;
//  - a scene (scenes/): checked, and when it is the active one, rebuilt from the new file.
// The scene is rebuilt by the runtime's scene change at the end of the next frame: the survivors'
// scene (the Core and its services) and the player's save are not touched. A file with an error
// changes nothing: the last good content stays and the error line is shown across the top of the
// screen (UiSystem::SetNotice) until the file is saved without one.
// Threads: the main thread; polling stats the files, so it runs no more often than asked.

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/system.h"

namespace velmora::engine {

class ContentWatch : public System {
 public:
  explicit ContentWatch(double pollSeconds = 0.25) : pollSeconds_(pollSeconds) {}

  void EndFrame(Runtime& runtime) override;
  /// Compares the files now (the first call only takes note of them).
  void Poll(Runtime& runtime);

  /// The error line on screen (of the file that broke last of those still broken); empty when
  /// every changed file loaded.
  std::string error() const;
  /// Files applied so far (changed files that loaded without an error).
  int reloads() const { return reloads_; }

 private:
  struct Stamp {
    std::filesystem::file_time_type time;
    std::uintmax_t size = 0;
    bool operator==(const Stamp&) const = default;
  };
  std::string Apply(Runtime& runtime, const std::string& path, bool& rebuild);
  void Show(Runtime& runtime);

  double pollSeconds_;
  double lastPoll_ = -1;
  bool started_ = false;
  int reloads_ = 0;
  std::map<std::string, Stamp> stamps_;
  // Content path and error line, the latest last, until the file loads again.
  std::vector<std::pair<std::string, std::string>> errors_;
};

}  // namespace velmora::engine
