/*
 * Runs a command through a pipe, gathering its output before collecting its exit code.
 */
#include "engine/testing/shell_run.h"

#include <sys/wait.h>

#include <cstdio>

namespace velmora::engine::testing {

ShellRun Shell(const std::string& command) {
  ShellRun run;
  FILE* pipe = popen(command.c_str(), "r");
  // No pipe: status stays -1 and out stays empty.
  if (!pipe) return run;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) run.out += buffer;
  // Waits for the command to end; a death by signal then yields -1.
  const int raw = pclose(pipe);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

}  // namespace velmora::engine::testing
