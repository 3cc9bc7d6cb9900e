// In the browser a page's files are its own: the file system lives in the page's memory (the
// save folder copied to the origin's IndexedDB), there is no other user and no link to fear, and
// the root folder cannot be made (emscripten answers mkdir("/") with EINVAL, not EEXIST). So the
// same calls with nothing but their effect: folders and files made, modes left as they are.
#include "engine/private_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace velmora::engine {

bool CreatePrivateFolders(const std::filesystem::path& folder, std::string& error) {
  if (folder.empty()) return true;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec || !std::filesystem::is_directory(folder, ec)) {
    error = "cannot create the folder " + folder.string();
    return false;
  }
  return true;
}

int OpenPrivateAppend(const std::filesystem::path& file, std::string& error) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) error = "cannot open " + file.string() + ": " + std::strerror(errno);
  return fd;
}

bool CreatePrivateFile(const std::filesystem::path& file, std::string& error) {
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = "cannot create " + file.string() + ": " + std::strerror(errno);
    return false;
  }
  ::close(fd);
  return true;
}

std::optional<std::filesystem::path> PrivateFolderIn(const std::filesystem::path& root,
                                                     std::string& error) {
  const std::filesystem::path folder = root / "velmora";
  if (!CreatePrivateFolders(folder, error)) return std::nullopt;
  return folder;
}

}  // namespace velmora::engine
