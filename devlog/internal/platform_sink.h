#pragma once
// The few platform facilities DevLog writes through: the engine's log and the application's
// identifier. Internal to devlog/.

#include <exception>
#include <string>
#include <string_view>

#include "devlog/dev_log.h"

namespace velmora::log_sink {

/// One line in the platform's "{0}: {1}" form (tag, ": ", message) with that severity.
void Write(LogType logType, std::string_view tag, std::string_view message);

/// The platform log's exception call.
void WriteException(const std::exception& exception);

/// The exception's full text: its type name and its message.
std::string DescribeException(const std::exception& exception);

/// The application's package identifier, e.g. "com.velmora.spinslice".
std::string ApplicationIdentifier();

}  // namespace velmora::log_sink
