/*
 * Forks a child that writes the body's text into a pipe, while the parent collects it until end of
 * file or the deadline, then reaps the child and checks its exit status.
 */
#include "engine/testing/bounded_call.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace velmora::engine::testing {

BoundedCall CallWithin(std::chrono::milliseconds limit, const std::function<std::string()>& body) {
  BoundedCall call;
  int pipes[2];
  if (::pipe(pipes) != 0) return call;
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(pipes[0]);
    ::close(pipes[1]);
    return call;
  }
  if (child == 0) {
    ::close(pipes[0]);
    const std::string text = body();
    std::size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = ::write(pipes[1], text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) ::_exit(1);
      done += static_cast<std::size_t>(n);
    }
    // _exit: the child must not run the test program's exit handlers (gtest's among them).
    ::_exit(0);
  }
  ::close(pipes[1]);
  // One deadline covers the whole loop, so output trickling in cannot extend the limit.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  bool ended = false;
  while (!ended) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // A negative timeout would make poll wait forever, so the loop leaves first; less than 1 ms
    // left truncates to 0 and counts as expired.
    if (left.count() <= 0) break;
    pollfd watch{pipes[0], POLLIN, 0};
    const int ready = ::poll(&watch, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buffer[4096];
    const ssize_t n = ::read(pipes[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ended = true;
    } else {
      call.result.append(buffer, static_cast<std::size_t>(n));
    }
  }
  ::close(pipes[0]);
  if (!ended) ::kill(child, SIGKILL);
  int raw = 0;
  while (::waitpid(child, &raw, 0) < 0 && errno == EINTR) {
  }
  // End of file alone is not success, since a crash closes the pipe too; exit code 0 is also
  // required.
  call.finished = ended && WIFEXITED(raw) && WEXITSTATUS(raw) == 0;
  if (!call.finished) call.result.clear();
  return call;
}

}  // namespace velmora::engine::testing
