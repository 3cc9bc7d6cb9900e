#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

/// A major.minor.patch(.build) application version.
///
/// Only Major, Minor and Patch travel through text; Build is carried for the bundle code and is
/// never parsed or printed. All fields are plain values and may be set directly.
struct AppVersion {
  /// Declared for bundle identifiers that concatenate the four numbers; no operation uses it.
  static constexpr std::string_view BundleFormat = "{0}{1}{2}{3}";

  int32_t Major = 0;
  int32_t Minor = 0;
  int32_t Patch = 0;
  int32_t Build = 0;

  /// Major * 10000 + Minor * 100 + Patch * 10 + Build (patch weighs 10, not 100). Values too large
  /// for 32 bits wrap around instead of overflowing.
  [[nodiscard]] int32_t BundleCode() const;

  /// "Major.Minor.Patch" in plain decimal, without the build number.
  [[nodiscard]] std::string VersionString() const;
  [[nodiscard]] std::string ToString() const { return VersionString(); }

  /// Parses the application's own version text (engine Application version).
  [[nodiscard]] static AppVersion FromCurrentVersion();

  /// Splits at "." and parses the first three parts as decimal 32-bit integers (surrounding white
  /// space and a leading sign allowed). A missing part or one that does not parse gives 0; further
  /// parts are ignored; Build stays 0.
  [[nodiscard]] static AppVersion FromVersionString(std::string_view version);

  /// True when `major` is at least this version's Major.
  [[nodiscard]] bool IsOlderOrSameMajor(int32_t major) const { return major >= Major; }

  /// True when this version is strictly older than major.minor.patch; Build takes no part.
  [[nodiscard]] bool CanUpgradeTo(int32_t major, int32_t minor, int32_t patch) const;
  [[nodiscard]] bool CanUpgradeTo(const AppVersion& possibleUpgrade) const;

  friend bool operator==(const AppVersion&, const AppVersion&) = default;
};

}  // namespace velmora
