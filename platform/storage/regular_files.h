#pragma once
// Opening and reading files that must be plain files: the save folder's files, content files,
// a file named for import. A FIFO or a device in a file's place would block the program in open
// or read for ever, and a symbolic link could lead a write or a read anywhere; so every such file
// is opened without waiting (O_NONBLOCK), then what was opened is checked (fstat), and only a
// regular file is kept. POSIX calls; no logging; any thread.

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <string>

#include "platform/errors/result.h"

namespace velmora::platform {

/// Whether a symbolic link in the last component of the path is followed.
enum class Links { Refuse, Follow };

/// Opens `file` with `flags` (O_RDONLY, O_WRONLY | O_APPEND | O_CREAT, ...; a file it creates gets
/// `mode` less the umask) and returns the descriptor (close-on-exec, blocking as usual; the caller
/// closes it). Fails, without waiting on a FIFO that has no other end, when the path names
/// anything but a regular file, or, with Links::Refuse, a symbolic link. The error is the reason
/// only ("a FIFO, not a regular file", "a symbolic link, which is not followed", the system's
/// text): callers put the file's name in their own line.
Result<int> OpenRegularFile(const std::filesystem::path& file, int flags, Links links,
                            mode_t mode = 0600);

/// Whether a regular file is at `file`, looked at without following a link (lstat): true, false
/// when nothing is there, or the reason when something else is, worded to follow "<file> is "
/// ("a symbolic link, which is not followed", "a FIFO, not a regular file", "out of reach: " and
/// the system's text). For files that another library opens by name (SQLite and its companions).
Result<bool> RegularFileExists(const std::filesystem::path& file);

/// The whole content of the regular file `file` (opened as above, read only), when it holds at
/// most `maxBytes`; a larger one fails without being read ("N bytes, more than the M allowed").
/// The error is the reason only, as for OpenRegularFile.
Result<std::string> ReadRegularFile(const std::filesystem::path& file, std::size_t maxBytes,
                                    Links links);

}  // namespace velmora::platform
