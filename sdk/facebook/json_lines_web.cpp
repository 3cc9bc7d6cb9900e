// In the browser the record is also the console's: each line goes to the browser console, where a
// developer looks first, as well as to the file in the (persisted) save folder.
#include "sdk/facebook/json_lines.h"

#include <fstream>
#include <string>
#include <system_error>

#include <emscripten/console.h>

namespace velmora::facebook {

bool AppendJsonLine(const std::filesystem::path& file, std::string_view line) {
  const std::string text = file.filename().string() + ": " + std::string(line);
  emscripten_console_log(text.c_str());
  std::error_code ec;
  if (!file.parent_path().empty()) std::filesystem::create_directories(file.parent_path(), ec);
  std::ofstream out(file, std::ios::app | std::ios::binary);
  out << line << '\n';
  out.flush();
  return static_cast<bool>(out);
}

}  // namespace velmora::facebook
