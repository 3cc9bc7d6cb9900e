/*
 * Keeps the program's identity, platform, debug flag, data folder and opener in one static record
 * behind Application's static methods. The data folder is worked out on first request unless a
 * setter has supplied one. A URL or folder is checked first and then goes to the installed opener
 * or, without one, to the platform's. Quit requests go to the current Runtime. The record has no
 * lock, so setters must not run alongside other access to it.
 */
#include "engine/application.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "engine/log.h"
#include "engine/private_files.h"
#include "engine/runtime.h"
#include "engine/url_opener.h"

namespace velmora::engine {
namespace {

struct AppState {
  std::string identifier = "com.velmora.spinslice";
  std::string version = "0.1.0";
  std::string productName = "spinslice";
  std::string companyName = "Velmora";
  RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
#ifdef NDEBUG
  bool debug = false;
#else
  bool debug = true;
#endif
  std::filesystem::path dataPath;
  // A separate flag is needed because an empty dataPath can be a final answer, meaning that no
  // folder could be had.
  bool dataPathChosen = false;
  Application::UrlOpener opener;
};

// Built on the first call, so it can be used from other files' static initializers, whatever their
// order.
AppState& State() {
  static AppState state;
  return state;
}

std::filesystem::path DefaultDataPath() {
  // Null when the user has no password entry. The result points to storage that a later getpwuid
  // call may overwrite, so it is used at once.
  const passwd* user = getpwuid(getuid());
  std::error_code ec;
  // The error_code form does not throw; on failure /tmp stands in below.
  const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
  std::string error;
  std::filesystem::path chosen =
      Application::DataFolderFor(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"),
                                 user ? user->pw_dir : nullptr, ec ? "/tmp" : temp, error);
  if (chosen.empty())
    Debug::LogError("Application: no private data folder (" + error + "); nothing is saved");
  return chosen;
}

bool AllowedUrl(std::string_view url) {
  for (std::string_view scheme : {"http://", "https://", "mailto:"})
    if (url.substr(0, scheme.size()) == scheme) return url.size() > scheme.size();
  return false;
}

}  // namespace

std::string_view RuntimePlatformName(RuntimePlatform platform) {
  switch (platform) {
    case RuntimePlatform::LinuxPlayer:
      return "LinuxPlayer";
    case RuntimePlatform::WindowsPlayer:
      return "WindowsPlayer";
    case RuntimePlatform::OSXPlayer:
      return "OSXPlayer";
    case RuntimePlatform::Android:
      return "Android";
    case RuntimePlatform::IPhonePlayer:
      return "IPhonePlayer";
    case RuntimePlatform::LinuxEditor:
      return "LinuxEditor";
    case RuntimePlatform::WindowsEditor:
      return "WindowsEditor";
    case RuntimePlatform::OSXEditor:
      return "OSXEditor";
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer.
  return "LinuxPlayer";
}

const std::string& Application::identifier() {
  return State().identifier;
}
const std::string& Application::version() {
  return State().version;
}
const std::string& Application::productName() {
  return State().productName;
}
const std::string& Application::companyName() {
  return State().companyName;
}

// Replaces all four texts. Leaving out companyName sets it back to the default argument and does
// not keep the earlier name. References returned by the getters before the call then show the new
// texts.
void Application::SetIdentity(std::string identifier, std::string version, std::string productName,
                              std::string companyName) {
  AppState& s = State();
  s.identifier = std::move(identifier);
  s.version = std::move(version);
  s.productName = std::move(productName);
  s.companyName = std::move(companyName);
}

RuntimePlatform Application::platform() {
  return State().platform;
}
void Application::SetPlatform(RuntimePlatform platform) {
  State().platform = platform;
}

bool Application::isMobilePlatform() {
  return platform() == RuntimePlatform::Android || platform() == RuntimePlatform::IPhonePlayer;
}

bool Application::isEditor() {
  RuntimePlatform p = platform();
  return p == RuntimePlatform::LinuxEditor || p == RuntimePlatform::WindowsEditor ||
         p == RuntimePlatform::OSXEditor;
}

bool Application::isDebugBuild() {
  return State().debug;
}
void Application::SetDebugBuild(bool debug) {
  State().debug = debug;
}

// The first non-empty source wins: XDG_DATA_HOME "/d" gives /d/velmora/spinslice even when HOME is
// set, and HOME "/home/u" alone gives /home/u/.local/share/velmora/spinslice. An empty variable
// counts as unset. Only the last choice can fail, so error is written only there.
std::filesystem::path Application::DataFolderFor(const char* xdgDataHome, const char* home,
                                                 const char* passwordHome,
                                                 const std::filesystem::path& temp,
                                                 std::string& error) {
  if (xdgDataHome && *xdgDataHome) return std::filesystem::path(xdgDataHome) / "velmora" / "spinslice";
  if (home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "velmora" / "spinslice";
  // Without HOME, the user's home from the password database; only when there is none a
  // folder in the temporary directory, which must prove to be this user's alone.
  if (passwordHome && *passwordHome)
    return std::filesystem::path(passwordHome) / ".local" / "share" / "velmora" / "spinslice";
  platform::Result<std::filesystem::path> folder = PrivateFolderIn(temp);
  if (folder) return folder.value() / "spinslice";
  error = folder.error();
  return {};
}

const std::filesystem::path& Application::persistentDataPath() {
  AppState& s = State();
  // A failed choice is remembered too: later calls return the same empty path without trying again
  // or logging a second time.
  if (!s.dataPathChosen) {
    s.dataPath = DefaultDataPath();
    s.dataPathChosen = true;
  }
  return s.dataPath;
}

// Setting the flag keeps the default from ever replacing this path, even an empty one.
void Application::SetPersistentDataPath(std::filesystem::path path) {
  State().dataPath = std::move(path);
  State().dataPathChosen = true;
}

bool Application::OpenURL(std::string_view url) {
  // Checked before the opener is picked, so an installed opener receives only URLs that passed.
  if (!AllowedUrl(url)) {
    Debug::LogError("OpenURL: refusing '" + std::string(url) + "' (only http, https and mailto)");
    return false;
  }
  std::string text(url);
  if (State().opener) return State().opener(text);
  return OpenUrlOnPlatform(text);
}

namespace {

// The absolute folder to show for `path` (its own folder for a file), or why there is none.
platform::Result<std::string> FolderToOpen(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::path folder = std::filesystem::absolute(path, ec);
  // A file such as /a/b.txt becomes /a; a directory stays as it is. The next condition tests ec
  // before calling is_directory again, because that call would overwrite the error found here.
  if (!ec && !std::filesystem::is_directory(folder, ec)) folder = folder.parent_path();
  if (ec || !std::filesystem::is_directory(folder, ec))
    return platform::Fail("no folder at '" + path.string() + "'");
  // Absolute, so that the opener never reads it as an option.
  return folder.lexically_normal().string();
}

}  // namespace

bool Application::OpenFolder(const std::filesystem::path& path) {
  const platform::Result<std::string> folder = FolderToOpen(path);
  if (!folder) {
    Debug::LogError("OpenFolder: " + folder.error());
    return false;
  }
  if (State().opener) return State().opener(folder.value());
  return OpenFolderOnPlatform(folder.value());
}

// Hands the reason back instead of logging it as OpenFolder does, so reporting it is up to the
// caller.
platform::Result<void> Application::OpenFolderAndWait(const std::filesystem::path& path) {
  const platform::Result<std::string> folder = FolderToOpen(path);
  if (!folder) return platform::Fail(folder.error());
  if (State().opener) {
    if (State().opener(folder.value())) return {};
    return platform::Fail("the opener refused " + folder.value());
  }
  const platform::Result<void> opened = OpenFolderOnPlatformAndWait(folder.value());
  if (!opened) return platform::Fail("cannot open " + folder.value() + ": " + opened.error());
  return {};
}

void Application::SetUrlOpener(UrlOpener opener) {
  // An empty function tests false, which sends later calls back to the platform's opener.
  State().opener = std::move(opener);
}

void Application::Quit() {
  // Without a current Runtime the request is dropped, not kept for a later one.
  if (Runtime* rt = Runtime::Current()) rt->RequestQuit();
}

bool Application::isQuitting() {
  Runtime* rt = Runtime::Current();
  return rt && rt->quitRequested();
}

}  // namespace velmora::engine
