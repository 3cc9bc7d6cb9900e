/*
 * Logs the line to the browser console, prefixed with the file's bare name.
 */
#include "sdk/facebook/console_echo.h"

#include <string>

#include <emscripten/console.h>

namespace velmora::facebook {

void EchoJsonLine(const std::filesystem::path& file, std::string_view line) {
  // Concatenation also supplies the terminating null that a string_view need not have.
  emscripten_console_log((file.filename().string() + ": " + std::string(line)).c_str());
}

}  // namespace velmora::facebook
