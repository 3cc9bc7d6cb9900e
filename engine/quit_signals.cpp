#include "engine/quit_signals.h"

#include <csignal>

namespace velmora::engine {
namespace {

volatile std::sig_atomic_t gQuitSignal = 0;

extern "C" void OnQuitSignal(int signal) {
  if (gQuitSignal == signal) {
    // Asked twice: the run did not end on the first request.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    return;
  }
  gQuitSignal = signal;
}

}  // namespace

void CatchQuitSignals(std::initializer_list<int> signals) {
  for (const int signal : signals) {
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    // Restarted system calls: a write of the save interrupted by the signal goes on.
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
  }
}

int QuitSignal() {
  return gQuitSignal;
}

const char* QuitSignalName(int signal) {
  switch (signal) {
    case SIGTERM:
      return "SIGTERM";
    case SIGINT:
      return "SIGINT";
    case SIGHUP:
      return "SIGHUP";
    case SIGQUIT:
      return "SIGQUIT";
    default:
      return "a signal";
  }
}

void ResetQuitSignal() {
  gQuitSignal = 0;
}

}  // namespace velmora::engine
