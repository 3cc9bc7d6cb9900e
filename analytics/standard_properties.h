#pragma once
// StandardProperties: the standard user properties (start version, segment, rewarded-video count)
// and the per-install play record, saved as the block "AnalyticsProperties" (version 2, written
// with every save).
//
// The record is one JSON object with the keys of PropertiesSaveData in order, date-times as ISO
// 8601 UTC text with up to seven fraction digits ("2024-05-01T12:00:00Z"), numbers as plain JSON
// numbers. Until the save-game manager loads or creates the block every field is zero.
// A stored block that cannot be read is logged under "AnalyticsProperties" and replaced by a new
// one, so that a damaged block never stops the Core's start. Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "persistence/save_data_handler.h"
#include "platform/datetime/date_time.h"
#include "platform/errors/result.h"

namespace velmora {

class AnalyticsService;
class PlayTimeTracker;

// The saved record; the field names are the JSON keys.
struct PropertiesSaveData {
  int32_t LaunchCount = 0;
  platform::DateTime SessionStart;
  platform::DateTime FirstSeen;
  platform::DateTime LastSeen;
  double SecondsPlayed = 0;
  int32_t NextLoggedMinute = 0;
  uint32_t RvCount = 0;

  [[nodiscard]] std::string ToJson() const;
  // Missing keys keep their zero values. A failure, naming the key, when the text is not a JSON
  // object or a value has the wrong kind.
  [[nodiscard]] static platform::Result<PropertiesSaveData> FromJson(std::string_view text);
};

class StandardProperties : public ISaveDataHandler {
 public:
  static constexpr int32_t kSaveDataVersion = 2;

  // Program-wide: true in every program run until a session check finds the stored record at
  // least three minutes old; never true again within the run.
  static inline bool IsFirstSession = true;

  // `service` owns this object.
  explicit StandardProperties(AnalyticsService& service) : service_(&service) {}

  // User property "start_Version"; an absent or empty text logs "No app version was given.".
  void SetStartAppVersion(std::optional<std::string_view> appVersion);
  // User property "segment"; an absent or empty text logs "No segment was given.".
  void SetSegment(std::optional<std::string_view> segment);
  // User property "rv_Count" (uint32). The saved RvCount is not changed.
  void SetRVCount(uint32_t rvCount);

  // A new session starts when the record was last seen three minutes ago or more: SessionStart
  // becomes now (the Core's UTC time) and IsFirstSession false.
  void CheckSession();

  // Dates of the record still in the year 1 (stamped before the clock had any time, or stored so
  // by an earlier version) become `utcNow`. Called when the clock sets its time. FirstSeen and
  // LastSeen are stamped once for the life of the install, so only from a network time
  // (`trusted`): a device date the player set is no first date, and the next run's network time
  // stamps them instead. SessionStart, stamped anew every session, takes any time.
  void StampUnsetDates(platform::DateTime utcNow, bool trusted);

  [[nodiscard]] int32_t LaunchCount() const { return data_.LaunchCount; }
  [[nodiscard]] platform::DateTime SessionStart() const { return data_.SessionStart; }
  [[nodiscard]] platform::DateTime FirstSeen() const { return data_.FirstSeen; }
  [[nodiscard]] platform::DateTime LastSeen() const { return data_.LastSeen; }
  // Seconds of play over the life of the install.
  [[nodiscard]] double SecondsPlayed() const { return data_.SecondsPlayed; }
  // The first whole minute of play not processed yet.
  [[nodiscard]] int32_t NextLoggedMinute() const { return data_.NextLoggedMinute; }
  [[nodiscard]] uint32_t RvCount() const { return data_.RvCount; }

  // ---- ISaveDataHandler ----
  [[nodiscard]] std::string SaveDataKey() const override;
  [[nodiscard]] int32_t SaveDataVersion() const override { return kSaveDataVersion; }
  // Always true: the block is written with every save. Setting it has no effect.
  [[nodiscard]] bool IsDirtySaveData() const override { return true; }
  void SetIsDirtySaveData(bool) override {}
  // LaunchCount 1; SessionStart, FirstSeen, LastSeen the Core's current UTC time; the rest zero.
  // Without a network time (Core::TimeConfidenceHigh false) FirstSeen and LastSeen stay unset
  // (0001-01-01) until StampUnsetDates gets one.
  void CreateNewSaveData() override;
  [[nodiscard]] std::optional<std::string> GetSaveData() override;
  // Adopts the stored record (RvCount only from version 2 on), then CheckSession.
  void LoadSaveDataWrapper(const std::optional<SaveDataWrapper>& loaded) override;
  // Loads a given block, else creates a new one.
  void ReloadSaveDataWrapper(const std::optional<SaveDataWrapper>& loaded) override;

 private:
  friend class PlayTimeTracker;  // the only writer of SecondsPlayed and NextLoggedMinute

  AnalyticsService* service_;
  PropertiesSaveData data_;
};

}  // namespace velmora
