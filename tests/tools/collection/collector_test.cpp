// The collector end to end: its stores (SQLite, and a real ClickHouse server when the Debian
// package is installed), its HTTP front over loopback, and the velmora-collector program under a
// stop and a restart.

#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>

#include "analytics/delivery_record.h"
#include "persistence/zip_utility.h"
#include "tests/tools/support/clickhouse_instance.h"
#include "tools/collection/collector_server.h"
#include "tools/collection/event_store.h"

// Builds delivery records, packs them as gzipped JSON lines and checks at three levels that a
// record is kept once, told apart by its id. The store tests call Store and ReadAll directly, the
// server tests post batches to a CollectorServer running on a thread of the test process, and the
// program tests spawn the binary and talk to it over HTTP. Record makes a new id on each call, so
// a resend is played by sending the same objects again, not by building them again. SQLite files
// go into a new temporary directory per TempFile call, so these tests share no stored data.
extern char** environ;

namespace velmora::collection {
namespace {

const std::string kInstall(32, 'a');
const std::string kSession(32, 'b');

// Two calls with the same seq give records that differ in their id alone, which a store must count
// as two. The fields vary with seq so that a mixed-up read-back shows: Record(7) carries "level_7"
// and an untrusted clock, Record(8) "level_8" and a trusted one. 12.5 is exact in binary, so
// comparing with == holds after a trip through text.
DeliveryRecord Record(std::int64_t seq) {
  DeliveryRecord r;
  r.id = NewRecordId();
  r.install = kInstall;
  r.session = kSession;
  r.seq = seq;
  r.app = "1.0.0";
  r.platform = "Linux";
  r.kind = DeliveryKind::Event;
  r.name = "level_won";
  r.data = {{"level", "level_" + std::to_string(seq)}, {"seconds", 12.5}};
  r.deviceMs = 1799996400000 + seq;
  r.clockMs = 1799996400000 + seq;
  r.clockTrusted = seq % 2 == 0;
  return r;
}

std::vector<DeliveryRecord> Records(std::int64_t first, std::int64_t count) {
  std::vector<DeliveryRecord> out;
  for (std::int64_t i = 0; i < count; ++i) out.push_back(Record(first + i));
  return out;
}

// ZipStream replaces the contents of the vector in place, so the text is copied into bytes first
// and the packed bytes are copied out as the request body.
std::string Gzip(const std::string& text) {
  std::vector<std::uint8_t> bytes(text.begin(), text.end());
  ZipUtility::ZipStream(bytes, 4096);
  return std::string(bytes.begin(), bytes.end());
}

std::string Batch(const std::vector<DeliveryRecord>& records) {
  std::string text;
  for (const DeliveryRecord& r : records) text += ToJsonLine(r) + "\n";
  return Gzip(text);
}

// The directory name joins the process id and a steady clock reading, so asking twice for the same
// file name gives two paths. A test that reopens a store must therefore keep the first path
// instead of calling this again.
std::filesystem::path TempFile(const char* name) {
  auto dir = std::filesystem::temp_directory_path() /
             ("velmora-collector-" + std::to_string(::getpid()) + "-" +
              std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  std::filesystem::create_directories(dir);
  return dir / name;
}

// --- the stores ---------------------------------------------------------------------------------

struct StoreCase {
  const char* name;
  // GoogleTest finds this overload by argument lookup and prints the case's name in place of the
  // raw bytes of the struct.
  friend void PrintTo(const StoreCase& c, std::ostream* os) { *os << c.name; }
};

class EventStoreTest : public ::testing::TestWithParam<StoreCase> {
 protected:
  // A case name other than "clickhouse" gets SQLite. Skipping here also skips the test body, so a
  // machine without ClickHouse still runs the SQLite half.
  void SetUp() override {
    if (std::string(GetParam().name) == "clickhouse") {
      auto server = testing::ClickHouseInstance::Start();
      if (!server) GTEST_SKIP() << "ClickHouse cannot run here: " << server.error();
      clickhouse_ = std::move(server).value();
      spec_ = clickhouse_->StoreSpec("velmora_test");
    } else {
      spec_ = "sqlite:" + TempFile("events.sqlite").string();
    }
    auto store = OpenEventStore(spec_);
    ASSERT_TRUE(store) << store.error();
    store_ = std::move(store).value();
  }

  // Members are destroyed in reverse order, so the store goes before the server instance it talks
  // to. The spec is kept for tests that open the same store again.
  std::unique_ptr<testing::ClickHouseInstance> clickhouse_;
  std::string spec_;
  std::unique_ptr<EventStore> store_;
};

TEST_P(EventStoreTest, StoresEachRecordOnceAndReadsItBackAsSent) {
  const auto first = Records(1, 50);
  auto stored = store_->Store(first);
  ASSERT_TRUE(stored) << stored.error();
  EXPECT_EQ(stored.value().stored, 50u);
  EXPECT_EQ(stored.value().duplicates, 0u);

  // A resend after a lost acknowledgement, overlapping with new records, and an id twice in one
  // batch.
  auto again = Records(51, 10);
  // The batch now holds 10 new records, 20 already stored and, after the next line, a second copy
  // of its own first record: 31 in all, of which 10 are stored and 21 (20 + 1) count as
  // duplicates.
  again.insert(again.end(), first.begin(), first.begin() + 20);
  again.push_back(again.front());
  stored = store_->Store(again);
  ASSERT_TRUE(stored) << stored.error();
  EXPECT_EQ(stored.value().stored, 10u);
  EXPECT_EQ(stored.value().duplicates, 21u);

  auto all = store_->ReadAll();
  ASSERT_TRUE(all) << all.error();
  ASSERT_EQ(all.value().size(), 60u);
  // Compares by position, so ReadAll must give records in the order they were first stored, which
  // here is also seq order. Indexes 50 to 59 map to again[0] to again[9], the new records at its
  // front.
  for (std::size_t i = 0; i < all.value().size(); ++i) {
    const DeliveryRecord expected = i < 50 ? first[i] : again[i - 50];
    EXPECT_EQ(all.value()[i], expected) << "record " << i;
  }
}

TEST_P(EventStoreTest, ASecondOpeningSeesWhatTheFirstStored) {
  ASSERT_TRUE(store_->Store(Records(1, 5)));
  // Closes the first store before the second opening, so what is read later has to come from the
  // store's saved data and not from the first object.
  store_.reset();
  auto reopened = OpenEventStore(spec_);
  ASSERT_TRUE(reopened) << reopened.error();
  auto stored = reopened.value()->Store(Records(1, 5));  // new ids: all stored
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored.value().stored, 5u);
  auto all = reopened.value()->ReadAll();
  ASSERT_TRUE(all);
  EXPECT_EQ(all.value().size(), 10u);
}

INSTANTIATE_TEST_SUITE_P(Stores, EventStoreTest,
                         ::testing::Values(StoreCase{"sqlite"}, StoreCase{"clickhouse"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A bad spec must come back as an error value that names the problem. The last case is well formed
// and fails only on opening, because the folder does not exist, and it is reported the same way.
TEST(EventStoreSpec, BadTextsSayWhatIsWrong) {
  struct Case {
    const char* spec;
    const char* says;
  } cases[] = {
      {"postgres://x", "unknown store"},
      {"sqlite:", "needs a file"},
      {"clickhouse://host/db", "HOST:PORT/DB"},
      {"clickhouse://host:99999/db", "not a port"},
      {"clickhouse://host:8123/db;DROP", "not a ClickHouse database name"},
      {"sqlite:/no/such/folder/events.sqlite", "cannot open"},
  };
  for (const Case& c : cases) {
    auto store = OpenEventStore(c.spec);
    ASSERT_FALSE(store) << c.spec;
    EXPECT_NE(store.error().find(c.says), std::string::npos) << c.spec << ": " << store.error();
  }
}

// --- the HTTP front ----------------------------------------------------------------------------

class CollectorServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto store = OpenEventStore("sqlite:" + TempFile("events.sqlite").string());
    ASSERT_TRUE(store) << store.error();
    store_ = std::move(store).value();
    server_ = std::make_unique<CollectorServer>(*store_);
    // Port 0 lets the system pick a free port, and Bind returns the one it got. Run then occupies
    // its own thread, and the wait below keeps a test from posting before the server is up.
    auto port = server_->Bind("127.0.0.1", 0);
    ASSERT_TRUE(port) << port.error();
    port_ = port.value();
    thread_ = std::thread([this] { server_->Run(); });
    while (!server_->Running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Runs even when an assertion in SetUp failed, hence the checks for a missing server or thread.
  // Stop has to come before join, which waits for Run to return, and destroying a thread that is
  // still joinable would end the whole test program.
  void TearDown() override {
    if (server_) server_->Stop();
    if (thread_.joinable()) thread_.join();
  }

  httplib::Result Post(const std::string& body, httplib::Headers headers = {}) {
    httplib::Client client("127.0.0.1", port_);
    return client.Post("/v1/events", headers, body, "application/gzip");
  }

  // The server is built on *store_, so the store is declared first and destroyed last.
  std::unique_ptr<EventStore> store_;
  std::unique_ptr<CollectorServer> server_;
  std::thread thread_;
  int port_ = 0;
};

TEST_F(CollectorServerTest, AcknowledgesStoredAndDuplicateRecords) {
  const auto records = Records(1, 100);
  auto answer = Post(Batch(records));
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200) << answer->body;
  EXPECT_EQ(nlohmann::json::parse(answer->body),
            nlohmann::json({{"stored", 100}, {"duplicates", 0}}));
  answer = Post(Batch(records));
  ASSERT_TRUE(answer);
  EXPECT_EQ(nlohmann::json::parse(answer->body),
            nlohmann::json({{"stored", 0}, {"duplicates", 100}}));
  EXPECT_EQ(store_->ReadAll().value().size(), 100u);
}

TEST_F(CollectorServerTest, RefusesABadBatchWholeAndStoresNothingOfIt) {
  auto records = Records(1, 3);
  std::string text = ToJsonLine(records[0]) + "\n" + ToJsonLine(records[1]) + "\n";
  nlohmann::json bad = nlohmann::json::parse(ToJsonLine(records[2]));
  // Turns the number into a string, which makes the third line valid JSON with a wrong field type.
  // The two good lines before it must not be stored either, as the empty store at the end of the
  // test shows.
  bad["seq"] = "three";
  text += bad.dump() + "\n";
  struct Case {
    const char* name;
    std::string body;
    httplib::Headers headers;
    int status;
    const char* says;
  } cases[] = {
      {"a bad third line", Gzip(text), {}, 400, "line 3: 'seq'"},
      {"plain text, not gzip", text, {}, 400, "not a gzip batch"},
      {"an empty batch", Gzip("\n\n"), {}, 400, "no record"},
      {"a content encoding", Gzip(text), {{"Content-Encoding", "gzip"}}, 415, "Content-Encoding"},
      {"a body over the limit", std::string(CollectorServer::kMaxBatchBytes + 1, 'x'), {}, 413, ""},
  };
  // An empty `says` is found in any text, so the 413 case checks the status alone. The content
  // encoding case sends the same body as the first one, yet must get 415: the header is judged
  // ahead of the records.
  for (const Case& c : cases) {
    auto answer = Post(c.body, c.headers);
    ASSERT_TRUE(answer) << c.name;
    EXPECT_EQ(answer->status, c.status) << c.name << ": " << answer->body;
    EXPECT_NE(answer->body.find(c.says), std::string::npos) << c.name << ": " << answer->body;
  }
  EXPECT_TRUE(store_->ReadAll().value().empty());
}

TEST_F(CollectorServerTest, AGzipBombIsRefusedWithoutInflatingIt) {
  // 64 MiB of zeros packs into about 64 KiB: past the inflation the ratio allows for its size.
  auto answer = Post(Gzip(std::string(std::size_t{64} << 20, '0')));
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 400) << answer->body;
}

TEST_F(CollectorServerTest, AnswersHealthAndTheBrowsersPreflight) {
  httplib::Client client("127.0.0.1", port_);
  auto health = client.Get("/health");
  ASSERT_TRUE(health);
  EXPECT_EQ(health->status, 200);
  EXPECT_EQ(health->get_header_value("Access-Control-Allow-Origin"), "*");
  auto preflight = client.Options("/v1/events");
  ASSERT_TRUE(preflight);
  // A missing header reads as an empty string, so the search below fails in that case too.
  EXPECT_EQ(preflight->status, 204);
  EXPECT_NE(preflight->get_header_value("Access-Control-Allow-Headers").find("Content-Type"),
            std::string::npos);
}

// --- the program -------------------------------------------------------------------------------

struct Program {
  pid_t pid = -1;
  int port = 0;
  FILE* out = nullptr;
};

// Starts the binary with its standard output on a pipe and blocks until it prints its first line,
// which serves as the ready signal and carries the port. The port stays 0 when no line comes, so
// callers assert that it is above 0 before connecting.
Program StartCollector(const std::string& store) {
  int pipeFds[2];
  EXPECT_EQ(::pipe(pipeFds), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  const std::string binary = std::string(VELMORA_BINARY_DIR) + "/tools/collector/velmora-collector";
  std::vector<std::string> args = {binary, "--listen", "127.0.0.1:0", "--store", store};
  std::vector<char*> argv;
  // These pointers lead into the strings of args, so args must not change or go away before
  // posix_spawn returns. The list ends with a null pointer, as exec requires.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  Program p;
  EXPECT_EQ(::posix_spawn(&p.pid, binary.c_str(), &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  // The parent's copy of the write end is closed by now, so if the program dies without printing,
  // fgets sees the end of the pipe instead of waiting forever.
  p.out = ::fdopen(pipeFds[0], "r");
  char line[512] = {};
  if (std::fgets(line, sizeof line, p.out)) {
    const std::string text = line;
    const auto colon = text.rfind(':', text.find(", store"));
    p.port = std::atoi(text.c_str() + colon + 1);
  }
  return p;
}

int Stop(Program& p) {
  ::kill(p.pid, SIGTERM);
  int status = 0;
  ::waitpid(p.pid, &status, 0);
  // Closed only after the program has ended, so anything it prints while stopping still has a
  // reader.
  std::fclose(p.out);
  // Death by signal maps to 128 plus its number, as in a shell: a program that did not handle
  // SIGTERM (15) would give 143, so the tests' expected 0 means it exited by itself.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(CollectorProgram, StopsOnTermAndKeepsWhatItAcknowledgedAcrossARestart) {
  const std::string store = "sqlite:" + TempFile("events.sqlite").string();
  // The same records go to both runs. The second run can only report 20 duplicates if the ids
  // acknowledged by the first were saved in the file.
  const auto records = Records(1, 20);
  Program first = StartCollector(store);
  ASSERT_GT(first.port, 0);
  {
    httplib::Client client("127.0.0.1", first.port);
    auto answer = client.Post("/v1/events", Batch(records), "application/gzip");
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->status, 200) << answer->body;
  }
  EXPECT_EQ(Stop(first), 0);

  Program second = StartCollector(store);
  ASSERT_GT(second.port, 0);
  httplib::Client client("127.0.0.1", second.port);
  auto answer = client.Post("/v1/events", Batch(records), "application/gzip");
  ASSERT_TRUE(answer);
  EXPECT_EQ(nlohmann::json::parse(answer->body), nlohmann::json({{"stored", 0}, {"duplicates", 20}}));
  EXPECT_EQ(Stop(second), 0);
}

TEST(CollectorProgram, BadUseExitsTwoAndAStoreThatWillNotOpenExitsOne) {
  const std::string binary = std::string(VELMORA_BINARY_DIR) + "/tools/collector/velmora-collector";
  struct Case {
    std::string args;
    int status;
  } cases[] = {
      {"", 2},
      {"--listen 127.0.0.1 --store sqlite:/tmp/x", 2},
      {"--listen 127.0.0.1:70000 --store sqlite:/tmp/x", 2},
      {"--listen 127.0.0.1:0 --store nowhere", 1},
  };
  for (const Case& c : cases) {
    // The call waits for the program to exit, so a case with valid arguments, which would start
    // serving, would hang the test here. The shell passes the program's exit status on as its own.
    const int status = std::system((binary + " " + c.args + " >/dev/null 2>&1").c_str());
    EXPECT_EQ(WEXITSTATUS(status), c.status) << c.args;
  }
}

}  // namespace
}  // namespace velmora::collection
