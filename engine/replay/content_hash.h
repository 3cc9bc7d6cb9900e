#pragma once
// The hash of a content folder: every regular file below it (symbolic links followed), by its
// path relative to the root and its bytes, in path order, so that the same tree hashes the same
// on any machine and any change (a value, a renamed or an added file) changes it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace velmora::engine {

/// Nullopt when the folder or a file in it cannot be read (the reason in `error`).
[[nodiscard]] std::optional<std::uint64_t> HashContent(const std::filesystem::path& root,
                                                       std::string& error);

}  // namespace velmora::engine
