#pragma once
// Files and folders that hold one user's data (the save, recorded events, the instance lock):
// created readable by that user only, never reached through a symbolic link an attacker planted,
// and never waited on when something else (a FIFO, a device) stands in a file's place. POSIX
// calls; no logging (callers say what failed in their own line).

#include <filesystem>
#include <string>

#include "platform/errors/result.h"

namespace velmora::engine {

/// Creates `folder` and its missing parents with mode 0700 (folders that exist keep theirs).
/// Fails with the reason when a component cannot be made or is not a folder.
platform::Result<void> CreatePrivateFolders(const std::filesystem::path& folder);

/// Opens `file` for appending, created with mode 0600, without following a symbolic link in its
/// last component (a link is refused) and without waiting: anything but a regular file is refused
/// (platform::OpenRegularFile). The descriptor (close-on-exec; the caller closes it), or "cannot
/// open <file>: <reason>".
platform::Result<int> OpenPrivateAppend(const std::filesystem::path& file);

/// Creates `file` with mode 0600 when it does not exist (an existing regular file is left as it
/// is; a link or anything but a regular file is refused). Fails with the reason.
platform::Result<void> CreatePrivateFile(const std::filesystem::path& file);

/// `root`/velmora-<uid>: made with mode 0700 when missing, and accepted only when it is a real
/// folder (not a link) owned by this user that nobody else may read or write. In a shared folder
/// such as /tmp another user could have made it first and would then see or swap the save.
platform::Result<std::filesystem::path> PrivateFolderIn(const std::filesystem::path& root);

}  // namespace velmora::engine
