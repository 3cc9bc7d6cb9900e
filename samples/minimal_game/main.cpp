// minimal-game: the smallest game on Velmora. One scene (content/scenes/main.json) with the Core,
// a camera, a light and a turntable; the turntable counts its turns into the TurnTally service,
// whose block the Core keeps in the save game. Everything else (the command line, the data
// folder, headless and window runs, screenshots, record and replay) is the shared runner's.
//
//   minimal-game --headless --frames 600 --data-dir DIR     ten seconds of game time, ten turns
//   velmora-save --data-dir DIR --core-asset samples/minimal_game/content/assets/core.json decode

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/runtime.h"
#include "engine/system.h"
#include "runner/run.h"
#include "samples/minimal_game/register_minimal_game_types.h"
#include "samples/minimal_game/turn_tally.h"

namespace {

using namespace velmora;

// What a recording ends with and a replay compares: the turns in the save, as the last frame saw
// them (the Core and its services are gone by the time the run is over).
class TurnCount final : public engine::System {
 public:
  void EndFrame(engine::Runtime&) override {
    if (const minimal_game::TurnTally* tally = minimal_game::TurnTally::Running())
      turns = tally->turns();
  }
  std::int64_t turns = 0;
};

class TurnResults final : public runner::IRunResults {
 public:
  void Attach(engine::Runtime& runtime) override { runtime.AddSystem<TurnCount>(); }
  std::vector<std::string> Lines(const engine::Runtime& runtime) const override {
    const TurnCount* count = runtime.GetSystem<TurnCount>();
    return {"turns in the save: " + std::to_string(count ? count->turns : 0)};
  }
};

}  // namespace

int main(int argc, char** argv) {
  TurnResults results;
  runner::Game game;
  game.name = "minimal-game";
  game.title = "Velmora minimal game";
  game.usage = "usage: minimal-game [options]\n" + runner::RunnerUsage();
  game.contentRoot = std::filesystem::path(VELMORA_SOURCE_DIR) / "samples/minimal_game/content";
  game.registerTypes = &minimal_game::RegisterMinimalGameTypes;
  game.results = &results;
  return runner::Run(game, argc, argv);
}
