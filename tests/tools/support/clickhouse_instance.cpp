/*
 * Runs a private ClickHouse server for as long as one object lives. Start rewrites a copy of the
 * installed configuration to point at a temporary folder and fresh ports, spawns the server and
 * polls it over HTTP until a query succeeds. The folder and the process id are stored in the
 * instance as soon as each exists, so a later failure in Start leaves the cleanup to the
 * destructor. The destructor stops the process first and removes the folder after it.
 */
#include "tests/tools/support/clickhouse_instance.h"

#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include <httplib.h>

// POSIX leaves this declaration to the program; the server is given the test's own environment
// through it.
extern char** environ;

namespace velmora::testing {

namespace {

constexpr const char* kServer = "/usr/sbin/clickhouse-server";
constexpr const char* kConfig = "/etc/clickhouse-server/config.xml";
constexpr const char* kUsers = "/etc/clickhouse-server/users.xml";

// A port the kernel has just handed out and released: free at this moment.
int FreePort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port stays 0, which asks the kernel to choose one; getsockname then tells which. If either
  // call fails, the function returns 0.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  ::close(s);
  return port;
}

// The search goes on after the inserted text, so a replacement that contains the searched text is
// not replaced again. from must not be empty, or the loop would never end.
void Replace(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

}  // namespace

platform::Result<std::unique_ptr<ClickHouseInstance>> ClickHouseInstance::Start() {
  if (::access(kServer, X_OK) != 0 || ::access(kConfig, R_OK) != 0)
    return platform::Fail("clickhouse-server is not installed (Debian package clickhouse-server)");
  // mkdtemp writes the final name over the X's, so this must be a writable array and not a pointer
  // to a literal.
  char pattern[] = "/tmp/velmora-clickhouse-XXXXXX";
  if (!::mkdtemp(pattern)) return platform::Fail("cannot create a temporary folder");
  // The constructor is private, so make_unique could not call it.
  std::unique_ptr<ClickHouseInstance> instance(new ClickHouseInstance());
  instance->folder_ = pattern;
  const std::string folder = instance->folder_;
  std::ifstream in(kConfig);
  std::stringstream buffer;
  buffer << in.rdbuf();
  std::string config = buffer.str();
  instance->httpPort_ = FreePort();
  Replace(config, "/var/log/clickhouse-server/", folder + "/log/");
  Replace(config, "<path>/var/lib/clickhouse/</path>", "<path>" + folder + "/data/</path>");
  Replace(config, "/var/lib/clickhouse/", folder + "/data/");
  // The port elements are matched as whole text, so they change only where the configuration
  // spells them exactly like this, with the default number.
  Replace(config, "<http_port>8123</http_port>",
          "<http_port>" + std::to_string(instance->httpPort_) + "</http_port>");
  Replace(config, "<tcp_port>9000</tcp_port>", "<tcp_port>" + std::to_string(FreePort()) + "</tcp_port>");
  Replace(config, "<interserver_http_port>9009</interserver_http_port>",
          "<interserver_http_port>" + std::to_string(FreePort()) + "</interserver_http_port>");
  Replace(config, "<listen_host>::1</listen_host>", "");
  std::filesystem::create_directories(folder + "/log");
  std::ofstream(folder + "/config.xml") << config;
  std::filesystem::copy_file(kUsers, folder + "/users.xml");

  const std::string configArg = "--config-file=" + folder + "/config.xml";
  // These pointers borrow configArg's text, which must live until the spawn; the null ends the
  // list.
  std::vector<char*> argv = {const_cast<char*>(kServer), const_cast<char*>(configArg.c_str()),
                             nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string out = folder + "/out.log";
  // The actions run in the order they are added: stdout is opened on the log first, then stderr is
  // made a copy of it, so both land in out.log.
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t pid = -1;
  // posix_spawn returns the error number itself, and 0 on success.
  const int spawned = ::posix_spawn(&pid, kServer, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return platform::Fail("cannot start clickhouse-server");
  instance->pid_ = pid;

  httplib::Client client("127.0.0.1", instance->httpPort_);
  client.set_connection_timeout(1);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    // waitpid gives 0 while the server runs. Once it returns the pid, the process is reaped and
    // its number may be reused, so pid_ is cleared to keep the destructor from signalling a
    // stranger.
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      instance->pid_ = -1;
      return platform::Fail("clickhouse-server exited at start (" + out + ")");
    }
    // A refused connection gives an empty answer, which just means not ready yet.
    auto answer = client.Post("/", "SELECT 1", "text/plain");
    if (answer && answer->status == 200) return instance;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return platform::Fail("clickhouse-server did not answer on 127.0.0.1:" +
                        std::to_string(instance->httpPort_) + " within 30 s");
}

ClickHouseInstance::~ClickHouseInstance() {
  // The check matters beyond tidiness: kill with -1 would signal every process the user may
  // signal.
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    // The server gets 10 seconds to shut down; after that it is killed, and a blocking wait reaps
    // it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  // With an error code, remove_all reports a failure without throwing out of the destructor.
  std::error_code ec;
  if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
}

std::string ClickHouseInstance::StoreSpec(const std::string& database) const {
  return "clickhouse://127.0.0.1:" + std::to_string(httpPort_) + "/" + database;
}

}  // namespace velmora::testing
