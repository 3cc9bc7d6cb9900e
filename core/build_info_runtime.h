#pragma once

#include <string>
#include <string_view>

#include "engine/scriptable_object.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora {

/// Build identity written by the build process into the resource asset "BuildInfoRuntime"
/// (content/resources/BuildInfoRuntime.json); read-only at run time.
class BuildInfoRuntime : public engine::ScriptableObject {
 public:
  static constexpr std::string_view LOG_CATEGORY = "BuildInfo";
  static constexpr std::string_view NOT_AVAILABLE = "(NA)";  // declared for absent values

  /// Fields as the build process writes them.
  std::string buildDate;
  std::string gitCommitHash;
  std::string currentBranch;
  bool isDataSet = false;

  [[nodiscard]] const std::string& BuildDate() const { return buildDate; }
  [[nodiscard]] const std::string& GitCommitHash() const { return gitCommitHash; }
  [[nodiscard]] const std::string& CurrentBranch() const { return currentBranch; }
  [[nodiscard]] bool IsDataSet() const { return isDataSet; }

  /// The resource asset, loaded on first use and kept while the content that holds it lives; null
  /// when there is none or no runtime is running (no error line: a build without the asset is
  /// normal).
  [[nodiscard]] static BuildInfoRuntime* Instance();

  /// "N/A" without the asset, else the asset's GetBuildInfoString().
  [[nodiscard]] static std::string BuildInfoString();

  /// "Build info not set." unless isDataSet; else "<os letter><SDK level>-<device model>-<first 8
  /// characters of the commit>", e.g. "A11-Pixel 5-abcdef01". Errors of the platform bridge (no
  /// Android runtime on desktop) reach the caller.
  [[nodiscard]] std::string GetBuildInfoString() const;

  /// The Android release ("11"), read from android.os.Build$VERSION.RELEASE through the native
  /// platform; the class handle is released afterwards, also on error.
  [[nodiscard]] static std::string GetSDKLevel();

  /// The operating-system letter of the build tag: always "A".
  [[nodiscard]] static std::string GetOSString() { return "A"; }

  static void Reflect(platform::TypeBuilder<BuildInfoRuntime>& type);  // core_types.cpp
};

}  // namespace velmora
