/*
 * Makes folders and files with owner-only modes and returns failures as text in a
 * platform::Result. The folder functions try mkdir first and inspect the path afterwards, leaving
 * no gap between a check for absence and the creation. The file functions leave opening and
 * checking to platform::OpenRegularFile, with links refused.
 */
#include "engine/private_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/storage/regular_files.h"

namespace velmora::engine {
namespace {

// Reads errno, so it must run before another call can overwrite it.
std::string Why(const std::filesystem::path& path, std::string_view what) {
  return std::string(what) + " " + path.string() + ": " + std::strerror(errno);
}

}  // namespace

platform::Result<void> CreatePrivateFolders(const std::filesystem::path& folder) {
  if (folder.empty()) return {};
  std::filesystem::path built;
  for (const auto& part : folder) {
    // Parents come first because mkdir makes one level: a/b tries a, then a/b.
    built /= part;
    if (::mkdir(built.c_str(), 0700) == 0) continue;
    if (errno != EEXIST) return platform::Fail(Why(built, "cannot create the folder"));
    struct stat info {};
    // stat follows links, so a link to a folder passes here, unlike in PrivateFolderIn.
    if (::stat(built.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
      return platform::Fail("not a folder: " + built.string());
  }
  return {};
}

platform::Result<int> OpenPrivateAppend(const std::filesystem::path& file) {
  platform::Result<int> opened = platform::OpenRegularFile(
      file, O_WRONLY | O_APPEND | O_CREAT, platform::Links::Refuse, 0600);
  if (!opened) return platform::Fail("cannot open " + file.string() + ": " + opened.error());
  return opened;
}

platform::Result<void> CreatePrivateFile(const std::filesystem::path& file) {
  platform::Result<int> opened =
      platform::OpenRegularFile(file, O_RDWR | O_CREAT, platform::Links::Refuse, 0600);
  if (!opened) return platform::Fail("cannot create " + file.string() + ": " + opened.error());
  ::close(opened.value());
  return {};
}

platform::Result<std::filesystem::path> PrivateFolderIn(const std::filesystem::path& root) {
  const std::filesystem::path folder = root / ("velmora-" + std::to_string(::getuid()));
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    return platform::Fail(Why(folder, "cannot create the folder"));
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0) return platform::Fail(Why(folder, "cannot inspect"));
  // lstat saw the entry itself, so a link fails S_ISDIR. Mode 0750 leaves 050 under the mask and
  // is refused.
  if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid() || (info.st_mode & 077) != 0) {
    return platform::Fail(
        folder.string() +
        " is not a private folder of this user (a link, another owner, or open to others)");
  }
  return folder;
}

}  // namespace velmora::engine
