#pragma once
// JSON-lines files, as the SDK stand-in and development tools record their calls: one JSON text
// per line, appended.

#include <filesystem>
#include <string_view>

#include "platform/errors/result.h"

namespace velmora::facebook {

// Appends `line` and a line break to `file` (mode 0600; a symbolic link, a FIFO or anything else
// but a regular file refused without waiting), creating the file's folder (0700) first when
// needed. The reason when the line could not be written; the caller says so in its own log line.
platform::Result<void> AppendJsonLine(const std::filesystem::path& file, std::string_view line);

}  // namespace velmora::facebook
