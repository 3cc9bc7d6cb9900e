#include "runner/run.h"

#include <csignal>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/audio/offline_audio.h"
#include "engine/headless_runner.h"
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
#include "platform/registry/type_registry.h"
#include "runner/data_folder.h"
#include "runner/replay_session.h"
#include "runner/scripted_input.h"

namespace velmora::runner {

int RunGame(const Game& game, IWindowHost& host, int argc, char** argv) {
  const char* name = game.name.c_str();
  std::vector<std::string> args(argv + 1, argv + argc);
  platform::Result<CommandLine> parsed = ParseCommandLine(args, game.addOptions, game.checkOptions);
  if (!parsed) {
    std::fprintf(stderr, "%s: %s\n%s", name, parsed.error().c_str(), game.usage.c_str());
    return 2;
  }
  CommandLine cl = std::move(parsed).value();
  if (cl.verbose) engine::Debug::SetConsoleVerbose(true);
  if (cl.help) {
    std::fputs(game.usage.c_str(), stdout);
    return 0;
  }
  if (cl.autoplay && !game.autoplay) {
    std::fprintf(stderr, "%s: --autoplay: this game has no bot\n", name);
    return 2;
  }
  platform::TypeRegistry& registry = platform::TypeRegistry::Default();
  const std::filesystem::path contentRoot = cl.contentDir.empty() ? game.contentRoot : cl.contentDir;
  if (game.instead) {
    CommandLine withContent = cl;
    withContent.contentDir = contentRoot;
    if (game.registerTypes) game.registerTypes(registry);
    if (const std::optional<int> code = game.instead(withContent, registry)) return *code;
  }
  std::optional<engine::ReplayRecord> replay;
  if (!cl.replay.empty()) {
    platform::Result<engine::ReplayRecord> loaded = engine::LoadReplay(cl.replay);
    if (!loaded) {
      std::fprintf(stderr, "%s: %s\n", name, loaded.error().c_str());
      return 2;
    }
    replay = std::move(loaded).value();
    // A window's own devices would add their input to the recorded one.
    if (!cl.headless) {
      std::fprintf(stderr, "%s: --replay plays headless (a replay in a window is not supported "
                           "yet); add --headless\n", name);
      return 2;
    }
    platform::Result<std::optional<int>> level = RecordedLevel(*replay);
    if (!level) {
      std::fprintf(stderr, "%s: %s: %s\n", name, cl.replay.c_str(), level.error().c_str());
      return 2;
    }
    cl.level = level.value();
  }
  // A screenshot run is headless: it renders its final frame offscreen, with the fixed clocks.
  const bool screenshot = !cl.screenshot.empty();
  const bool windowed = !cl.headless && !screenshot;
  if (!cl.inspect.empty() && !windowed && !screenshot) {
    std::fprintf(stderr, "%s: --inspect opens the inspector in a window or a screenshot; a "
                         "headless run has none\n", name);
    return 2;
  }
  // Before anything is opened or locked: the window host takes the whole run over.
  if ((windowed || screenshot) && !host.present()) return host.Launch(game, argv);
  // A terminal closed, a logout or `kill` ends the run as a quit does: saved, then exited.
  if (windowed)
    engine::CatchQuitSignals({SIGTERM, SIGINT, SIGHUP, SIGQUIT});
  else
    engine::CatchQuitSignals({SIGTERM, SIGINT, SIGHUP});

  // A recorded run needs its seed written down, so an unseeded one is given one here.
  std::optional<std::uint64_t> seed = replay ? std::optional(replay->seed) : cl.seed;
  if (!seed && !cl.record.empty())
    seed = (std::uint64_t{std::random_device{}()} << 32) ^ std::random_device{}();
  if (seed) engine::Random::InitState(*seed);
  if (!cl.dataDir.empty()) engine::Application::SetPersistentDataPath(cl.dataDir);
  // Held to the end of the run: a second game on the same save would overwrite this one's.
  platform::Result<DataFolder> opened = OpenDataFolder();
  if (!opened) {
    std::fprintf(stderr, "%s: %s\n", name, opened.error().c_str());
    return 1;
  }
  DataFolder& data = opened.value();
  if (replay && replay->settings["save"] == "fresh" && !data.freshSave) {
    // The progress a save holds changes the menus and the results: the run would not be the same.
    std::fprintf(stderr, "%s: the recording started from a fresh save; replay it with an empty "
                         "--data-dir\n", name);
    return 1;
  }
  if (!data.saving) {
    // A damaged store is left untouched; the game runs on a memory-only store.
    std::fprintf(stderr, "%s: preferences are not saved in this run (%s)\n", name,
                 data.notSaving.c_str());
  }

  if (!game.instead && game.registerTypes) game.registerTypes(registry);

  engine::RuntimeOptions options;
  options.registry = &registry;
  options.contentRoot = contentRoot;
  // A window runs on real clocks, unless asked for the fixed ones: the bot's run in a browser then
  // plays as it does headless, whatever pace the browser gives its frames.
  options.clock = (windowed || cl.realTime) && !cl.fixedTime ? engine::ClockMode::Real
                                                               : engine::ClockMode::Fixed;
  if (replay) {
    // The recorded deltas drive the frames, whatever clock the recorded run had.
    options.clock = engine::ClockMode::Fixed;
    options.frameSeconds = replay->frameSeconds;
    const platform::Result<std::uint64_t> hashed = engine::HashContent(options.contentRoot);
    if (!hashed) {
      std::fprintf(stderr, "%s: %s\n", name, hashed.error().c_str());
      return 1;
    }
    const std::optional<std::uint64_t> content = hashed.value();
    if (*content != replay->contentHash) {
      std::fprintf(stderr,
                   "%s: %s was recorded with other content (content hash %s, this content %s)%s\n",
                   name, cl.replay.c_str(), engine::HashText(replay->contentHash).c_str(),
                   engine::HashText(*content).c_str(),
                   cl.ignoreContent ? "; playing anyway (--ignore-content)" : "; not playing it");
      if (!cl.ignoreContent) return 1;
    }
    // Recordings made before the screen size was written down ran on the default one.
    if (const std::string& screen = replay->settings["screen"]; !screen.empty()) {
      const platform::Result<CommandLine::ScreenSize> size = ParseScreenSize(screen);
      if (!size) {
        std::fprintf(stderr, "%s: %s: the screen size '%s' cannot be played\n", name,
                     cl.replay.c_str(), screen.c_str());
        return 2;
      }
      cl.screen = size.value();
    }
  }
  // A window or a screenshot sets the screen when its surface opens; a headless run has none.
  if (cl.screen) engine::Screen::SetSize(cl.screen->width, cl.screen->height);
  // On the heap: the browser's page host never returns, and the frames the browser calls later
  // run on the runtime after this function's stack frame is gone (leaving main unwinds the C
  // stack to the caller's level). Elsewhere it goes at the end of the run, as a local would.
  const auto runtimeOwner = std::make_unique<engine::Runtime>(options);
  engine::Runtime& runtime = *runtimeOwner;
  if (replay) StartReplay(runtime, *replay, game.results);
  if (!cl.record.empty()) {
    const platform::Result<void> recording =
        StartRecording(runtime, cl.record, *seed, RecordedSettings(game, cl, data.freshSave),
                       game.results);
    if (!recording) {
      std::fprintf(stderr, "%s: %s\n", name, recording.error().c_str());
      return 1;
    }
  }
  if (cl.autoplay) game.autoplay->Start(runtime);
  if (game.start) {
    if (const platform::Result<void> started = game.start(runtime, cl); !started) {
      std::fprintf(stderr, "%s: %s\n", name, started.error().c_str());
      return 2;
    }
  }
  StartScriptedInput(runtime, cl.script);
  if (cl.watch) runtime.AddSystem<engine::ContentWatch>();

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
    const long frames = cl.frames >= 0 ? cl.frames : cl.autoplay ? -1 : 120;
    code = host.RunScreenshot(game, runtime, cl, frames, links);
  } else if (windowed) {
    // A player may play on without a save, but must know that the progress goes with the window.
    code = host.RunWindowed(game, runtime, cl, data.saving ? "" : "progress is not saved in this run");
  } else {
    engine::HeadlessOptions headless;
    headless.frames = cl.frames;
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
    std::fprintf(stderr, "%s: %s: the run ended as a quit does (saved, then exited)\n", name,
                 engine::QuitSignalName(signal));
  // A failure at the quit (the final save) comes after a runner may have settled its code.
  if (code == 0 && !runtime.fatalError().empty()) code = 1;
  if (cl.autoplay && code == 0) code = game.autoplay->ExitCode(runtime);
  if (game.exitCode && code == 0) code = game.exitCode(runtime);
  if (!cl.record.empty() && !FinishRecording(runtime, game.results)) {
    std::fprintf(stderr, "%s: %s: the recording could not be finished\n", name, cl.record.c_str());
    if (code == 0) code = 1;
  }
  if (replay) {
    const std::string verdict = ReplayVerdict(runtime, game.results);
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
  if (!windowed && !data.saving && code == 0) code = 1;
  // Close the store here, while the log it may report to still exists.
  engine::Preferences::ResetShared();
  return code;
}

}  // namespace velmora::runner
