/*
 * Keeps the entries in one vector searched linearly by exact key, so a lookup takes time
 * proportional to the number of entries.
 */
#include "analytics/analytics_data.h"

namespace velmora {

AnalyticsData::AnalyticsData(std::initializer_list<Entry> entries) {
  // Going through Set folds duplicates together: {a:1, b:2, a:3} ends as a:3, b:2.
  for (const Entry& entry : entries) Set(entry.first, entry.second);
}

void AnalyticsData::Set(std::string key, AnalyticsValue value) {
  for (Entry& entry : entries_) {
    if (entry.first == key) {
      entry.second = std::move(value);
      return;
    }
  }
  entries_.emplace_back(std::move(key), std::move(value));
}

const AnalyticsValue* AnalyticsData::Find(std::string_view key) const {
  for (const Entry& entry : entries_) {
    if (entry.first == key) return &entry.second;
  }
  return nullptr;
}

}  // namespace velmora
