/*
 * Drops the line, because desktop users can open the file.
 */
#include "sdk/facebook/console_echo.h"

namespace velmora::facebook {

void EchoJsonLine(const std::filesystem::path&, std::string_view) {}

}  // namespace velmora::facebook
