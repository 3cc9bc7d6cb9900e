/*
 * Polls the content root for .json files whose time or size moved, applies each to the running
 * game and keeps the error lines of those that failed. EndFrame sets the pace, Poll compares fresh
 * stamps with stamps_, and Apply picks the action by folder, returning an error line or an empty
 * string. Apply only raises a rebuild flag, so several files saved together ask for one scene
 * change, after the last of them is handled.
 */
#include "engine/watch/content_watch.h"

#include <algorithm>
#include <system_error>

#include "engine/content.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/ui/ui_system.h"

namespace velmora::engine {
namespace {

bool StartsWith(const std::string& text, const char* prefix) {
  return text.rfind(prefix, 0) == 0;
}

}  // namespace

void ContentWatch::EndFrame(Runtime& runtime) {
  const double now = runtime.time().realtimeSinceStartup;
  // lastPoll_ starts at -1, so the first frame polls at once. The 1e-9 absorbs rounding: fifteen
  // frames of 1/60 s may sum to a hair under 0.25 and still count as due.
  if (lastPoll_ >= 0 && now - lastPoll_ + 1e-9 < pollSeconds_) return;
  lastPoll_ = now;
  Poll(runtime);
}

void ContentWatch::Poll(Runtime& runtime) {
  const std::filesystem::path& root = runtime.content().root();
  if (root.empty()) return;
  std::map<std::string, Stamp> seen;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file(ec) || it->path().extension() != ".json") continue;
    Stamp stamp{it->last_write_time(ec), it->file_size(ec)};
    // The skipped file also drops out of stamps_, so once it can be read again it counts as new.
    if (ec) continue;  // a file being replaced: seen at the next poll
    seen[it->path().lexically_relative(root).generic_string()] = stamp;
  }
  std::vector<std::string> changed;
  for (const auto& [path, stamp] : seen) {
    auto old = stamps_.find(path);
    if (started_ && (old == stamps_.end() || !(old->second == stamp))) changed.push_back(path);
  }
  stamps_ = std::move(seen);
  started_ = true;
  if (changed.empty()) return;

  bool rebuild = false;
  for (const std::string& path : changed) {
    std::string line = Apply(runtime, path, rebuild);
    // Erasing first keeps one entry per path and moves a file that fails again to the end, where
    // error() looks.
    std::erase_if(errors_, [&](const auto& e) { return e.first == path; });
    if (line.empty()) {
      ++reloads_;
      Debug::Log("content: reloaded " + path);
    } else {
      errors_.emplace_back(path, line);
      Debug::LogError(line);
    }
  }
  const Scene& active = runtime.activeScene();
  if (rebuild && active.buildIndex() >= 0) runtime.RequestScene(active.buildIndex());
  Show(runtime);
}

std::string ContentWatch::Apply(Runtime& runtime, const std::string& path, bool& rebuild) {
  Content& content = runtime.content();
  // The build list and the layer matrix shape the whole run: they are read at start only.
  if (path == "build.json" || path == "physics_layers.json") return {};
  if (StartsWith(path, "templates/")) {
    std::string line = content.ReloadTemplates(path);
    if (line.empty()) rebuild = true;
    return line;
  }
  if (StartsWith(path, "scenes/")) {
    std::string line = content.CheckFile(path);
    const std::string& active = runtime.activeScene().path();
    if (!line.empty() || path == active) {
      if (line.empty()) rebuild = true;
      return line;
    }
    // A rig saved: the level built on it is built again when the level still loads on it.
    const platform::Result<std::vector<std::string>> bases = content.SceneBases(active);
    if (bases &&
        std::find(bases.value().begin(), bases.value().end(), path) != bases.value().end()) {
      // The changed file is fine alone, but the active scene must load on it too. A failure there
      // is recorded under the changed file's path.
      line = content.CheckFile(active);
      if (line.empty()) rebuild = true;
    }
    return line;
  }
  return content.ReloadAsset(path);
}

std::string ContentWatch::error() const {
  return errors_.empty() ? std::string() : errors_.back().second;
}

void ContentWatch::Show(Runtime& runtime) {
  UiSystem::Of(runtime).SetNotice(error());
}

}  // namespace velmora::engine
