// The delivering platform through a running Core, against a real collector on loopback: what
// arrives, exactly once, with and without consent, through an outage, a 503 and a refusal.

#include "analytics/http_analytics_platform.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "persistence/zip_utility.h"
#include "tests/analytics/analytics_test_support.h"
#include "tools/collection/collector_server.h"
#include "tools/collection/event_store.h"
#include "time/unbiased_time.h"

namespace velmora {
namespace {

using collection::CollectorServer;
using collection::EventStore;

// A collector (SQLite store) serving on its own thread; stopped and started again on the same
// port to play an outage.
class LoopbackCollector {
 public:
  // The store is opened once here and kept across Stop and Start, so records taken in before an
  // outage can still be read during and after it.
  explicit LoopbackCollector(const std::filesystem::path& file) {
    auto store = collection::OpenEventStore("sqlite:" + file.string());
    EXPECT_TRUE(store) << (store ? "" : store.error());
    store_ = std::move(store).value();
  }
  // A std::thread that is still joinable when destroyed ends the program, so the server is stopped
  // and its thread joined before the members go.
  ~LoopbackCollector() { Stop(); }

  // Port 0 lets the system choose a free port, and Bind hands back the number it got. A test that
  // plays an outage passes that number in again, because the platform's address was fixed before
  // the collector came back.
  void Start(int port = 0) {
    // A fresh server is made for each start, over the store that stays.
    server_ = std::make_unique<CollectorServer>(*store_);
    auto bound = server_->Bind("127.0.0.1", port);
    ASSERT_TRUE(bound) << bound.error();
    port_ = bound.value();
    // Run blocks until the server is stopped, hence the thread. The loop below holds the caller
    // back until the server reports that it runs, so a request or a Stop that follows does not
    // race with the start.
    thread_ = std::thread([this] { server_->Run(); });
    while (!server_->Running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The order matters: stopping makes Run return, the join waits for that, and the server is
  // destroyed when no thread uses it. A second call does nothing, since the pointer is then null
  // and the thread no longer joinable; the destructor relies on this after a test has stopped the
  // collector itself.
  void Stop() {
    if (server_) server_->Stop();
    if (thread_.joinable()) thread_.join();
    server_.reset();
  }
  // The port number is kept after Stop, so the address can be handed to a platform while nothing
  // listens there.
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/v1/events"; }
  int port() const { return port_; }
  // This reads the store and not the server, so it works while the collector is stopped as well.
  std::vector<DeliveryRecord> Stored() { return store_->ReadAll().value(); }

 private:
  std::unique_ptr<EventStore> store_;
  std::unique_ptr<CollectorServer> server_;
  std::thread thread_;
  int port_ = 0;
};

// A server of the test's own that answers from a script of statuses and keeps every body.
class ScriptedServer {
 public:
  // The statuses are answered in order, one per request, and must not be empty: the index below is
  // cut off at the last of them.
  explicit ScriptedServer(std::vector<int> statuses) : statuses_(std::move(statuses)) {
    server_.Post("/v1/events", [this](const httplib::Request& req, httplib::Response& res) {
      // The handler runs on a thread of the server while the test reads through Bodies, so both
      // take the lock.
      std::lock_guard lock(mutex_);
      bodies_.push_back(req.body);
      // The body was added just before, so size() - 1 is the number of this request counted from
      // 0. With {503, 503, 200} the third request gets index 2, and a fourth gets min(3, 2) = 2
      // and so 200 again: the last status repeats.
      const std::size_t i = std::min(bodies_.size() - 1, statuses_.size() - 1);
      res.status = statuses_[i];
      res.set_content(res.status == 200 ? "{\"stored\":1,\"duplicates\":0}" : "{\"error\":\"no\"}",
                      "application/json");
    });
    // Binding comes before the thread starts, so the port is known and Url is right once the
    // constructor returns.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Stopping makes listen_after_bind return, and the join ends the thread before the bodies and
  // the mutex that the handler uses are destroyed.
  ~ScriptedServer() {
    server_.stop();
    thread_.join();
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/v1/events"; }
  // The caller gets a copy made under the lock, which later requests cannot change while it is
  // being looked at.
  std::vector<std::string> Bodies() {
    std::lock_guard lock(mutex_);
    return bodies_;
  }

 private:
  httplib::Server server_;
  std::vector<int> statuses_;
  std::vector<std::string> bodies_;
  std::mutex mutex_;
  std::thread thread_;
  int port_ = 0;
};

class HttpPlatformTest : public testing::AnalyticsCoreTest {
 protected:
  // The one-second flush keeps the real waiting short, and the batch size of 50 fixes the batch
  // counts the tests rely on: 120 events need three batches, while six records fit into one.
  std::shared_ptr<HttpAnalyticsPlatform> MakePlatform(const std::string& url) {
    auto platform = std::make_shared<HttpAnalyticsPlatform>();
    platform->collectorUrl = url;
    platform->batchSize = 50;
    platform->flushSeconds = 1;
    return platform;
  }

  // Consent is given before tracking starts, so the tracking record is queued too; the tests count
  // on it. Without consentGiven the status is left as it is, which is not the same as a refusal.
  void StartWith(const std::shared_ptr<HttpAnalyticsPlatform>& platform, bool consentGiven) {
    StartCore({platform});
    if (consentGiven) consent->SetConsentStatus(ConsentTypes::GDPR, true);
    analytics->StartTracking();
  }

  // Frames until `done` holds (the delivery runs on real sockets), for at most `seconds` of wall
  // time; false when it never did.
  bool StepUntil(const std::function<bool()>& done, double seconds = 20) {
    // The limit is real time and not the world's frame time, because the sockets answer in real
    // time however fast the frames go by.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      world.Step();
      // The pause leaves the delivery and the server time to work between frames; without it the
      // world's clock would run far ahead of the answers.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  // The level names carry the running number, so SendEvents(10) sends level_0 to level_9 and a
  // test can tell which event came first.
  void SendEvents(int count, int from = 0) {
    for (int i = from; i < from + count; ++i)
      analytics->SendCustomEvent("level_start", {{"level", AnalyticsValue("level_" + std::to_string(i))}});
  }

  testing::TempDataDirectory dataDirectory;
  testing::TempDataDirectory collectorDirectory;
};

// The set swallows repeated ids, so a set as large as the list of records proves that no record
// was stored twice.
std::set<std::string> Ids(const std::vector<DeliveryRecord>& records) {
  std::set<std::string> ids;
  for (const DeliveryRecord& r : records) ids.insert(r.id);
  return ids;
}

TEST_F(HttpPlatformTest, EveryCallArrivesOnceInOrderWithItsStamps) {
  LoopbackCollector collector(collectorDirectory.path() / "events.sqlite");
  collector.Start();
  auto platform = MakePlatform(collector.Url());
  StartWith(platform, true);
  SendEvents(120);
  // Changing a standard property is what should give the Property record expected below.
  analytics->standardProperties().SetRVCount(4);
  const std::string receipt =
      R"({"Store":"GooglePlay","TransactionID":"T1","Payload":"{\"json\":\"{}\",\"signature\":\"s\"}"})";
  analytics->SendPurchaseEvent(PurchaseEventData(0.99, "gems", 1, "iap", "EUR", receipt, {}));
  // Records leave the queue when the collector has answered for them, so an empty queue means the
  // store can now be read in full.
  ASSERT_TRUE(StepUntil([&] { return platform->queue()->Count() == 0; }));

  const auto stored = collector.Stored();
  ASSERT_EQ(Ids(stored).size(), stored.size());
  std::size_t events = 0, properties = 0, purchases = 0, tracking = 0;
  for (std::size_t i = 0; i < stored.size(); ++i) {
    const DeliveryRecord& r = stored[i];
    // Sequence numbers start at 1 while the index starts at 0. Comparing them place by place
    // checks the order, the gaps and the repeats in one go.
    EXPECT_EQ(r.seq, static_cast<std::int64_t>(i + 1)) << "no gap, no repeat";
    EXPECT_EQ(r.install, platform->queue()->Install());
    EXPECT_EQ(r.session, stored[0].session);
    EXPECT_TRUE(r.clockTrusted) << "the clock had its network time";
    // Each comparison adds 0 or 1, so the four sums count the records by kind.
    events += r.kind == DeliveryKind::Event;
    properties += r.kind == DeliveryKind::Property;
    purchases += r.kind == DeliveryKind::Purchase;
    tracking += r.kind == DeliveryKind::Tracking;
  }
  EXPECT_EQ(tracking, 1u);
  EXPECT_EQ(purchases, 1u);
  // These two are lower bounds, so further events and properties beside the ones sent here do not
  // break the test.
  EXPECT_GE(properties, 1u);
  EXPECT_GE(events, 120u);
  // The search goes by name as well as kind, because an event of another name may stand before the
  // first level_start.
  auto first = std::find_if(stored.begin(), stored.end(), [](const DeliveryRecord& r) {
    return r.kind == DeliveryKind::Event && r.name == "level_start";
  });
  ASSERT_NE(first, stored.end());
  EXPECT_EQ(first->data["level"], "level_0");
  // The count is of batches and not of records: 50 + 50 + 20 events take at least three.
  EXPECT_GE(platform->counts().delivered, 3u) << "120 events in batches of 50";
}

TEST_F(HttpPlatformTest, NothingIsQueuedOrSentWithoutConsentOrWithoutAnAddress) {
  LoopbackCollector collector(collectorDirectory.path() / "events.sqlite");
  collector.Start();
  auto platform = MakePlatform(collector.Url());
  StartWith(platform, false);
  SendEvents(10);
  // At 60 frames a second these are two seconds, longer than the one-second flush, so a platform
  // that wrongly had something to send would have tried by now.
  world.Step(120);
  EXPECT_FALSE(platform->HasConsent());
  // With an address the queue exists even without consent; it just has to stay empty. The second
  // half expects no queue whatever.
  EXPECT_EQ(platform->queue()->Count(), 0u);
  EXPECT_TRUE(collector.Stored().empty());

  // Now the other condition fails alone: consent is given but the address is empty, and HasConsent
  // has to be false for that reason.
  auto silent = MakePlatform("");
  Restart({silent});
  consent->SetConsentStatus(ConsentTypes::GDPR, true);
  analytics->StartTracking();
  SendEvents(10);
  EXPECT_FALSE(silent->HasConsent());
  EXPECT_EQ(silent->queue(), nullptr) << "no queue file at all without a collector address";
}

TEST_F(HttpPlatformTest, WithdrawingConsentEmptiesTheQueueFileAndStopsDelivery) {
  LoopbackCollector collector(collectorDirectory.path() / "events.sqlite");
  collector.Start();
  // The port is noted while the collector listens, so that it can come back at the same address
  // further down.
  const int port = collector.port();
  collector.Stop();  // records pile up while the collector is away
  auto platform = MakePlatform(collector.Url());
  StartWith(platform, true);
  SendEvents(30);
  world.Step(30);
  // Something has to be queued before the withdrawal, or the empty queue afterwards would prove
  // nothing.
  ASSERT_GT(platform->queue()->Count(), 0u);
  const std::string installBefore = platform->queue()->Install();

  // No frame is stepped between this call and the checks below, so the queue has to be emptied and
  // the install id replaced within the call itself.
  consent->SetConsentStatus(ConsentTypes::GDPR, false);
  EXPECT_EQ(platform->queue()->Count(), 0u);
  EXPECT_NE(platform->queue()->Install(), installBefore) << "a new install id after withdrawal";
  // The file itself holds no record any more (not only the queue's count).
  sqlite3* db = nullptr;
  // The file is read over a connection of the test's own, so the answer does not depend on what
  // the queue object believes about itself.
  ASSERT_EQ(sqlite3_open(platform->queue()->File().c_str(), &db), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM records", -1, &s, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(s, 0), 0);
  // The statement has to be finalized first, because sqlite3_close refuses to close a connection
  // that still has one open.
  sqlite3_finalize(s);
  sqlite3_close(db);

  collector.Start(port);
  SendEvents(10);
  // Five seconds of frames give a one-second flush several chances to send something it must not.
  world.Step(300);
  EXPECT_TRUE(collector.Stored().empty()) << "nothing arrives after consent was withdrawn";
}

// Every byte of the queue file and its write-ahead log, as text.
std::string FileBytes(const std::filesystem::path& queue) {
  std::string all;
  // The empty suffix stands for the database file itself. A companion file that does not exist
  // gives a stream that cannot be read and adds nothing.
  for (const std::string suffix : {"", "-wal", "-journal"}) {
    std::ifstream in(queue.string() + suffix, std::ios::binary);
    all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return all;
}

// The rows of each table of the queue file.
std::map<std::string, int> TableRows(const std::filesystem::path& queue) {
  std::map<std::string, int> rows;
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(queue.c_str(), &db), SQLITE_OK);
  for (const char* table : {"records", "rejected", "meta"}) {
    sqlite3_stmt* s = nullptr;
    // SQL takes bound parameters for values but not for table names, so the name is joined into
    // the text; the names come from the fixed list above.
    const std::string sql = std::string("SELECT COUNT(*) FROM ") + table;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr), SQLITE_OK);
    // A table that cannot be counted gets no entry, and rows.at() in the test then throws instead
    // of reading a silent 0.
    if (sqlite3_step(s) == SQLITE_ROW) rows[table] = sqlite3_column_int(s, 0);
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return rows;
}

// This is the withdrawal with an empty queue: there is no record left to delete, yet the install
// id still has to change, because the collector holds records under the old one.
TEST_F(HttpPlatformTest, WithdrawingConsentAfterEverythingArrivedStillForgetsTheInstall) {
  LoopbackCollector collector(collectorDirectory.path() / "events.sqlite");
  collector.Start();
  auto platform = MakePlatform(collector.Url());
  StartWith(platform, true);
  SendEvents(20);
  ASSERT_TRUE(StepUntil([&] { return platform->queue()->Count() == 0; }));
  const std::string installBefore = platform->queue()->Install();
  const std::size_t arrived = collector.Stored().size();

  consent->SetConsentStatus(ConsentTypes::GDPR, false);
  SendEvents(5);
  world.Step(120);
  EXPECT_EQ(collector.Stored().size(), arrived) << "nothing more arrives";
  EXPECT_NE(platform->queue()->Install(), installBefore)
      << "the records that arrived must not be linked to what this device sends later";
  const std::map<std::string, int> rows = TableRows(platform->queue()->File());
  EXPECT_EQ(rows.at("records"), 0);
  EXPECT_EQ(rows.at("rejected"), 0);
  EXPECT_EQ(rows.at("meta"), 1) << "the new install id alone";
  // Row counts alone would not show this, since SQLite can leave deleted content in the bytes of
  // its pages and in its log. Hence the search through the raw files.
  EXPECT_EQ(FileBytes(platform->queue()->File()).find(installBefore), std::string::npos)
      << "the old install id is gone from the file's pages too";

  // Consent given again: a new install whose numbers start again at 1.
  consent->SetConsentStatus(ConsentTypes::GDPR, true);
  SendEvents(3);
  ASSERT_TRUE(StepUntil([&] { return platform->queue()->Count() == 0; }));
  std::vector<std::int64_t> seqs;
  // The collector still holds the records of the first install, so the numbers are picked by the
  // new id.
  for (const DeliveryRecord& r : collector.Stored())
    if (r.install == platform->queue()->Install()) seqs.push_back(r.seq);
  std::sort(seqs.begin(), seqs.end());
  // One tracking record and three events give 1 to 4. The five events sent without consent have
  // used up no number of the new install.
  EXPECT_EQ(seqs, (std::vector<std::int64_t>{1, 2, 3, 4})) << "its tracking record and 3 events";
}

TEST_F(HttpPlatformTest, RecordsMadeBeforeTheClockHasATimeCarryTheDeviceTimeUntrusted) {
  // The clock's first network request never answers: it has no time at all yet.
  std::vector<std::shared_ptr<std::promise<std::optional<std::int64_t>>>> pending;
  // The state is reset first, so that the clock starts afresh with the settings given below and
  // has no time left over from an earlier use.
  UnbiasedTime::ResetProgramStateForTests();
  UnbiasedTimeSettings waiting;
  waiting.requestNetworkTime = [&](std::optional<std::string>, std::uint16_t, float) {
    // The promise has to stay alive in the list: destroying it would make its future ready with an
    // error, and the clock would then have an answer.
    pending.push_back(std::make_shared<std::promise<std::optional<std::int64_t>>>());
    return pending.back()->get_future();
  };
  UnbiasedTime::SetDefaultSettings(std::move(waiting));
  auto platform = MakePlatform("http://127.0.0.1:9/v1/events");  // nothing listens: kept queued
  StartWith(platform, true);
  // This checks the setting of the test: a clock without a time reads earlier than 1970, so a
  // record stamped from it would be decades off.
  ASSERT_LT(UnbiasedTime::Instance().UtcNow().Ticks(), platform::DateTime::UnixEpochTicks);
  SendEvents(2);
  const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
  // Peek needs a record to report drops with. Nothing was dropped here, so it must not show up
  // among the three records counted below.
  DeliveryRecord dropped;
  auto batch = platform->queue()->Peek(10, dropped, now);
  ASSERT_TRUE(batch);
  auto records = ParseDeliveryBatch(batch.value().lines);
  ASSERT_TRUE(records) << records.error();
  ASSERT_EQ(records.value().size(), 3u);
  for (const DeliveryRecord& r : records.value()) {
    EXPECT_FALSE(r.clockTrusted);
    // The records were made shortly before the time was read, so a minute (60 000 ms) of
    // difference is ample room.
    EXPECT_NEAR(static_cast<double>(r.clockMs), static_cast<double>(now), 60'000)
        << "the device's time, not the earliest time a record may carry";
  }
  // The request function above refers to the local list of promises, so the clock has to let go of
  // it before this test returns.
  UnbiasedTime::ResetProgramStateForTests();
  UnbiasedTime::SetDefaultSettings({});
}

TEST_F(HttpPlatformTest, AnOutageDelaysDeliveryAndLosesNothing) {
  LoopbackCollector collector(collectorDirectory.path() / "events.sqlite");
  collector.Start();
  const int port = collector.port();
  collector.Stop();
  auto platform = MakePlatform(collector.Url());
  StartWith(platform, true);
  SendEvents(80);
  // Waiting for two failed attempts makes sure that the outage was really met, and more than once,
  // before the collector returns.
  ASSERT_TRUE(StepUntil([&] { return platform->counts().failed >= 2; }));
  collector.Start(port);
  ASSERT_TRUE(StepUntil([&] { return platform->queue()->Count() == 0; }, 30));
  const auto stored = collector.Stored();
  // Batches that failed are sent again, so this is where a record stored twice would show.
  EXPECT_EQ(Ids(stored).size(), stored.size());
  EXPECT_GE(stored.size(), 81u);  // the events and the tracking record
}

TEST_F(HttpPlatformTest, A503IsSentAgainAndA400IsSetAsideForGood) {
  {
    // Two failures and then a success: the five events and the tracking record fit into one batch,
    // so three requests must do.
    ScriptedServer server({503, 503, 200});
    auto platform = MakePlatform(server.Url());
    StartWith(platform, true);
    SendEvents(5);
    ASSERT_TRUE(StepUntil([&] { return platform->queue()->Count() == 0; }, 30));
    const auto bodies = server.Bodies();
    ASSERT_EQ(bodies.size(), 3u);
    EXPECT_EQ(bodies[0], bodies[2]) << "the same batch, sent again";
    // Both counts are of attempts with a whole batch: two answers of 503 and one of 200.
    EXPECT_EQ(platform->counts().failed, 2u);
    EXPECT_EQ(platform->counts().delivered, 1u);
  }
  ScriptedServer refusing({400});
  auto platform = MakePlatform(refusing.Url());
  Restart({platform});
  consent->SetConsentStatus(ConsentTypes::GDPR, true);
  analytics->StartTracking();
  SendEvents(5);
  // Refusals are counted per batch, so 1 stands for the one request that carried the records.
  ASSERT_TRUE(StepUntil([&] { return platform->counts().refused == 1; }));
  world.Step(600);  // ten seconds of frames: nothing is sent again
  EXPECT_EQ(refusing.Bodies().size(), 1u);
  // The refused batch leaves the queue and moves to the rejected records, so it does not block
  // what comes later. At least the five events have to be found there.
  EXPECT_EQ(platform->queue()->Count(), 0u);
  EXPECT_GE(platform->queue()->RejectedCount(), 5u);
  // What was sent is a gzip file of JSON lines the collector's own reader takes.
  std::vector<std::uint8_t> text;
  // Bodies returns a temporary list, so the text is copied out before a span is made over its
  // bytes.
  const std::string body = refusing.Bodies()[0];
  ASSERT_TRUE(ZipUtility::UnzipBytes(
      text, std::span(reinterpret_cast<const std::uint8_t*>(body.data()), body.size())));
  EXPECT_TRUE(ParseDeliveryBatch(std::string_view(reinterpret_cast<const char*>(text.data()),
                                                  text.size())));
}

TEST(EventQueueBounds, DropsTheOldestAndReportsHowManyInTheNextBatch) {
  testing::TempDataDirectory dir;
  // The limits are ten records and one day.
  auto queue = EventQueue::Open(dir.path() / "q.sqlite", QueueLimits{10, 1});
  ASSERT_TRUE(queue) << queue.error();
  DeliveryRecord r;
  r.session = std::string(32, 'c');
  r.app = "1";
  r.platform = "Linux";
  r.name = "e";
  // The device time, the clock time and the time given to Push are the same, so age plays no part
  // in the first half.
  r.deviceMs = r.clockMs = 1799996400000;
  const std::int64_t now = 1799996400000;
  for (int i = 0; i < 25; ++i) {
    r.id = NewRecordId();
    ASSERT_TRUE(queue.value()->Push(r, now));
  }
  // 25 records pushed and 10 kept leave 15 dropped, and those 15 wait to be reported.
  EXPECT_EQ(queue.value()->Count(), 10u);
  EXPECT_EQ(queue.value()->PendingDrops(), 15);
  // The caller supplies the frame of the drop report with an id of its own; Peek fills in the
  // kind, the count and the reason and puts it at the end of the batch.
  DeliveryRecord dropped = r;
  dropped.id = NewRecordId();
  auto batch = queue.value()->Peek(100, dropped, now);
  ASSERT_TRUE(batch);
  auto parsed = ParseDeliveryBatch(batch.value().lines);
  ASSERT_TRUE(parsed) << parsed.error();
  const DeliveryRecord& report = parsed.value().back();
  EXPECT_EQ(report.kind, DeliveryKind::Dropped);
  EXPECT_EQ(report.data["count"], 15);
  EXPECT_EQ(report.data["reason"], "count");
  // Numbers 1 to 15 were dropped, so the oldest record left is 16.
  EXPECT_EQ(parsed.value().front().seq, 16) << "the ten newest stayed";
  // Peek has turned the pending count into a record, so the same 15 are not reported a second
  // time.
  EXPECT_EQ(queue.value()->PendingDrops(), 0);

  // Two days later every record is past the one-day bound.
  ASSERT_TRUE(queue.value()->Remove(batch.value()));
  r.id = NewRecordId();
  ASSERT_TRUE(queue.value()->Push(r, now));
  r.id = NewRecordId();
  // Both records carry the same clockMs, so it is the time given to Push that makes the first one
  // two days old. That one is dropped and the new one stays.
  ASSERT_TRUE(queue.value()->Push(r, now + 2 * 86'400'000));
  EXPECT_EQ(queue.value()->Count(), 1u);
  EXPECT_EQ(queue.value()->PendingDrops(), 1);

  // Sequence numbers go on across a reopening, past every number ever used.
  const std::string install = queue.value()->Install();
  // The first queue is closed before the file is opened again; its install id was copied out above
  // because the object is gone after this.
  queue.value().reset();
  auto reopened = EventQueue::Open(dir.path() / "q.sqlite", QueueLimits{10, 1});
  ASSERT_TRUE(reopened);
  EXPECT_EQ(reopened.value()->Install(), install);
  EXPECT_EQ(reopened.value()->Count(), 1u);
  r.id = NewRecordId();
  ASSERT_TRUE(reopened.value()->Push(r, now + 2 * 86'400'000));
  auto after = reopened.value()->Peek(10, dropped, now + 2 * 86'400'000);
  ASSERT_TRUE(after);
  auto lines = ParseDeliveryBatch(after.value().lines);
  ASSERT_TRUE(lines);
  // The pushes took 1 to 25, the first drop report 26, the two later pushes 27 and 28, and the
  // push after reopening 29. The last Peek adds the report of the drop that was still pending when
  // the queue was closed: 30.
  EXPECT_EQ(lines.value().back().seq, 30);
}

TEST(EventQueueBounds, ALinkInPlaceOfTheQueueFileIsRefused) {
  testing::TempDataDirectory dir;
  const auto elsewhere = dir.path() / "elsewhere.sqlite";
  { auto q = EventQueue::Open(elsewhere, {}); ASSERT_TRUE(q); }
  // The link leads to a queue file that was opened properly a moment ago, so the refusal can come
  // from nothing but the link.
  std::filesystem::create_symlink(elsewhere, dir.path() / "q.sqlite");
  auto queue = EventQueue::Open(dir.path() / "q.sqlite", {});
  ASSERT_FALSE(queue);
  EXPECT_NE(queue.error().find("cannot be opened"), std::string::npos) << queue.error();
}

}  // namespace
}  // namespace velmora
