// Delivery with the real programs: spinslice (headless, the bot playing, --collector) and
// velmora-collector as child processes, each killed (SIGKILL) at random moments or kept away for
// a while. Afterwards every record the game queued is in the collector's store exactly once: the
// store holds sequence numbers 1..N of the install with no gap and no repeat, N being the last
// number the game's queue gave, and the queue is empty. The development configuration's JSON-lines
// sink, written just before each record is queued, says the same of the level events (a kill may
// fall between the two writes: that event was never queued, at most one per kill).
//
// The game runs on a copy of the shipped content whose delivering platform sends small batches
// every second. In the test of the game's kills it delivers through a slow network (a relay of the
// test's own, 20 ms each way), so that kills find batches on their way: one that never reached
// the collector must stay queued and come with a later run, one the collector stored but whose
// answer never reached the game comes again, and the collector must keep one of each.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/persistence/temp_dir.h"
#include "tools/collection/event_store.h"

extern char** environ;

namespace velmora {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kGame = std::string(VELMORA_BINARY_DIR) + "/app/spinslice";
const std::string kCollector =
    std::string(VELMORA_BINARY_DIR) + "/tools/collector/velmora-collector";

// A child process with its stdout and stderr in one file.
class Child {
 public:
  Child(const std::vector<std::string>& args, const fs::path& output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Child() { Kill(); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool Running() const { return pid_ > 0; }
  // Ends it at once, as the system ends a process it reclaims.
  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    Wait();
  }
  // Asks it to end (TERM) and waits until it has.
  int Terminate() {
    if (pid_ > 0) kill(pid_, SIGTERM);
    return Wait();
  }
  // The exit code, or 128 + the signal that ended it.
  int Wait() {
    if (pid_ <= 0) return status_;
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return status_;
  }
  // Whether it ended within `timeout` (then Wait answers at once).
  bool WaitFor(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (pid_ > 0) {
      int status = 0;
      const pid_t done = waitpid(pid_, &status, WNOHANG);
      if (done == pid_) {
        pid_ = -1;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return true;
      }
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(5ms);
    }
    return true;
  }

 private:
  pid_t pid_ = -1;
  int status_ = -1;
};

std::string ReadText(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A port nobody listens on now (bound, read and let go).
int FreePort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
  close(s);
  return ntohs(address.sin_port);
}

// velmora-collector on loopback over one SQLite store file, started and killed as the test says.
class CollectorProcess {
 public:
  CollectorProcess(fs::path folder, int port) : folder_(std::move(folder)), port_(port) {}

  // Starts it on the port (0 the first time: a free one) and waits until it listens.
  void Start() {
    const fs::path out = folder_ / ("collector-" + std::to_string(starts_++) + ".out");
    child_ = std::make_unique<Child>(
        std::vector<std::string>{kCollector, "--listen", "127.0.0.1:" + std::to_string(port_),
                                 "--store", "sqlite:" + Store().string()},
        out);
    ASSERT_TRUE(child_->Running());
    const std::regex listening("listening on 127\\.0\\.0\\.1:(\\d+)");
    for (int i = 0; i < 1000; ++i) {
      std::smatch m;
      const std::string text = ReadText(out);
      if (std::regex_search(text, m, listening)) {
        port_ = std::stoi(m[1]);
        return;
      }
      ASSERT_FALSE(child_->WaitFor(0ms)) << "the collector ended: " << text;
      std::this_thread::sleep_for(10ms);
    }
    FAIL() << "the collector did not listen: " << ReadText(out);
  }
  void Kill() {
    if (child_) child_->Kill();
  }
  // TERM: it ends after the requests under way, as an operator stops it.
  void Stop() {
    if (child_ && child_->Running()) {
      EXPECT_EQ(child_->Terminate(), 0);
    }
  }

  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/v1/events"; }
  int port() const { return port_; }
  fs::path Store() const { return folder_ / "events.sqlite"; }

 private:
  fs::path folder_;
  int port_;
  int starts_ = 0;
  std::unique_ptr<Child> child_;
};

// A slow network between the game and the collector: a batch takes `delay` to reach the
// collector and its answer `delay` to come back. Cut() plays the game's end: a batch still on its
// way to the collector then never arrives (its connection is gone), one the collector has stored
// is stored, but its answer reaches nobody.
class SlowRelay {
 public:
  SlowRelay(int collectorPort, std::chrono::milliseconds delay) {
    server_.Post("/v1/events", [=, this](const httplib::Request& req, httplib::Response& res) {
      const int cuts = cuts_;
      ++toCollector_;
      std::this_thread::sleep_for(delay);
      --toCollector_;
      if (cuts != cuts_) {
        res.status = 502;
        return;
      }
      httplib::Client collector("127.0.0.1", collectorPort);
      const auto answer = collector.Post("/v1/events", req.body,
                                         req.get_header_value("Content-Type").c_str());
      ++toGame_;
      std::this_thread::sleep_for(delay);
      --toGame_;
      res.status = answer ? answer->status : 502;
      if (answer) res.set_content(answer->body, "application/json");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(1ms);
  }
  ~SlowRelay() {
    server_.stop();
    thread_.join();
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/v1/events"; }
  // The game is about to go: whatever is on its way is cut off. Whether a batch was on its way
  // to the collector, and whether an answer was on its way back.
  std::pair<bool, bool> Cut() {
    ++cuts_;
    return {ToCollector(), ToGame()};
  }
  bool ToCollector() const { return toCollector_ > 0; }
  bool ToGame() const { return toGame_ > 0; }

 private:
  httplib::Server server_;
  std::atomic<int> cuts_{0}, toCollector_{0}, toGame_{0};
  std::thread thread_;
  int port_ = 0;
};

// What the game's queue file says: its install, the last sequence number it gave and how many
// records still wait.
struct QueueState {
  std::string install;
  std::int64_t lastSeq = 0;
  std::int64_t waiting = -1;
};

QueueState ReadQueue(const fs::path& file) {
  QueueState state;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    ADD_FAILURE() << "no queue file " << file;
    return state;
  }
  auto text = [&](const char* sql) {
    sqlite3_stmt* s = nullptr;
    std::string value;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW && sqlite3_column_text(s, 0))
      value = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
    return value;
  };
  state.install = text("SELECT value FROM meta WHERE key = 'install'");
  const std::string meta = text("SELECT value FROM meta WHERE key = 'lastSeq'");
  const std::string queued = text("SELECT MAX(seq) FROM records");
  state.lastSeq = std::max(meta.empty() ? 0 : std::stoll(meta), queued.empty() ? 0 : std::stoll(queued));
  state.waiting = std::stoll(text("SELECT COUNT(*) FROM records"));
  sqlite3_close(db);
  return state;
}

// The level events the JSON-lines sink saw.
std::size_t SinkLevelEvents(const fs::path& file) {
  std::size_t count = 0;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    count += j.is_object() && j.value("op", "") == "sendEvent" &&
             j.value("name", "").starts_with("level_");
  }
  return count;
}

struct Figures {
  std::int64_t generated = 0;  // sequence numbers the game gave
  std::size_t arrived = 0;     // records in the store
  std::size_t duplicates = 0;  // repeated sequence numbers in the store
};

// The check every test ends with (see the top of the file); `kills` of the game allow as many
// level events in the sink that never reached the queue.
Figures ExpectEveryQueuedRecordArrivedOnce(const fs::path& store, const fs::path& dataDir,
                                           std::size_t kills) {
  Figures figures;
  const QueueState queue = ReadQueue(dataDir / "analytics-queue.sqlite");
  EXPECT_EQ(queue.waiting, 0) << "the queue is delivered";
  auto opened = collection::OpenEventStore("sqlite:" + store.string());
  EXPECT_TRUE(opened) << (opened ? "" : opened.error());
  if (!opened) return figures;
  auto records = opened.value()->ReadAll();
  EXPECT_TRUE(records);
  if (!records) return figures;
  std::map<std::int64_t, int> seqs;
  std::set<std::string> ids;
  std::size_t levelEvents = 0;
  for (const DeliveryRecord& r : records.value()) {
    EXPECT_EQ(r.install, queue.install) << "one install throughout";
    ++seqs[r.seq];
    ids.insert(r.id);
    levelEvents += r.kind == DeliveryKind::Event && r.name.starts_with("level_");
  }
  figures.generated = queue.lastSeq;
  figures.arrived = records.value().size();
  for (const auto& [seq, n] : seqs) figures.duplicates += static_cast<std::size_t>(n - 1);
  EXPECT_EQ(figures.duplicates, 0u);
  EXPECT_EQ(ids.size(), records.value().size());
  EXPECT_GT(queue.lastSeq, 0);
  EXPECT_EQ(static_cast<std::int64_t>(seqs.size()), queue.lastSeq) << "no gap";
  if (!seqs.empty()) {
    EXPECT_EQ(seqs.begin()->first, 1);
    EXPECT_EQ(seqs.rbegin()->first, queue.lastSeq);
  }
  const std::size_t sink = SinkLevelEvents(dataDir / "analytics-events.jsonl");
  EXPECT_GE(sink, levelEvents);
  EXPECT_LE(sink, levelEvents + kills);
  std::printf("records generated %lld, arrived %zu, duplicates %zu (level events %zu, %zu kills)\n",
              static_cast<long long>(figures.generated), figures.arrived, figures.duplicates,
              levelEvents, kills);
  return figures;
}

class DeliveryProcesses : public ::testing::Test {
 protected:
  DeliveryProcesses() {
    seed_ = std::random_device{}();
    random_.seed(seed_);
    fs::create_directories(data_);
    fs::create_directories(collectorFolder_);
    // The shipped content, with batches of 10 sent every second of the game's real time.
    fs::copy(fs::path(VELMORA_SOURCE_DIR) / "content", content_, fs::copy_options::recursive);
    const fs::path platform = content_ / "assets/analytics/http_analytics_platform.json";
    nlohmann::ordered_json asset = nlohmann::ordered_json::parse(ReadText(platform));
    asset["fields"]["batchSize"] = 10;
    asset["fields"]["flushSeconds"] = 1;
    std::ofstream(platform) << asset.dump(2);
  }

  // One run of the game with the bot, delivering to `url`; its output goes to game.out.
  std::unique_ptr<Child> StartGame(const std::string& url, int seed) {
    return std::make_unique<Child>(
        std::vector<std::string>{kGame, "--headless", "--autoplay", "--seed",
                                 std::to_string(seed), "--data-dir", data_.string(), "--content",
                                 content_.string(), "--collector", url},
        folder_.path() / "game.out");
  }
  // A moment within the first `ms` milliseconds.
  std::chrono::milliseconds Moment(int ms) {
    return std::chrono::milliseconds(std::uniform_int_distribution<int>(ms / 10, ms)(random_));
  }

  testing::TempDir folder_{"velmora-delivery-"};
  fs::path data_ = folder_.path() / "data";
  fs::path content_ = folder_.path() / "content";
  fs::path collectorFolder_ = folder_.path() / "collector";
  unsigned seed_ = 0;
  std::mt19937 random_;
};

// How long one whole run of the bot takes here (sanitizer builds are slower): the kills fall
// within it. It delivers nowhere (an install of its own would mix with the test's in the store).
int RunMilliseconds(const fs::path& content, const fs::path& folder) {
  const std::string url = "http://127.0.0.1:" + std::to_string(FreePort()) + "/v1/events";
  const auto start = std::chrono::steady_clock::now();
  Child game({kGame, "--headless", "--autoplay", "--seed", "1", "--data-dir",
              (folder / "timing").string(), "--content", content.string(), "--collector", url},
             folder / "timing.out");
  game.Wait();
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now() - start)
                              .count());
}

TEST_F(DeliveryProcesses, TheGameKilledAtRandomMomentsLosesNoRecordAndSendsNoneTwice) {
  SCOPED_TRACE("random seed " + std::to_string(seed_));
  CollectorProcess collector(collectorFolder_, 0);
  collector.Start();
  const int runMs = RunMilliseconds(content_, folder_.path());
  SlowRelay relay(collector.port(), 20ms);
  // Each kill comes at a random moment of the run, then as soon as a batch is on its way: to the
  // collector for every other kill, back with the collector's answer for the rest. On a loaded
  // machine a kill may miss its batch: kills go on (up to twice as many) until each kind landed
  // twice.
  constexpr std::size_t kKills = 6;
  std::size_t lostOnTheWay = 0, unanswered = 0;
  std::size_t kills = 0;
  for (std::size_t kill = 0;
       kill < kKills || (kill < 2 * kKills && (lostOnTheWay < 2 || unanswered < 2)); ++kill) {
    kills = kill + 1;
    auto game = StartGame(relay.Url(), static_cast<int>(kill + 2));
    std::this_thread::sleep_for(Moment(runMs * 4 / 5));
    const bool towardsCollector = kill % 2 == 0;
    for (int i = 0; i < 2000 && !game->WaitFor(0ms); ++i) {
      if (towardsCollector ? relay.ToCollector() : relay.ToGame()) break;
      std::this_thread::sleep_for(1ms);
    }
    const auto [toCollector, toGame] = relay.Cut();
    game->Kill();
    lostOnTheWay += toCollector;
    unanswered += toGame;
  }
  std::printf("%zu kills: %zu with a batch on its way to the collector, %zu with a stored "
              "batch's answer on its way back\n",
              kills, lostOnTheWay, unanswered);
  EXPECT_GE(lostOnTheWay, 2u);
  EXPECT_GE(unanswered, 2u);
  auto last = StartGame(relay.Url(), 100);
  ASSERT_EQ(last->Wait(), 0) << ReadText(folder_.path() / "game.out");
  collector.Stop();
  const Figures figures = ExpectEveryQueuedRecordArrivedOnce(collector.Store(), data_, kills);
  EXPECT_GT(figures.arrived, 50u) << "the runs queued records";
}

TEST_F(DeliveryProcesses, TheCollectorKilledAndRestartedMidRunLosesNothingAndStoresNothingTwice) {
  SCOPED_TRACE("random seed " + std::to_string(seed_));
  CollectorProcess collector(collectorFolder_, 0);
  collector.Start();
  const int runMs = RunMilliseconds(content_, folder_.path());
  for (int run = 0; run < 3; ++run) {
    auto game = StartGame(collector.Url(), run + 2);
    // Twice a run the collector goes (killed) and comes back on the same port and store file.
    for (int outage = 0; outage < 2 && !game->WaitFor(Moment(runMs / 3)); ++outage) {
      collector.Kill();
      std::this_thread::sleep_for(Moment(runMs / 5));
      collector.Start();
    }
    ASSERT_EQ(game->Wait(), 0) << ReadText(folder_.path() / "game.out");
  }
  // What waited while the collector was away at a quit goes with the next run.
  auto last = StartGame(collector.Url(), 100);
  ASSERT_EQ(last->Wait(), 0) << ReadText(folder_.path() / "game.out");
  collector.Stop();
  const Figures figures = ExpectEveryQueuedRecordArrivedOnce(collector.Store(), data_, 0);
  EXPECT_GT(figures.arrived, 50u);
}

TEST_F(DeliveryProcesses, ARefusedNetworkDelaysDeliveryAndLosesNothing) {
  SCOPED_TRACE("random seed " + std::to_string(seed_));
  const int port = FreePort();
  CollectorProcess collector(collectorFolder_, port);
  // A whole run with nothing listening, then one during which the collector comes.
  auto away = StartGame(collector.Url(), 2);
  ASSERT_EQ(away->Wait(), 0) << ReadText(folder_.path() / "game.out");
  const QueueState piled = ReadQueue(data_ / "analytics-queue.sqlite");
  EXPECT_GT(piled.waiting, 10) << "the records wait in the queue";
  EXPECT_EQ(piled.waiting, piled.lastSeq) << "none was lost";

  auto back = StartGame(collector.Url(), 3);
  std::this_thread::sleep_for(200ms);
  collector.Start();
  ASSERT_EQ(back->Wait(), 0) << ReadText(folder_.path() / "game.out");
  collector.Stop();
  ExpectEveryQueuedRecordArrivedOnce(collector.Store(), data_, 0);
}

TEST_F(DeliveryProcesses, ABadCollectorAddressIsRefusedBeforeTheGameStarts) {
  for (const char* bad : {"ftp://127.0.0.1/v1/events", "127.0.0.1:8090", ""}) {
    SCOPED_TRACE(bad);
    Child game({kGame, "--headless", "--frames", "10", "--data-dir", data_.string(),
                "--collector", bad},
               folder_.path() / "bad.out");
    EXPECT_EQ(game.Wait(), 2);
    EXPECT_NE(ReadText(folder_.path() / "bad.out").find("--collector"), std::string::npos);
    EXPECT_FALSE(fs::exists(data_ / "analytics-queue.sqlite"));
  }
}

}  // namespace
}  // namespace velmora
