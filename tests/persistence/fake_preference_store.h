/*
 * Implements the preference interface with two maps, one for text and one for integers, so a key
 * can exist in both at once. The maps, failure switches and counters are public: tests plant
 * entries, force errors and compare counts directly, and planting an entry that way is not counted
 * as a write.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "persistence/preference_store.h"

namespace velmora::testing {

// An in-memory preference store for tests, benchmarks and fuzz targets. Writes can be told to
// fail; `writes` counts successful writes, `stringWrites` the text ones among them.
class FakePreferenceStore : public IPreferenceStore {
 public:
  // std::less<> lets find and contains take a string_view without building a string.
  std::map<std::string, std::string, std::less<>> strings;
  std::map<std::string, int32_t, std::less<>> ints;
  bool failSetString = false;
  bool failSetInt = false;
  bool failFlush = false;
  int writes = 0;
  int stringWrites = 0;
  int flushes = 0;

  std::string GetString(std::string_view key, std::string_view defaultValue = {}) override {
    auto it = strings.find(key);
    return it == strings.end() ? std::string(defaultValue) : it->second;
  }
  bool SetString(std::string_view key, std::string_view value) override {
    // A forced failure returns before the map and the counters change, so the earlier value stays.
    if (failSetString) return false;
    strings[std::string(key)] = std::string(value);
    ++writes;
    ++stringWrites;
    return true;
  }
  int32_t GetInt(std::string_view key, int32_t defaultValue = 0) override {
    auto it = ints.find(key);
    return it == ints.end() ? defaultValue : it->second;
  }
  bool SetInt(std::string_view key, int32_t value) override {
    if (failSetInt) return false;
    ints[std::string(key)] = value;
    ++writes;
    return true;
  }
  bool HasKey(std::string_view key) override { return strings.contains(key) || ints.contains(key); }
  // Removes the key from both maps and returns true even if it was in neither. Deletions do not
  // count as writes.
  bool DeleteKey(std::string_view key) override {
    if (auto it = strings.find(key); it != strings.end()) strings.erase(it);
    if (auto it = ints.find(key); it != ints.end()) ints.erase(it);
    return true;
  }
  bool Flush() override {
    if (failFlush) return false;
    ++flushes;
    return true;
  }
};

}  // namespace velmora::testing
