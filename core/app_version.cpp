/*
 * Turns version text into numbers and back, packs them into a bundle code and compares them.
 * Parsing cuts the text at the dots and hands each piece to ParseOrZero, which never reports an
 * error, so malformed text still gives a usable version.
 */
#include "core/app_version.h"

#include <charconv>

#include "engine/application.h"

namespace velmora {
namespace {

bool IsSpace(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// Integer parsing in the platform's permissive style: white space around the number and one leading
// sign are accepted, anything else (or a value outside 32 bits) is not a number.
int32_t ParseOrZero(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // A second sign must be refused here, because from_chars accepts a minus itself and would read
  // "+-5" as -5.
  if (text.empty() || text.front() == '+' || text.front() == '-') return 0;
  int64_t magnitude = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  // Requiring the whole text to be consumed makes "3b" give 0 rather than 3.
  if (error != std::errc() || end != text.data() + text.size()) return 0;
  // The sign is applied in 64 bits, so -2147483648 passes the range check although its magnitude
  // exceeds INT32_MAX.
  const int64_t value = negative ? -magnitude : magnitude;
  if (value < INT32_MIN || value > INT32_MAX) return 0;
  return static_cast<int32_t>(value);
}

}  // namespace

// Version 1.2.3 with build 4 gives 10000 + 200 + 30 + 4 = 10234.
int32_t AppVersion::BundleCode() const {
  // Unsigned arithmetic wraps where signed arithmetic would be undefined.
  const uint32_t code = static_cast<uint32_t>(Major) * 10000u +
                        static_cast<uint32_t>(Minor) * 100u + static_cast<uint32_t>(Patch) * 10u +
                        static_cast<uint32_t>(Build);
  return static_cast<int32_t>(code);
}

std::string AppVersion::VersionString() const {
  return std::to_string(Major) + "." + std::to_string(Minor) + "." + std::to_string(Patch);
}

AppVersion AppVersion::FromCurrentVersion() {
  return FromVersionString(engine::Application::version());
}

AppVersion AppVersion::FromVersionString(std::string_view version) {
  AppVersion result;
  int32_t* const fields[] = {&result.Major, &result.Minor, &result.Patch};
  size_t index = 0;
  for (;;) {
    const size_t dot = version.find('.');
    // Without a dot, substr takes all the remaining text; "2.x.7" gives 2, 0 and 7.
    if (index < 3) *fields[index] = ParseOrZero(version.substr(0, dot));
    ++index;
    if (dot == std::string_view::npos || index >= 3) break;
    version.remove_prefix(dot + 1);
  }
  return result;
}

bool AppVersion::CanUpgradeTo(int32_t major, int32_t minor, int32_t patch) const {
  if (Major < major) return true;
  if (Major != major) return false;
  if (Minor < minor) return true;
  return Minor == minor && Patch < patch;
}

bool AppVersion::CanUpgradeTo(const AppVersion& possibleUpgrade) const {
  return CanUpgradeTo(possibleUpgrade.Major, possibleUpgrade.Minor, possibleUpgrade.Patch);
}

}  // namespace velmora
