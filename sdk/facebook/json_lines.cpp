#include "sdk/facebook/json_lines.h"

#include <unistd.h>

#include <cerrno>
#include <string>

#include "engine/private_files.h"
#include "sdk/facebook/console_echo.h"

namespace velmora::facebook {

bool AppendJsonLine(const std::filesystem::path& file, std::string_view line) {
  EchoJsonLine(file, line);
  // The events say what the player did: private to the user, and never written through a link
  // someone else planted where the file belongs.
  if (!file.parent_path().empty() && !engine::CreatePrivateFolders(file.parent_path()))
    return false;
  const platform::Result<int> opened = engine::OpenPrivateAppend(file);
  if (!opened) return false;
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
  ::close(fd);
  return done == text.size();
}

}  // namespace velmora::facebook
