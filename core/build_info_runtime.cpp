/*
 * Loads the build information asset on first demand, keeps it in a shared handle and formats it as
 * one line of text. BuildInfoString is the entry that tolerates a missing asset.
 */
#include "core/build_info_runtime.h"

#include "core/native_platform.h"
#include "engine/game_object.h"
#include "engine/resources.h"
#include "platform/errors/errors.h"
#include "platform/format/format.h"

namespace velmora {
namespace {

constexpr std::string_view kResourceName = "BuildInfoRuntime";

// The function-local static is constructed at first use, so it does not depend on initialisation
// order between source files.
engine::Handle<BuildInfoRuntime>& Loaded() {
  static engine::Handle<BuildInfoRuntime> loaded;
  return loaded;
}

}  // namespace

BuildInfoRuntime* BuildInfoRuntime::Instance() {
  // While the handle is empty each call tries again, so asking before a runtime exists does not
  // block a later load.
  engine::Handle<BuildInfoRuntime>& loaded = Loaded();
  // Resources live in a runtime's content; without one (a tool) there is nothing to load.
  if (!loaded && engine::Runtime::Current() != nullptr &&
      engine::Resources::Exists(kResourceName)) {
    loaded = engine::Resources::Load<BuildInfoRuntime>(kResourceName);
  }
  return loaded.Get();
}

std::string BuildInfoRuntime::BuildInfoString() {
  const BuildInfoRuntime* info = Instance();
  return info ? info->GetBuildInfoString() : "N/A";
}

std::string BuildInfoRuntime::GetBuildInfoString() const {
  if (!isDataSet) return "Build info not set.";
  // A hash shorter than eight characters is kept whole.
  const std::string commit = gitCommitHash.substr(0, 8);
  return platform::Format(platform::Culture::Invariant(), "{0}{1}-{2}-{3}", GetOSString(),
                          GetSDKLevel(), NativePlatform::Current().DeviceModel(), commit);
}

// Reads Android's release text, such as "13", not the numeric API level; a missing class throws
// through to the caller of BuildInfoString.
std::string BuildInfoRuntime::GetSDKLevel() {
  std::unique_ptr<AndroidJavaClass> version =
      NativePlatform::Current().FindAndroidClass("android.os.Build$VERSION");
  if (!version)
    throw platform::NotSupportedError("The Android class android.os.Build$VERSION is missing.");
  return version->GetStaticString("RELEASE");
}

}  // namespace velmora
