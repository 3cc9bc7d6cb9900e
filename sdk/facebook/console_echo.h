#pragma once
// Where else an event line is shown as it is recorded: the browser's console in the page build
// (console_echo_web.cpp), where a developer looks first; nowhere on the desktop, where the file is
// at hand.

#include <filesystem>
#include <string_view>

namespace velmora::facebook {

void EchoJsonLine(const std::filesystem::path& file, std::string_view line);

}  // namespace velmora::facebook
