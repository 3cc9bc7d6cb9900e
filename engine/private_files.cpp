#include "engine/private_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace velmora::engine {
namespace {

std::string Why(const std::filesystem::path& path, std::string_view what) {
  return std::string(what) + " " + path.string() + ": " + std::strerror(errno);
}

}  // namespace

bool CreatePrivateFolders(const std::filesystem::path& folder, std::string& error) {
  if (folder.empty()) return true;
  std::filesystem::path built;
  for (const auto& part : folder) {
    built /= part;
    if (::mkdir(built.c_str(), 0700) == 0) continue;
    if (errno != EEXIST) {
      error = Why(built, "cannot create the folder");
      return false;
    }
    struct stat info {};
    if (::stat(built.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
      error = "not a folder: " + built.string();
      return false;
    }
  }
  return true;
}

int OpenPrivateAppend(const std::filesystem::path& file, std::string& error) {
  const int fd =
      ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) error = Why(file, "cannot open");
  return fd;
}

bool CreatePrivateFile(const std::filesystem::path& file, std::string& error) {
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = Why(file, "cannot create");
    return false;
  }
  ::close(fd);
  return true;
}

std::optional<std::filesystem::path> PrivateFolderIn(const std::filesystem::path& root,
                                                     std::string& error) {
  const std::filesystem::path folder = root / ("velmora-" + std::to_string(::getuid()));
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    error = Why(folder, "cannot create the folder");
    return std::nullopt;
  }
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0) {
    error = Why(folder, "cannot inspect");
    return std::nullopt;
  }
  if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid() || (info.st_mode & 077) != 0) {
    error = folder.string() +
            " is not a private folder of this user (a link, another owner, or open to others)";
    return std::nullopt;
  }
  return folder;
}

}  // namespace velmora::engine
