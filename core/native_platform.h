#pragma once
// The few device facts the build tag needs that only the native platform knows: the Android
// runtime (reached through its Java classes) and the device model. The default platform is the
// desktop one, which has no Android runtime; tests install their own.

#include <memory>
#include <string>
#include <string_view>

namespace velmora {

/// A handle to one Java class of the Android runtime; released when destroyed.
class AndroidJavaClass {
 public:
  virtual ~AndroidJavaClass() = default;
  /// The static text field `fieldName` of the class. Raises on a bridge error.
  [[nodiscard]] virtual std::string GetStaticString(std::string_view fieldName) = 0;
};

class NativePlatform {
 public:
  virtual ~NativePlatform() = default;

  /// A handle to the Java class `className` ("android.os.Build$VERSION"). The desktop platform has
  /// no Android runtime and raises NotSupportedError.
  [[nodiscard]] virtual std::unique_ptr<AndroidJavaClass> FindAndroidClass(
      std::string_view className);

  /// The device's model name. Desktop: the machine's product name when the system reports one,
  /// else "Unknown".
  [[nodiscard]] virtual std::string DeviceModel();

  /// The platform in use; SetCurrent(nullptr) goes back to the default. Not owned.
  [[nodiscard]] static NativePlatform& Current();
  static void SetCurrent(NativePlatform* platform);
};

}  // namespace velmora
