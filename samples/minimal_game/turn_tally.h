#pragma once
// TurnTally: the minimal game's one service, with one save block. It counts the full turns the
// turntables have made, in all runs together, kept in the save game under "TurnTally"
// (version 1), and every `announceEvery` turns says so on stdout ("turns: N"). A configuration
// asset that is its own creator, listed in the Core asset's serviceCreators
// (content/assets/turn_tally.json). Main thread only.

#include <cstdint>

#include "core/base_velmora_service.h"
#include "persistence/save_data_handler.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
class TypeRegistry;
}  // namespace velmora::platform

namespace velmora::minimal_game {

/// The asset's edited settings.
struct TallySettings {
  int announceEvery = 5;  ///< turns between two "turns: N" lines; 0: never

  static void Reflect(platform::TypeBuilder<TallySettings>& t);
};

/// The stored block: changes go through TurnTally, which marks it dirty.
struct TallyRecord : IVelmoraSaveData {
  std::int64_t turns = 0;

  void Initialize(ISaveDataHandler*) override {}
  static void Reflect(platform::TypeBuilder<TallyRecord>& t);
};

class TurnTally : public BaseVelmoraService<TallySettings, TallyRecord> {
 public:
  static constexpr const char* SAVE_KEY = "TurnTally";

  [[nodiscard]] std::string ServiceKey() const override { return SAVE_KEY; }

  /// One more full turn; the next save writes it.
  void AddTurn();
  /// The turns of every run so far (0 before the block is loaded).
  std::int64_t turns() const { return state ? state->turns : 0; }

  /// The running Core's tally, or null when no Core runs (a test scene).
  static TurnTally* Running();

  static void Reflect(platform::TypeBuilder<TurnTally>& t);
};

/// Registers the settings, the record and the service (with the service bases they need).
void RegisterTurnTally(platform::TypeRegistry& registry);

}  // namespace velmora::minimal_game
