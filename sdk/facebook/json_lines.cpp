#include "sdk/facebook/json_lines.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "engine/private_files.h"
#include "sdk/facebook/console_echo.h"

namespace velmora::facebook {

platform::Result<void> AppendJsonLine(const std::filesystem::path& file, std::string_view line) {
  EchoJsonLine(file, line);
  // The events say what the player did: private to the user, and never written through a link
  // someone else planted where the file belongs.
  if (!file.parent_path().empty()) {
    if (platform::Result<void> made = engine::CreatePrivateFolders(file.parent_path()); !made)
      return made;
  }
  const platform::Result<int> opened = engine::OpenPrivateAppend(file);
  if (!opened) return platform::Fail(opened.error());
  const int fd = opened.value();
  std::string text(line);
  text += '\n';
  // One write of the whole line: with O_APPEND the line lands in one piece.
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  const int writeError = errno;
  ::close(fd);
  if (done != text.size())
    return platform::Fail("cannot write " + file.string() + ": " + std::strerror(writeError));
  return {};
}

}  // namespace velmora::facebook
