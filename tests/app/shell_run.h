#pragma once
// Runs a shell command for the program tests and keeps what it printed.

#include <string>

namespace velmora::testing {

struct ShellRun {
  int status = -1;  ///< the exit code; -1 when it did not exit normally
  std::string out;
};

/// Runs `command` with /bin/sh; stdout only unless the command redirects stderr itself.
ShellRun Shell(const std::string& command);

}  // namespace velmora::testing
