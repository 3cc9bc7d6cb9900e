#pragma once
// The player's economy: the block "GameEconomy" of the save game (version 1). Coins, the level
// of every upgrade bought, the workshop's last trusted visit, the daily challenge's days and
// streak, and the store transactions already credited.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bignum/big_value.h"
#include "persistence/save_data_handler.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora::game {

struct UpgradeLevel {
  std::string id;
  int32_t level = 0;

  static void Reflect(platform::TypeBuilder<UpgradeLevel>& t);
  friend bool operator==(const UpgradeLevel&, const UpgradeLevel&) = default;
};

struct EconomyRecord : IVelmoraSaveData {
  BigValue coins;
  BigValue earnedTotal;                ///< every coin ever earned or bought
  std::vector<UpgradeLevel> upgrades;  ///< only upgrades bought at least once
  int64_t workshopStampTicks = 0;      ///< UTC ticks of the last trusted visit; 0: none yet
  int32_t lastTrustedDay = -1;         ///< day number of the last trusted date; -1: none
  int32_t dailyCompletedDay = -1;      ///< day number of the last daily challenge won; -1: none
  int32_t dailyStreak = 0;
  std::vector<std::string> transactions;  ///< store transaction ids already credited

  int32_t LevelOf(std::string_view id) const;
  void SetLevel(std::string_view id, int32_t level);

  void Initialize(ISaveDataHandler* handler) override { owner = handler; }
  ISaveDataHandler* owner = nullptr;

  static void Reflect(platform::TypeBuilder<EconomyRecord>& t);
};

}  // namespace velmora::game
