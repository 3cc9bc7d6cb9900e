#pragma once
// Files and folders that hold one user's data (the save, recorded events, the instance lock):
// created readable by that user only, never reached through a symbolic link an attacker planted.
// POSIX calls; no logging (callers say what failed in their own line).

#include <filesystem>
#include <optional>
#include <string>

namespace velmora::engine {

/// Creates `folder` and its missing parents with mode 0700 (folders that exist keep theirs).
/// False with `error` when a component cannot be made or is not a folder.
[[nodiscard]] bool CreatePrivateFolders(const std::filesystem::path& folder, std::string& error);

/// Opens `file` for appending, created with mode 0600, without following a symbolic link in its
/// last component (a link is refused). Returns the descriptor (close-on-exec) or -1 with `error`.
[[nodiscard]] int OpenPrivateAppend(const std::filesystem::path& file, std::string& error);

/// Creates `file` with mode 0600 when it does not exist (an existing file is left as it is and a
/// link is refused). False with `error` on failure.
[[nodiscard]] bool CreatePrivateFile(const std::filesystem::path& file, std::string& error);

/// `root`/velmora-<uid>: made with mode 0700 when missing, and accepted only when it is a real
/// folder (not a link) owned by this user that nobody else may read or write. In a shared folder
/// such as /tmp another user could have made it first and would then see or swap the save.
[[nodiscard]] std::optional<std::filesystem::path> PrivateFolderIn(
    const std::filesystem::path& root, std::string& error);

}  // namespace velmora::engine
