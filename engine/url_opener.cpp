#include "engine/url_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/log.h"

extern char** environ;

namespace velmora::engine {
namespace {

// Starts xdg-open on `target` (one argument, no shell), its output to /dev/null; the child's id,
// or -1 when it could not be started.
pid_t StartOpener(const std::string& target) {
  pid_t pid = 0;
  std::string program = "xdg-open";
  std::vector<char*> argv{program.data(), const_cast<char*>(target.c_str()), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 0x1 /*O_WRONLY*/, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 0x1, 0);
  const int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

bool SpawnOpener(const std::string& url) {
  const pid_t pid = StartOpener(url);
  if (pid < 0) {
    Debug::LogError("OpenURL: cannot start xdg-open");
    return false;
  }
  // The opener can take seconds (it may start the browser itself): reap it on a thread of its
  // own, so that no frame waits for it and no zombie is left. Its exit status has no one to tell.
  try {
    std::thread([pid] {
      int status = 0;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
    // No thread to be had: a zombie until the program ends is better than a frozen frame.
  }
  return true;
}

}  // namespace

bool OpenUrlOnPlatform(const std::string& url) {
  return SpawnOpener(url);
}

bool OpenFolderOnPlatform(const std::string& folder) {
  return SpawnOpener(folder);
}

platform::Result<void> OpenFolderOnPlatformAndWait(const std::string& folder) {
  const pid_t pid = StartOpener(folder);
  if (pid < 0) return platform::Fail("xdg-open could not be started");
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return platform::Fail("xdg-open could not be waited for");
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
  if (WIFEXITED(status))
    return platform::Fail("xdg-open ended with status " + std::to_string(WEXITSTATUS(status)));
  return platform::Fail("xdg-open was ended by signal " + std::to_string(WTERMSIG(status)));
}

}  // namespace velmora::engine
