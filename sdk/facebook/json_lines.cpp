#include "sdk/facebook/json_lines.h"

#include <fstream>
#include <system_error>

namespace velmora::facebook {

bool AppendJsonLine(const std::filesystem::path& file, std::string_view line) {
  std::error_code ec;
  if (!file.parent_path().empty()) std::filesystem::create_directories(file.parent_path(), ec);
  std::ofstream out(file, std::ios::app | std::ios::binary);
  out << line << '\n';
  out.flush();
  return static_cast<bool>(out);
}

}  // namespace velmora::facebook
