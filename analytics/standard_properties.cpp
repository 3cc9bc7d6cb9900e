/*
 * Keeps the play record in data_, turns it into a JSON block for saving and back, and sends a few
 * user properties through the service. A load takes the stored block if it can be read and
 * otherwise starts a new record; a record that was read then gets its unset dates filled, if the
 * time is trusted, and its session checked. PlayTimeTracker changes the same data_ directly, so
 * its seconds and next minute are saved with the rest.
 */
#include "analytics/standard_properties.h"

#include <limits>

#include <nlohmann/json.hpp>

#include "analytics/analytics_handler.h"
#include "analytics/analytics_service.h"
#include "analytics/standard_names.h"
#include "core/core.h"
#include "devlog/dev_log.h"

namespace velmora {
namespace {

using Json = nlohmann::ordered_json;

// Without a core this is tick 0, in year 1, which StampUnsetDates takes for an unset date.
platform::DateTime CoreTimeUtc() {
  const Core* core = Core::Instance();
  return core ? core->CurrentTimeUtc() : platform::DateTime(0, platform::DateTimeKind::Utc);
}

std::string DateText(const platform::DateTime& value) {
  return value.ToString(platform::kIsoDateTimeFormat, platform::Culture::Invariant());
}

// Each reader leaves `out` alone when the key is missing.
template <class T>
platform::Result<void> ReadInteger(const Json& json, const char* key, T& out) {
  const auto it = json.find(key);
  if (it == json.end()) return {};
  if (it->is_number_integer()) {
    // The range is checked in 64 bits before the cast, so a stored RvCount of -1 or 4294967296 is
    // refused instead of wrapping in its uint32_t.
    const auto value = it->get<int64_t>();
    if (value >= static_cast<int64_t>(std::numeric_limits<T>::min()) &&
        value <= static_cast<int64_t>(std::numeric_limits<T>::max())) {
      out = static_cast<T>(value);
      return {};
    }
  }
  return platform::Fail(std::string("'") + key + "' is not a valid integer");
}

platform::Result<void> ReadDouble(const Json& json, const char* key, double& out) {
  const auto it = json.find(key);
  if (it == json.end()) return {};
  // A NaN or infinity is dumped as null, which is no number, so it fails below.
  if (it->is_number()) {
    out = it->get<double>();
    return {};
  }
  return platform::Fail(std::string("'") + key + "' is not a number");
}

platform::Result<void> ReadDate(const Json& json, const char* key, platform::DateTime& out) {
  const auto it = json.find(key);
  if (it == json.end()) return {};
  if (it->is_string()) {
    if (auto parsed = platform::DateTime::ParseIso8601(it->get_ref<const std::string&>())) {
      // A text with an offset reads as local time; the record keeps UTC so that session checks
      // compare like with like.
      out = parsed->Kind() == platform::DateTimeKind::Local ? parsed->ToUniversalTime() : *parsed;
      return {};
    }
  }
  return platform::Fail(std::string("'") + key + "' is not an ISO 8601 date-time");
}

}  // namespace

// The keys must match those in FromJson exactly: a key not found there is no error and just leaves
// the default.
std::string PropertiesSaveData::ToJson() const {
  Json json;
  json["LaunchCount"] = LaunchCount;
  json["SessionStart"] = DateText(SessionStart);
  json["FirstSeen"] = DateText(FirstSeen);
  json["LastSeen"] = DateText(LastSeen);
  json["SecondsPlayed"] = SecondsPlayed;
  json["NextLoggedMinute"] = NextLoggedMinute;
  json["RvCount"] = RvCount;
  return json.dump();
}

platform::Result<PropertiesSaveData> PropertiesSaveData::FromJson(std::string_view text) {
  // With exceptions off, broken JSON gives a discarded value, which is not an object either, so
  // one test covers both.
  const Json json = Json::parse(text, nullptr, false);
  if (!json.is_object()) return platform::Fail("the block is not a JSON object");
  PropertiesSaveData data;
  // All the readers run before the first result is looked at; the first failure in list order
  // gives the error, and the partly filled data is dropped.
  for (const platform::Result<void>& read : {
           ReadInteger(json, "LaunchCount", data.LaunchCount),
           ReadDate(json, "SessionStart", data.SessionStart),
           ReadDate(json, "FirstSeen", data.FirstSeen),
           ReadDate(json, "LastSeen", data.LastSeen),
           ReadDouble(json, "SecondsPlayed", data.SecondsPlayed),
           ReadInteger(json, "NextLoggedMinute", data.NextLoggedMinute),
           ReadInteger(json, "RvCount", data.RvCount),
       }) {
    if (!read) return platform::Fail(read.error());
  }
  return data;
}

void StandardProperties::SetStartAppVersion(std::optional<std::string_view> appVersion) {
  if (!appVersion || appVersion->empty()) {
    DevLog::LogError(AnalyticsHandler::kLogCategory, "No app version was given.");
    return;
  }
  service_->SetProperty(std::string(StandardPropertiesConfig::START_APP_VERSION),
                        AnalyticsValue(std::string(*appVersion)));
}

void StandardProperties::SetSegment(std::optional<std::string_view> segment) {
  if (!segment || segment->empty()) {
    DevLog::LogError(AnalyticsHandler::kLogCategory, "No segment was given.");
    return;
  }
  service_->SetProperty(std::string(StandardPropertiesConfig::SEGMENT),
                        AnalyticsValue(std::string(*segment)));
}

// Only sends the property; RvCount in the record stays as it is.
void StandardProperties::SetRVCount(uint32_t rvCount) {
  service_->SetProperty(std::string(StandardPropertiesConfig::RV_COUNT), AnalyticsValue(rvCount));
}

// A gap of 3 minutes or more since LastSeen starts a new session: with LastSeen at 12:00:00, a
// time of 12:02:59 keeps the old one and 12:03:00 does not. A clock behind LastSeen gives a
// negative gap and also keeps it. LastSeen is not moved here.
void StandardProperties::CheckSession() {
  const platform::DateTime now = CoreTimeUtc();
  if (now == data_.LastSeen) return;
  if ((now - data_.LastSeen).TotalMinutes() < 3.0) return;
  data_.SessionStart = now;
  IsFirstSession = false;
}

// SessionStart accepts an untrusted time, the other two dates do not. Dates from year 2 on are
// left alone, so a repeated call keeps the first stamp.
void StandardProperties::StampUnsetDates(platform::DateTime utcNow, bool trusted) {
  // Before its first time the clock counts the running time from 0001-01-01; no player plays in
  // the year 1.
  const platform::DateTime firstRealDate(2, 1, 1, 0, 0, 0, platform::DateTimeKind::Utc);
  if (data_.SessionStart < firstRealDate) data_.SessionStart = utcNow;
  if (!trusted) return;
  for (platform::DateTime* date : {&data_.FirstSeen, &data_.LastSeen}) {
    if (*date < firstRealDate) *date = utcNow;
  }
}

std::string StandardProperties::SaveDataKey() const {
  return std::string(AnalyticsService::PROPERTIES_SAVE_KEY);
}

// Replaces the whole record, RvCount included, but leaves IsFirstSession untouched.
void StandardProperties::CreateNewSaveData() {
  PropertiesSaveData fresh;
  fresh.LaunchCount = 1;
  const platform::DateTime now = CoreTimeUtc();
  const Core* core = Core::Instance();
  // Dates kept for the life of the install wait for a time nobody can set by hand.
  const platform::DateTime once = core != nullptr && core->TimeConfidenceHigh()
                                      ? now
                                      : platform::DateTime(0, platform::DateTimeKind::Utc);
  fresh.SessionStart = now;
  fresh.FirstSeen = once;
  fresh.LastSeen = once;
  data_ = fresh;
}

std::optional<std::string> StandardProperties::GetSaveData() {
  return data_.ToJson();
}

void StandardProperties::LoadSaveDataWrapper(const std::optional<SaveDataWrapper>& loaded) {
  if (!loaded || !loaded->data) {
    CreateNewSaveData();
    return;
  }
  const platform::Result<PropertiesSaveData> stored = PropertiesSaveData::FromJson(*loaded->data);
  if (!stored) {
    DevLog::LogError(
        AnalyticsService::PROPERTIES_SAVE_KEY,
        "Unable to read the stored play record, starting a new one: " + stored.error());
    CreateNewSaveData();
    return;
  }
  const uint32_t rvCount = data_.RvCount;
  data_ = stored.value();
  // Version 1 blocks had no rewarded-video count; keep the one held.
  if (loaded->version <= 1) data_.RvCount = rvCount;
  // A record saved while no network time was known; the clock may have one by now.
  const Core* core = Core::Instance();
  // This must come before CheckSession: a LastSeen still in year 1 would look like a gap of
  // centuries and end the first session.
  if (core != nullptr && core->TimeConfidenceHigh()) StampUnsetDates(CoreTimeUtc(), true);
  CheckSession();
}

void StandardProperties::ReloadSaveDataWrapper(const std::optional<SaveDataWrapper>& loaded) {
  LoadSaveDataWrapper(loaded);  // nothing stored makes a new record there too
}

}  // namespace velmora
