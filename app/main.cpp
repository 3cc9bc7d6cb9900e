// spinslice: boots the loader scene and runs the game, headless or in a window.

#include <csignal>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "app/autoplay.h"
#include "app/command_line.h"
#include "app/difficulty_report.h"
#include "app/monkey.h"
#include "app/replay_session.h"
#include "app/scripted_input.h"
#include "app/types/register_all_types.h"
#include "app/window_host.h"
#include "engine/application.h"
#include "engine/audio/offline_audio.h"
#include "engine/headless_runner.h"
#include "engine/instance_lock.h"
#include "engine/log.h"
#include "engine/packages/links/package_links.h"
#include "engine/preferences.h"
#include "engine/quit_signals.h"
#include "engine/random.h"
#include "engine/replay/content_hash.h"
#include "engine/replay/replay_file.h"
#include "engine/runtime.h"
#include "engine/screen.h"
#include "engine/watch/content_watch.h"
#include "game/loader/game_loader.h"
#include "platform/registry/type_registry.h"

using namespace velmora;

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  platform::Result<app::CommandLine> parsed = app::ParseCommandLine(args);
  if (!parsed) {
    std::fprintf(stderr, "spinslice: %s\n%s", parsed.error().c_str(), app::Usage().c_str());
    return 2;
  }
  std::optional<app::CommandLine> cl = std::move(parsed).value();
  if (cl->verbose) engine::Debug::SetConsoleVerbose(true);
  if (cl->help) {
    std::fputs(app::Usage().c_str(), stdout);
    return 0;
  }
  if (cl->difficultyReport) {
    // No window, no save of its own: every attempt runs headless from a fresh start.
    if (cl->screen) engine::Screen::SetSize(cl->screen->width, cl->screen->height);
    platform::TypeRegistry& registry = platform::TypeRegistry::Default();
    app::RegisterAllTypes(registry);
    return app::RunDifficultyReport(
        {.seeds = cl->seeds,
         .contentRoot = cl->contentDir.empty()
                            ? std::filesystem::path(VELMORA_SOURCE_DIR) / "content"
                            : cl->contentDir,
         .registry = &registry});
  }
  std::optional<engine::ReplayRecord> replay;
  if (!cl->replay.empty()) {
    replay = engine::LoadReplay(cl->replay, error);
    if (!replay) {
      std::fprintf(stderr, "spinslice: %s\n", error.c_str());
      return 2;
    }
    // A window's own devices would add their input to the recorded one.
    if (!cl->headless) {
      std::fputs("spinslice: --replay plays headless (a replay in a window is not supported yet); "
                 "add --headless\n", stderr);
      return 2;
    }
    platform::Result<std::optional<int>> level = app::RecordedLevel(*replay);
    if (!level) {
      std::fprintf(stderr, "spinslice: %s: %s\n", cl->replay.c_str(), level.error().c_str());
      return 2;
    }
    cl->level = level.value();
  }
  // A screenshot run is headless: it renders its final frame offscreen, with the fixed clocks.
  const bool screenshot = !cl->screenshot.empty();
  const bool windowed = !cl->headless && !screenshot;
  if (!cl->inspect.empty() && !windowed && !screenshot) {
    std::fputs("spinslice: --inspect opens the inspector in a window or a screenshot; a headless "
               "run has none\n", stderr);
    return 2;
  }
  // Before anything is opened or locked: the window host takes the whole run over.
  if ((windowed || screenshot) && !app::HasWindowHost()) return app::LaunchWindowHost(argv);
  // A terminal closed, a logout or `kill` ends the run as a quit does: saved, then exited.
  if (windowed)
    engine::CatchQuitSignals({SIGTERM, SIGINT, SIGHUP, SIGQUIT});
  else
    engine::CatchQuitSignals({SIGTERM, SIGINT, SIGHUP});

  // A recorded run needs its seed written down, so an unseeded one is given one here.
  std::optional<std::uint64_t> seed = replay ? std::optional(replay->seed) : cl->seed;
  if (!seed && !cl->record.empty()) seed = (std::uint64_t{std::random_device{}()} << 32) ^ std::random_device{}();
  if (seed) engine::Random::InitState(*seed);
  if (!cl->dataDir.empty()) engine::Application::SetPersistentDataPath(cl->dataDir);
  const std::filesystem::path dataDir = engine::Application::persistentDataPath();
  std::error_code existsError;
  const bool freshSave =
      dataDir.empty() || !std::filesystem::exists(dataDir / "preferences.sqlite", existsError);
  if (replay && replay->settings["save"] == "fresh" && !freshSave) {
    // The progress a save holds changes the menus and the results: the run would not be the same.
    std::fprintf(stderr, "spinslice: the recording started from a fresh save; replay it with an "
                         "empty --data-dir\n");
    return 1;
  }
  // Held to the end of main: a second game on the same save would overwrite this one's progress.
  std::optional<engine::InstanceLock> lock;
  bool saving = false;
  if (!dataDir.empty()) {
    engine::InstanceLock::Failure failure{};
    lock = engine::InstanceLock::Acquire(dataDir, failure, error);
    if (!lock && failure == engine::InstanceLock::Failure::Busy) {
      std::fprintf(stderr, "spinslice: %s; not starting a second one\n", error.c_str());
      return 1;
    }
    if (lock) {
      const auto opened = engine::Preferences::OpenShared(dataDir / "preferences.sqlite");
      saving = opened.ok();
      if (!saving) error = opened.error();
    }
  }
  if (!saving) {
    // A damaged store is left untouched; the game runs on a memory-only store.
    std::fprintf(stderr, "spinslice: preferences are not saved in this run (%s)\n",
                 error.empty() ? "no data directory" : error.c_str());
  }

  platform::TypeRegistry& registry = platform::TypeRegistry::Default();
  app::RegisterAllTypes(registry);

  engine::RuntimeOptions options;
  options.registry = &registry;
  options.contentRoot = cl->contentDir.empty()
                            ? std::filesystem::path(VELMORA_SOURCE_DIR) / "content"
                            : cl->contentDir;
  // A window runs on real clocks, unless asked for the fixed ones: the bot's run in a browser then
  // plays as it does headless, whatever pace the browser gives its frames.
  options.clock = (windowed || cl->realTime) && !cl->fixedTime ? engine::ClockMode::Real
                                                                 : engine::ClockMode::Fixed;
  if (replay) {
    // The recorded deltas drive the frames, whatever clock the recorded run had.
    options.clock = engine::ClockMode::Fixed;
    options.frameSeconds = replay->frameSeconds;
    std::optional<std::uint64_t> content = engine::HashContent(options.contentRoot, error);
    if (!content) {
      std::fprintf(stderr, "spinslice: %s\n", error.c_str());
      return 1;
    }
    if (*content != replay->contentHash) {
      std::fprintf(stderr,
                   "spinslice: %s was recorded with other content (content hash %s, this "
                   "content %s)%s\n",
                   cl->replay.c_str(), engine::HashText(replay->contentHash).c_str(),
                   engine::HashText(*content).c_str(),
                   cl->ignoreContent ? "; playing anyway (--ignore-content)" : "; not playing it");
      if (!cl->ignoreContent) return 1;
    }
    // Recordings made before the screen size was written down ran on the default one.
    if (const std::string& screen = replay->settings["screen"]; !screen.empty()) {
      const platform::Result<app::CommandLine::ScreenSize> size = app::ParseScreenSize(screen);
      if (!size) {
        std::fprintf(stderr, "spinslice: %s: the screen size '%s' cannot be played\n",
                     cl->replay.c_str(), screen.c_str());
        return 2;
      }
      cl->screen = size.value();
    }
  }
  // A window or a screenshot sets the screen when its surface opens; a headless run has none.
  if (cl->screen) engine::Screen::SetSize(cl->screen->width, cl->screen->height);
  engine::Runtime runtime(options);
  if (cl->level) game::GameLoader::firstScene = *cl->level;
  if (replay) app::StartReplay(runtime, *replay);
  if (!cl->record.empty() &&
      !app::StartRecording(runtime, cl->record, *seed, app::RecordedSettings(*cl, freshSave),
                           error)) {
    std::fprintf(stderr, "spinslice: %s\n", error.c_str());
    return 1;
  }
  if (cl->autoplay) {
    using StopAt = app::AutoplayOptions::StopAt;
    app::AutoplayOptions autoplay;
    autoplay.stopAt = cl->stopAt == "start"     ? StopAt::Start
                      : cl->stopAt == "cut"     ? StopAt::Cut
                      : cl->stopAt == "victory" ? StopAt::Victory
                                                : StopAt::None;
    autoplay.levels = cl->levels;
    app::StartAutoplay(runtime, autoplay);
  }
  if (cl->monkey > 0)
    app::StartMonkey(runtime, {.runsPerLevel = cl->monkey,
                               .secondsPerRun = cl->monkeySeconds,
                               .seed = cl->seed.value_or(1)});
  app::StartScriptedInput(runtime, cl->script);
  if (cl->watch) runtime.AddSystem<engine::ContentWatch>();

  // Without a window there is no sound device: the sounds are still mixed, into nothing, so a
  // headless run exercises the mixer and reports what a player would have heard.
  engine::PackageLinks links;
  engine::OfflineAudio* offline = nullptr;
  if (!windowed) {
    offline =
        &runtime.AddSystem<engine::OfflineAudio>(options.contentRoot / "resources" / "sounds");
    links.AttachAudio(offline->output());
  }

  int code;
  if (screenshot) {
    // Without --frames a screenshot of a game that never quits on its own would never come:
    // two seconds of game time then, unless the bot plays to the end.
    const long frames = cl->frames >= 0 ? cl->frames : cl->autoplay ? -1 : 120;
    code = app::RunScreenshot(runtime, *cl, frames, links);
  } else if (windowed) {
    // A player may play on without a save, but must know that the progress goes with the window.
    code = app::RunWindowed(runtime, *cl, saving ? "" : "progress is not saved in this run");
  } else {
    engine::HeadlessOptions headless;
    headless.frames = cl->frames;
    // Real clocks without a window: frames at a display's pace, so the game runs as a player's
    // does (and as the fixed clocks pretend), not thousands of tiny frames a second.
    if (options.clock == engine::ClockMode::Real) headless.paceSeconds = 1.0 / 60.0;
    if (replay) {
      headless.frames = static_cast<long>(replay->frames);
      headless.frameSeconds = [&](std::uint64_t frame) { return replay->Delta(frame); };
    }
    code = engine::RunHeadless(runtime, headless);
  }
  if (const int signal = engine::QuitSignal(); signal != 0)
    std::fprintf(stderr, "spinslice: %s: the run ended as a quit does (saved, then exited)\n",
                 engine::QuitSignalName(signal));
  // A failure at the quit (the final save) comes after a runner may have settled its code.
  if (code == 0 && !runtime.fatalError().empty()) code = 1;
  if (cl->autoplay && code == 0) code = app::AutoplayExitCode(runtime);
  if (cl->monkey > 0 && code == 0) code = app::MonkeyExitCode(runtime);
  if (!cl->record.empty() && !app::FinishRecording(runtime)) {
    std::fprintf(stderr, "spinslice: %s: the recording could not be finished\n",
                 cl->record.c_str());
    if (code == 0) code = 1;
  }
  if (replay) {
    const std::string verdict = app::ReplayVerdict(runtime);
    if (verdict.empty()) {
      std::printf("replay: the same in all %llu frames, %zu state checks, %zu level results\n",
                  static_cast<unsigned long long>(replay->frames), replay->checks.size(),
                  replay->results.size());
    } else {
      std::printf("%s\n", verdict.c_str());
      if (code == 0) code = 1;
    }
  }
  if (offline) {
    const engine::AudioOutput& mix = offline->output();
    std::printf("audio: %.1f s mixed offline, peak %.2f, %lld samples clipped\n",
                mix.secondsMixed(), mix.peak(), static_cast<long long>(mix.clippedSamples()));
    links.ReleaseAudio(offline->output());
  }
  if (!engine::Preferences::Shared().Flush()) code = code == 0 ? 1 : code;
  // Nobody watches a headless run: a run that could not save must not pass for a good one.
  if (!windowed && !saving && code == 0) code = 1;
  // Close the store here, while the log it may report to still exists.
  engine::Preferences::ResetShared();
  return code;
}
