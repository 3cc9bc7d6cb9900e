// Editor-only file-system operations on a content folder: folders that hold nothing (left behind
// when assets move), and their removal. Not part of a shipped game.
#pragma once

#include <filesystem>
#include <vector>

namespace velmora::empty_folders {

/// Folders under `root` (not `root` itself) that hold no file at any depth: only folders that are
/// empty in the same way. A hidden file (".gitkeep") or a symbolic link counts as content;
/// links are not followed. Relative to `root`, sorted, each parent before its children. Empty for
/// a root that is no folder.
[[nodiscard]] std::vector<std::filesystem::path> Find(const std::filesystem::path& root);

/// Removes what Find lists, children before parents. Returns the folders removed (relative to
/// `root`, in Find's order); one that cannot be removed is left and skipped.
std::vector<std::filesystem::path> Remove(const std::filesystem::path& root);

}  // namespace velmora::empty_folders
