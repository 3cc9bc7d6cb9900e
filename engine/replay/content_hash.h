#pragma once
// The hash of a content folder: every regular file below it (symbolic links followed), by its
// path relative to the root and its bytes, in path order, so that the same tree hashes the same
// on any machine and any change (a value, a renamed or an added file) changes it.

#include <cstdint>
#include <filesystem>

#include "platform/errors/result.h"

namespace velmora::engine {

/// A failure, with the reason, when the folder or a file in it cannot be read.
[[nodiscard]] platform::Result<std::uint64_t> HashContent(const std::filesystem::path& root);

}  // namespace velmora::engine
