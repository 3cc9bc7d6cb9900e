/*
 * Fills the runner's game record with hooks that share one options object: the parser is bound to
 * it, and the later hooks and the bot read it through a reference instead of a copy. A difficulty
 * report takes the place of a run, while the start hook prepares the runtime for a normal one. No
 * option is read in the constructor itself, because the command line has not been parsed by then.
 */
#include "app/spinslice_game.h"

#include "analytics/development_delivery.h"
#include "analytics/json_lines_analytics_platform.h"
#include "app/difficulty_report.h"
#include "app/monkey.h"
#include "app/types/register_all_types.h"
#include "core/core.h"
#include "engine/content.h"
#include "engine/runtime.h"
#include "engine/screen.h"
#include "game/loader/game_loader.h"
#include "platform/registry/type_registry.h"

namespace velmora::app {

// The options are converted here, when the bot starts, since the bot is constructed together with
// them and would otherwise see only their defaults.
void SpinsliceBot::Start(engine::Runtime& runtime) {
  StartAutoplay(runtime, options_.autoplay());
}

int SpinsliceBot::ExitCode(const engine::Runtime& runtime) const {
  return AutoplayExitCode(runtime);
}

Spinslice::Spinslice() {
  game_.name = "spinslice";
  game_.title = "Spinslice";
  game_.usage = Usage();
  game_.contentRoot = std::filesystem::path(VELMORA_SOURCE_DIR) / "content";
  game_.registerTypes = &RegisterAllTypes;
  game_.addOptions = [this](platform::ArgumentParser& parser) {
    AddSpinsliceOptions(parser, options_);
  };
  game_.checkOptions = [this](const runner::CommandLine& cl, const platform::ArgumentParser& p) {
    return CheckSpinsliceOptions(cl, options_, p);
  };
  // An empty result means that no report was asked for, which differs from a report that returned
  // 0.
  game_.instead = [this](const runner::CommandLine& cl,
                         platform::TypeRegistry& registry) -> std::optional<int> {
    if (!options_.difficultyReport) return std::nullopt;
    // No window, no save of its own: every attempt runs headless from a fresh start.
    if (cl.screen) engine::Screen::SetSize(cl.screen->width, cl.screen->height);
    return RunDifficultyReport(
        {.seeds = options_.seeds, .contentRoot = cl.contentDir, .registry = &registry});
  };
  game_.start = [this](engine::Runtime& runtime,
                       const runner::CommandLine& cl) -> platform::Result<void> {
    if (!options_.collector.empty()) {
      // Before the loader scene boots the Core, which reads its creators once.
      Core* core = runtime.content().Asset<Core>("assets/core/core.json");
      auto* development = runtime.content().Asset<DevelopmentAnalyticsServiceCreator>(
          "assets/analytics/development_analytics_service_creator.json");
      // Both assets are checked before either is dereferenced, so content that lacks one gives an
      // error instead of a null reference.
      const platform::Result<void> used =
          core && development
              ? UseDevelopmentDelivery(*core, *development, options_.collector)
              : platform::Fail("the content has no development analytics configuration");
      if (!used) return platform::Fail("--collector: " + used.error());
    }
    if (cl.level) game::GameLoader::firstScene = *cl.level;
    // Without a seed the monkey gets 1, so repeated runs play the same input.
    if (options_.monkey > 0)
      StartMonkey(runtime, {.runsPerLevel = options_.monkey,
                            .secondsPerRun = options_.monkeySeconds,
                            .seed = cl.seed.value_or(1)});
    return {};
  };
  // Tests the same condition as the start hook, because MonkeyExitCode gives 1 for a monkey that
  // has not played every run.
  game_.exitCode = [this](const engine::Runtime& runtime) {
    return options_.monkey > 0 ? MonkeyExitCode(runtime) : 0;
  };
  game_.recordedSettings = [this](const runner::CommandLine& cl,
                                  std::map<std::string, std::string>& settings) {
    // With the bot on, an empty stop is recorded as "all" and a stop of "3" as "3"; with it off
    // the stop is ignored and "off" is recorded.
    settings["autoplay"] =
        cl.autoplay ? (options_.stopAt.empty() ? "all" : options_.stopAt) : "off";
    settings["levels"] = std::to_string(options_.levels);
  };
  game_.autoplay = &bot_;
  game_.results = &results_;
}

}  // namespace velmora::app
