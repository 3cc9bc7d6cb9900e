/*
 * Runs chronyd as a child process so that tests can query a real NTP server. Start writes a
 * configuration into a new temporary folder, spawns the daemon and sends it client requests until
 * one is answered, the process exits or five seconds pass. The peer object records the folder and
 * process id as soon as each exists, so an early return from Start destroys it and Stop undoes
 * what was done so far.
 */
#include "tests/time/support/chrony_peer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/net/udp_socket.h"
#include "tests/time/support/ntp_test_server.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the child
// inherits the environment.
extern char** environ;

namespace velmora::testing {

namespace {

// Looks in fixed places because the sbin folders are often not on an ordinary user's PATH. An
// empty result means that none was found.
std::string FindChronyd() {
  for (const char* candidate : {"/usr/sbin/chronyd", "/sbin/chronyd", "/usr/bin/chronyd"}) {
    if (::access(candidate, X_OK) == 0) return candidate;
  }
  return {};
}

// One mode-3 request with a short time-out; true when a mode-4 reply comes back.
bool Answers(std::uint16_t port) {
  auto socket = platform::UdpSocket::Open();
  if (!socket || !socket->Connect({platform::Ipv4Endpoint::kLoopback, port}) ||
      !socket->SetReceiveTimeout(std::chrono::milliseconds(200))) {
    return false;
  }
  std::array<std::uint8_t, 48> packet{};
  // 0x1B is binary 00 011 011: leap indicator 0, version 3, mode 3 (client).
  packet[0] = 0x1B;
  if (!socket->Send(packet)) return false;
  const auto received = socket->Receive(packet);
  // The low three bits are the mode, so 0x1C gives 4, a server's reply.
  return received && *received >= 48 && (packet[0] & 0x07) == 4;
}

}  // namespace

platform::Result<std::unique_ptr<ChronyPeer>> ChronyPeer::Start() {
  const std::string chronyd = FindChronyd();
  if (chronyd.empty()) {
    return platform::Fail("chronyd is not installed (Debian package chrony)");
  }
  std::string pattern = (std::filesystem::temp_directory_path() / "velmora-chrony-XXXXXX").string();
  // mkdtemp replaces the six X's in place, so pattern holds the real folder name afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) {
    return platform::Fail("cannot create a temporary folder for chronyd");
  }
  // The constructor is private, which rules out make_unique.
  std::unique_ptr<ChronyPeer> peer(new ChronyPeer());
  peer->folder_ = pattern;
  peer->port_ = UnusedLoopbackPort();

  const std::string config = peer->folder_ + "/chrony.conf";
  {
    // The inner scope closes the stream, and so writes out its buffer, before chronyd reads the
    // file.
    std::ofstream out(config);
    out << "local stratum 8\n"
        << "allow 127.0.0.1\n"
        << "bindaddress 127.0.0.1\n"
        << "port " << peer->port_ << "\n"
        << "cmdport 0\n"
        << "bindcmdaddress /\n"
        << "pidfile " << peer->folder_ << "/chronyd.pid\n"
        << "logdir " << peer->folder_ << "\n";
    if (!out) {
      return platform::Fail("cannot write " + config);
    }
  }

  // As root chronyd would switch to the _chrony user, who cannot read our folder; keep root
  // (-u root). As anyone else, -U lets it start unprivileged on our unprivileged port.
  std::vector<std::string> args = {chronyd, "-d", "-x", "-f", config};
  if (::geteuid() == 0) {
    args.insert(args.end(), {"-u", "root"});
  } else {
    args.push_back("-U");
  }
  // These pointers lead into the strings of args, so args must not change from here until the
  // spawn. The list has to end with a null pointer.
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  // With -d chronyd stays in the foreground and reports to its error output. The spawned process
  // is therefore the one to stop, and this file holds the reason if it exits early.
  const std::string log = peer->folder_ + "/chronyd.log";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Must follow the open above, so that both streams go to the same log.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, chronyd.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    return platform::Fail("cannot start " + chronyd);
  }
  peer->pid_ = pid;

  // chronyd does not answer at once after start.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    // A match means the child has exited and is now reaped. Its id may be reused by the system, so
    // it is cleared to keep Stop from signalling it.
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      peer->pid_ = -1;
      std::ifstream in(log);
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      return platform::Fail("chronyd exited at start: " + text);
    }
    if (Answers(peer->port_)) return peer;
  }
  return platform::Fail("chronyd did not answer on 127.0.0.1:" + std::to_string(peer->port_) +
                        " within 5 s");
}

ChronyPeer::~ChronyPeer() {
  Stop();
}

// May be called more than once, since the id and the folder name are cleared when handled. The
// process goes first, so that it no longer writes into the folder being removed.
void ChronyPeer::Stop() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    // 0 means still running. After 3 s SIGKILL follows, and the blocking wait then reaps the
    // child.
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid_ = -1;
  }
  if (!folder_.empty()) {
    // With an error code, a file that cannot be removed does not throw out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    folder_.clear();
  }
}

}  // namespace velmora::testing
