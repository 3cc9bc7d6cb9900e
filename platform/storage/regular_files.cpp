#include "platform/storage/regular_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace velmora::platform {
namespace {

// What a non-regular file is, in the words of an error line.
std::string NotRegular(mode_t mode) {
  const char* kind = S_ISFIFO(mode)   ? "a FIFO"
                     : S_ISDIR(mode)  ? "a folder"
                     : S_ISCHR(mode)  ? "a character device"
                     : S_ISBLK(mode)  ? "a block device"
                     : S_ISSOCK(mode) ? "a socket"
                     : S_ISLNK(mode)  ? "a symbolic link"
                                      : "a special file";
  return std::string(kind) + ", not a regular file";
}

// Why an open failed: the system's reason, unless the name holds something that explains it
// better (a FIFO with no reader answers ENXIO, a refused link ELOOP).
std::string WhyNotOpened(const std::filesystem::path& file, int error, Links links) {
  struct stat info {};
  if (::lstat(file.c_str(), &info) == 0) {
    if (S_ISLNK(info.st_mode) && links == Links::Refuse && error == ELOOP)
      return "a symbolic link, which is not followed";
    if (!S_ISLNK(info.st_mode) && !S_ISREG(info.st_mode)) return NotRegular(info.st_mode);
  }
  return std::strerror(error);
}

}  // namespace

Result<int> OpenRegularFile(const std::filesystem::path& file, int flags, Links links,
                            mode_t mode) {
  const int nofollow = links == Links::Refuse ? O_NOFOLLOW : 0;
  const int fd = ::open(file.c_str(), flags | O_NONBLOCK | O_CLOEXEC | nofollow, mode);
  if (fd < 0) return Fail(WhyNotOpened(file, errno, links));
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const int error = errno;
    ::close(fd);
    return Fail(std::strerror(error));
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    return Fail(NotRegular(info.st_mode));
  }
  // Only the open was to be non-blocking; reads and writes of a regular file wait as they always
  // do, and callers that loop on short writes must not see EAGAIN.
  if ((flags & O_NONBLOCK) == 0) {
    const int current = ::fcntl(fd, F_GETFL);
    if (current < 0 || ::fcntl(fd, F_SETFL, current & ~O_NONBLOCK) != 0) {
      const int error = errno;
      ::close(fd);
      return Fail(std::strerror(error));
    }
  }
  return fd;
}

Result<bool> RegularFileExists(const std::filesystem::path& file) {
  struct stat info {};
  if (::lstat(file.c_str(), &info) != 0) {
    if (errno == ENOENT) return false;
    return Fail(std::string("out of reach: ") + std::strerror(errno));
  }
  if (S_ISLNK(info.st_mode)) return Fail("a symbolic link, which is not followed");
  if (!S_ISREG(info.st_mode)) return Fail(NotRegular(info.st_mode));
  return true;
}

Result<std::string> ReadRegularFile(const std::filesystem::path& file, std::size_t maxBytes,
                                    Links links) {
  Result<int> opened = OpenRegularFile(file, O_RDONLY, links);
  if (!opened) return Fail(opened.error());
  const int fd = opened.value();
  const std::string allowed = "the " + std::to_string(maxBytes) + " bytes allowed";
  auto tooLarge = [&](const std::string& why) {
    ::close(fd);
    return Fail(why);
  };
  struct stat info {};
  if (::fstat(fd, &info) == 0 && static_cast<std::uintmax_t>(info.st_size) > maxBytes)
    return tooLarge(std::to_string(info.st_size) + " bytes, more than " + allowed);
  std::string text;
  text.resize(static_cast<std::size_t>(info.st_size) + 1);
  std::size_t done = 0;
  for (;;) {
    if (done == text.size()) {
      // The file grew after the size was read: read on, but never past one byte over the cap.
      if (text.size() > maxBytes) return tooLarge("more than " + allowed);
      text.resize(std::min(text.size() * 2, maxBytes + 1));
    }
    const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      return Fail(std::strerror(error));
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  text.resize(done);
  return text;
}

}  // namespace velmora::platform
