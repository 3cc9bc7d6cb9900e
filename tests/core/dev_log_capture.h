#pragma once
// Records what DevLog lets through (its severe-line hook) for the duration of a test.

#include <string>
#include <vector>

#include "devlog/dev_log.h"

namespace velmora::testing {

struct CapturedLine {
  LogType type;
  std::string tag;
  std::string message;
};

class DevLogCapture {
 public:
  DevLogCapture() {
    DevLog::SetSevereLogHook([this](LogType type, std::string_view tag, std::string_view message) {
      lines.push_back({type, std::string(tag), std::string(message)});
    });
  }
  ~DevLogCapture() { DevLog::SetSevereLogHook({}); }
  DevLogCapture(const DevLogCapture&) = delete;
  DevLogCapture& operator=(const DevLogCapture&) = delete;

  // Messages only, in order.
  std::vector<std::string> Messages() const {
    std::vector<std::string> result;
    for (const CapturedLine& line : lines) result.push_back(line.message);
    return result;
  }

  std::vector<CapturedLine> lines;
};

}  // namespace velmora::testing
