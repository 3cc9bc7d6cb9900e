// In the browser a page's files are its own: the file system lives in the page's memory (the
// save folder copied to the origin's IndexedDB), there is no other user and no link to fear, and
// the root folder cannot be made (emscripten answers mkdir("/") with EINVAL, not EEXIST). So the
// same calls with nothing but their effect: folders and files made, modes left as they are (and,
// as everywhere, only a regular file opened).
#include "engine/private_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <system_error>

#include "platform/storage/regular_files.h"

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
  platform::Result<int> opened = platform::OpenRegularFile(
      file, O_WRONLY | O_APPEND | O_CREAT, platform::Links::Follow, 0600);
  if (!opened) return platform::Fail("cannot open " + file.string() + ": " + opened.error());
  return opened;
}

platform::Result<void> CreatePrivateFile(const std::filesystem::path& file) {
  platform::Result<int> opened =
      platform::OpenRegularFile(file, O_RDWR | O_CREAT, platform::Links::Follow, 0600);
  if (!opened) return platform::Fail("cannot create " + file.string() + ": " + opened.error());
  ::close(opened.value());
  return {};
}

platform::Result<std::filesystem::path> PrivateFolderIn(const std::filesystem::path& root) {
  const std::filesystem::path folder = root / "velmora";
  if (auto made = CreatePrivateFolders(folder); !made) return platform::Fail(made.error());
  return folder;
}

}  // namespace velmora::engine
