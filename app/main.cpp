// spinslice: boots the loader scene and runs the game, headless or in a window.

#include <cstdio>
#include <string>
#include <vector>

#include "app/autoplay.h"
#include "app/command_line.h"
#include "app/types/register_all_types.h"
#include "app/window_host.h"
#include "engine/application.h"
#include "engine/headless_runner.h"
#include "engine/log.h"
#include "engine/preferences.h"
#include "engine/random.h"
#include "engine/runtime.h"
#include "engine/window/offline_audio.h"
#include "engine/window/screenshot.h"
#include "game/loader/game_loader.h"
#include "platform/registry/type_registry.h"

using namespace velmora;

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  std::optional<app::CommandLine> cl = app::ParseCommandLine(args, error);
  if (!cl) {
    std::fprintf(stderr, "spinslice: %s\n%s", error.c_str(), app::Usage().c_str());
    return 2;
  }
  if (cl->help) {
    std::fputs(app::Usage().c_str(), stdout);
    return 0;
  }

  if (cl->seed) engine::Random::InitState(*cl->seed);
  if (!cl->dataDir.empty()) engine::Application::SetPersistentDataPath(cl->dataDir);
  if (!engine::Preferences::OpenShared(
          engine::Application::persistentDataPath() / "preferences.sqlite", error)) {
    // The store keeps the damaged file untouched; the game runs on a memory-only store.
    std::fprintf(stderr, "spinslice: preferences are not saved in this run\n");
  }

  platform::TypeRegistry& registry = platform::TypeRegistry::Default();
  app::RegisterAllTypes(registry);

  engine::RuntimeOptions options;
  options.registry = &registry;
  options.contentRoot = cl->contentDir.empty()
                            ? std::filesystem::path(VELMORA_SOURCE_DIR) / "content"
                            : cl->contentDir;
  // A screenshot run is headless: it renders its final frame offscreen, with the fixed clocks.
  const bool screenshot = !cl->screenshot.empty();
  bool windowed = !cl->headless && !screenshot;
  options.clock = windowed || cl->realTime ? engine::ClockMode::Real : engine::ClockMode::Fixed;
  engine::Runtime runtime(options);
  if (cl->level) game::GameLoader::firstScene = *cl->level;
  if (cl->autoplay) {
    using StopAt = app::AutoplayOptions::StopAt;
    app::AutoplayOptions autoplay;
    autoplay.stopAt = cl->stopAt == "start"     ? StopAt::Start
                      : cl->stopAt == "cut"     ? StopAt::Cut
                      : cl->stopAt == "victory" ? StopAt::Victory
                                                : StopAt::None;
    app::StartAutoplay(runtime, autoplay);
  }

  // Without a window there is no sound device: the sounds are still mixed, into nothing.
  if (!windowed) runtime.AddSystem<engine::OfflineAudio>(options.contentRoot / "resources" / "sounds");

  int code;
  if (screenshot) {
    // Without --frames a screenshot of a game that never quits on its own would never come:
    // two seconds of game time then, unless the bot plays to the end.
    const long frames = cl->frames >= 0 ? cl->frames : cl->autoplay ? -1 : 120;
    code = engine::RunScreenshot(
        runtime, engine::ScreenshotOptions{.path = cl->screenshot, .frames = frames});
  } else if (windowed) {
    code = app::RunWindowed(runtime, *cl);
  } else {
    code = engine::RunHeadless(runtime, engine::HeadlessOptions{.frames = cl->frames});
  }
  if (cl->autoplay && code == 0) code = app::AutoplayExitCode();
  if (!engine::Preferences::Shared().Flush()) code = code == 0 ? 1 : code;
  // Close the store here, while the log it may report to still exists.
  engine::Preferences::ResetShared();
  return code;
}
