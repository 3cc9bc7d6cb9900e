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

platform::Result<void> CreatePrivateFolders(const std::filesystem::path& folder) {
  if (folder.empty()) return {};
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec || !std::filesystem::is_directory(folder, ec))
    return platform::Fail("cannot create the folder " + folder.string());
  return {};
}

platform::Result<int> OpenPrivateAppend(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return platform::Fail("cannot open " + file.string() + ": " + std::strerror(errno));
  return fd;
}

platform::Result<void> CreatePrivateFile(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return platform::Fail("cannot create " + file.string() + ": " + std::strerror(errno));
  ::close(fd);
  return {};
}

platform::Result<std::filesystem::path> PrivateFolderIn(const std::filesystem::path& root) {
  const std::filesystem::path folder = root / "velmora";
  if (auto made = CreatePrivateFolders(folder); !made) return platform::Fail(made.error());
  return folder;
}

}  // namespace velmora::engine
