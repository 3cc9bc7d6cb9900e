#include "analytics/play_time_tracker.h"

#include <cmath>
#include <limits>
#include <string>

#include "analytics/analytics_handler.h"
#include "analytics/standard_names.h"
#include "analytics/standard_properties.h"
#include "devlog/dev_log.h"

namespace velmora {
namespace {

// Truncation toward zero; values beyond the int32 range (or NaN) would be undefined in C++.
int32_t TruncateToInt32(double seconds) {
  // NaN fails both range comparisons below, so without this test it would reach the cast.
  if (std::isnan(seconds)) return 0;
  if (seconds >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
    return std::numeric_limits<int32_t>::max();
  }
  if (seconds <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
    return std::numeric_limits<int32_t>::min();
  }
  return static_cast<int32_t>(seconds);
}

}  // namespace

void PlayTimeTracker::Update(float deltaTime) {
  // A NaN would stay in the sum for good (and be saved as null, which loses the whole record on
  // the next start); a negative step would take play time back.
  if (!std::isfinite(deltaTime) || deltaTime < 0) {
    DevLog::LogError(AnalyticsHandler::kLogCategory,
                     "UpdatePlayTime: a step of {0} s is not play time; ignored",
                     static_cast<double>(deltaTime));
    return;
  }
  PropertiesSaveData& record = properties_->data_;
  record.SecondsPlayed += static_cast<double>(deltaTime);
  const int32_t minutes = TruncateToInt32(record.SecondsPlayed) / 60;
  if (minutes < record.NextLoggedMinute) return;
  // The minute after the largest one cannot be represented; stay on it rather than wrap around.
  record.NextLoggedMinute = minutes < std::numeric_limits<int32_t>::max() ? minutes + 1 : minutes;
  SetFirstSessionMinutes(minutes);
  SetGameTime(minutes);
  SendMinutesPlayed(minutes);
}

// Bands are tested in rising order with inclusive upper ends: 45 fails in the ten-minute band (45
// % 10 is 5), 60 passes there, and 70 fails in the next (70 % 20 is 10).
bool PlayTimeTracker::ShouldTrackMinutesPlayed(int32_t minute) {
  if (minute <= 0) return false;
  if (minute <= 10) return true;
  if (minute <= 30) return minute % 5 == 0;
  if (minute <= 60) return minute % 10 == 0;
  if (minute <= 120) return minute % 20 == 0;
  return false;
}

void PlayTimeTracker::SetFirstSessionMinutes(int32_t minutes) {
  if (minutes > PlayTimeConfig::FIRST_SESSION_MAX_MINUTES || !StandardProperties::IsFirstSession) {
    return;
  }
  handler_->SetProperty(std::string(PlayTimeConfig::FIRST_SESSION_MINUTES), AnalyticsValue(minutes),
                        PlatformType::Standard);
}

void PlayTimeTracker::SetGameTime(int32_t minutesPlayed) {
  handler_->SetProperty(std::string(PlayTimeConfig::GAME_TIME), AnalyticsValue(minutesPlayed),
                        PlatformType::Standard);
}

void PlayTimeTracker::SendMinutesPlayed(int32_t minutes) {
  if (!ShouldTrackMinutesPlayed(minutes)) {
    DevLog::Log(
        AnalyticsHandler::kLogCategory,
        "Minute '" + std::to_string(minutes) + "' is not logged for MinutesPlayed user event.");
    return;
  }
  AnalyticsData data;
  data.Set(std::string(PlayTimeConfig::MINUTES_PLAYED_PROPERTY_MINUTES), AnalyticsValue(minutes));
  handler_->SendEvent(std::string(PlayTimeConfig::MINUTES_PLAYED), data, PlatformType::Standard);
}

}  // namespace velmora
