#pragma once
// Runs a shell command for the tests that drive the programs themselves, and keeps what it
// printed.

#include <string>

namespace velmora::engine::testing {

struct ShellRun {
  int status = -1;  ///< the exit code; -1 when it did not exit normally
  std::string out;
};

/// Runs `command` with /bin/sh; stdout only unless the command redirects stderr itself.
ShellRun Shell(const std::string& command);

}  // namespace velmora::engine::testing
