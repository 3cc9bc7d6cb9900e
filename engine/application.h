#pragma once
// Application: identity and environment of the running program.
// Threads: main thread (reads are safe anywhere once set up).

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "platform/errors/result.h"

namespace velmora::engine {

enum class RuntimePlatform {
  LinuxPlayer,
  WindowsPlayer,
  OSXPlayer,
  Android,
  IPhonePlayer,
  LinuxEditor,
  WindowsEditor,
  OSXEditor,
};

/// "LinuxPlayer", "Android", ...
std::string_view RuntimePlatformName(RuntimePlatform platform);

class Application {
 public:
  /// "com.velmora.spinslice" unless set.
  static const std::string& identifier();
  /// The version text ("0.1.0" unless set).
  static const std::string& version();
  static const std::string& productName();
  static const std::string& companyName();
  static void SetIdentity(std::string identifier, std::string version, std::string productName,
                          std::string companyName = "Velmora");

  /// The platform the program runs on (LinuxPlayer on desktop Linux); tests may override it.
  static RuntimePlatform platform();
  static void SetPlatform(RuntimePlatform platform);
  static bool isMobilePlatform();  ///< Android or iOS
  static bool isEditor();

  /// True in development builds (no NDEBUG, or set explicitly).
  static bool isDebugBuild();
  static void SetDebugBuild(bool debug);

  /// The user's data directory (preferences live here): $XDG_DATA_HOME/velmora/spinslice or
  /// ~/.local/share/velmora/spinslice (the home from the password database when HOME is unset)
  /// unless set with --data-dir. Empty, with an error logged, when neither exists and no private
  /// folder of this user can be made in the temporary directory: then nothing is saved.
  static const std::filesystem::path& persistentDataPath();
  static void SetPersistentDataPath(std::filesystem::path path);
  /// The choice behind persistentDataPath, from the environment's XDG_DATA_HOME and HOME, the
  /// password database's home and the temporary folder (any may be null or empty). Empty with
  /// `error` when only the temporary folder is left and no private folder can be had there.
  static std::filesystem::path DataFolderFor(const char* xdgDataHome, const char* home,
                                             const char* passwordHome,
                                             const std::filesystem::path& temp,
                                             std::string& error);

  /// Opens a URL with the desktop's handler (xdg-open, started directly without a shell; the URL
  /// is one argument). Only http, https and mailto URLs are opened; others log an error and are
  /// refused (false). The opener is reaped in the background: true once it was started, without
  /// waiting for it. Tests can install an opener that records instead.
  static bool OpenURL(std::string_view url);
  /// Opens a folder in the desktop's file browser, by the same opener as OpenURL (the absolute
  /// path is its one argument); a file's own folder for a file. False, with an error line, for a
  /// path that does not exist.
  static bool OpenFolder(const std::filesystem::path& path);
  /// OpenFolder for a program that ends after it (the content checker): waits for the opener to
  /// end and fails with the reason when the path does not exist or the opener could not be
  /// started or reported a failure (its exit status). A test opener's false is a failure too.
  static platform::Result<void> OpenFolderAndWait(const std::filesystem::path& path);
  using UrlOpener = std::function<bool(const std::string&)>;
  static void SetUrlOpener(UrlOpener opener);  ///< empty: the default

  /// Asks the program to quit after the current frame (the same path as a window close).
  static void Quit();
  /// True once Quit was called on the current runtime.
  static bool isQuitting();
};

}  // namespace velmora::engine
