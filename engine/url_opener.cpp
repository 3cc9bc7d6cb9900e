#include "engine/url_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <vector>

#include "engine/log.h"

extern char** environ;

namespace velmora::engine {

bool OpenUrlOnPlatform(const std::string& url) {
  pid_t pid = 0;
  std::string program = "xdg-open";
  std::vector<char*> argv{program.data(), const_cast<char*>(url.c_str()), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 0x1 /*O_WRONLY*/, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 0x1, 0);
  int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    Debug::LogError("OpenURL: cannot start xdg-open");
    return false;
  }
  // The opener hands the URL over and exits; reap it so no zombie is left.
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}


}  // namespace velmora::engine
