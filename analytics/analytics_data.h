#pragma once
// AnalyticsData: the parameters of an analytics event, a dictionary from text to any value that
// keeps its keys in insertion order (the order the wire names are listed in). Values are registry
// values (platform/registry/value.h), which keep their exact kind: an int32 parameter stays an
// int32, an unsigned count stays a uint32, so platforms can forward them faithfully.

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/registry/value.h"

namespace velmora {

using AnalyticsValue = platform::Value;

class AnalyticsData {
 public:
  using Entry = std::pair<std::string, AnalyticsValue>;

  AnalyticsData() = default;
  // Later duplicates replace earlier ones in place.
  AnalyticsData(std::initializer_list<Entry> entries);

  // Replaces the value under `key` (keeping its place) or appends a new entry.
  void Set(std::string key, AnalyticsValue value);
  // The value under `key`, or null.
  [[nodiscard]] const AnalyticsValue* Find(std::string_view key) const;
  [[nodiscard]] bool Contains(std::string_view key) const { return Find(key) != nullptr; }

  [[nodiscard]] size_t size() const { return entries_.size(); }
  [[nodiscard]] bool empty() const { return entries_.empty(); }
  [[nodiscard]] auto begin() const { return entries_.begin(); }
  [[nodiscard]] auto end() const { return entries_.end(); }

  friend bool operator==(const AnalyticsData&, const AnalyticsData&) = default;

 private:
  std::vector<Entry> entries_;
};

}  // namespace velmora
