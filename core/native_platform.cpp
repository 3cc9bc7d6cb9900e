/*
 * Supplies the desktop answers for the native facts and holds the process-wide pointer to an
 * installed replacement.
 */
#include "core/native_platform.h"

#include <fstream>

#include "platform/errors/errors.h"

namespace velmora {
namespace {

NativePlatform*& Installed() {
  static NativePlatform* installed = nullptr;
  return installed;
}

}  // namespace

std::unique_ptr<AndroidJavaClass> NativePlatform::FindAndroidClass(std::string_view className) {
  throw platform::NotSupportedError(
      "The Android runtime is not available on this platform (class " + std::string(className) +
      ").");
}

std::string NativePlatform::DeviceModel() {
  std::ifstream file("/sys/devices/virtual/dmi/id/product_name");
  std::string model;
  // A missing file, a failed read and an empty first line all fall through to "Unknown".
  if (file && std::getline(file, model) && !model.empty()) return model;
  return "Unknown";
}

NativePlatform& NativePlatform::Current() {
  static NativePlatform desktop;
  // Looked up on each call, so SetCurrent takes effect at the next Current(); references obtained
  // earlier still point to the previous platform.
  NativePlatform* installed = Installed();
  return installed ? *installed : desktop;
}

void NativePlatform::SetCurrent(NativePlatform* platform) {
  Installed() = platform;
}

}  // namespace velmora
