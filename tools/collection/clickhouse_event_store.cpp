// The ClickHouse event store, over the server's HTTP interface.
//
// The table is a ReplacingMergeTree ordered by id: rows with one id collapse into one when parts
// merge, and reads use FINAL, so two collectors that both store a resent batch (a race the
// per-process lock below cannot see) still count each record once. Within one collector the
// batch's ids are looked up first, so the acknowledgement's duplicate count is exact there.
// ClickHouse acknowledges an INSERT once the part is written, which is what the collector waits
// for before it answers.

#include <httplib.h>

#include <chrono>
#include <mutex>
#include <set>
#include <sstream>

#include "platform/args/checked_number.h"
#include "tools/collection/event_store.h"

namespace velmora::collection {

namespace {

using json = nlohmann::json;

bool IsIdentifier(const std::string& text) {
  if (text.empty() || text.size() > 64) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    if (!letter && !(i > 0 && c >= '0' && c <= '9')) return false;
  }
  return true;
}

// A column of a whole number; a row that holds anything else is refused as a whole (the row's
// reader turns the exception into its failure).
std::int64_t Int(const json& j) {
  // 64-bit integers come quoted unless the server honours the setting that unquotes them.
  if (j.is_string()) {
    platform::Result<std::int64_t> number = platform::ReadNumber<std::int64_t>(j.get<std::string>());
    if (!number) throw json::type_error::create(302, "not " + number.error(), &j);
    return number.value();
  }
  return j.get<std::int64_t>();
}

class ClickHouseEventStore final : public EventStore {
 public:
  ClickHouseEventStore(std::string host, int port, std::string database)
      : host_(std::move(host)), port_(port), database_(std::move(database)) {}

  platform::Result<void> Prepare() {
    if (auto r = Query("CREATE DATABASE IF NOT EXISTS " + database_, ""); !r)
      return platform::Fail(r.error());
    const std::string table =
        "CREATE TABLE IF NOT EXISTS " + database_ +
        ".events (id String, install String, session String, seq Int64, app String,"
        " platform String, kind String, name String, data String, device_ms Int64,"
        " clock_ms Int64, clock_trusted UInt8, received_ms Int64)"
        " ENGINE = ReplacingMergeTree(received_ms) ORDER BY id";
    if (auto r = Query(table, ""); !r) return platform::Fail(r.error());
    return {};
  }

  platform::Result<StoreOutcome> Store(const std::vector<DeliveryRecord>& records) override {
    std::lock_guard lock(mutex_);
    std::set<std::string> held;
    // Ids are 32 hex digits (the batch was checked), so they can stand in the query as they are.
    for (std::size_t start = 0; start < records.size(); start += 1000) {
      std::ostringstream in;
      for (std::size_t i = start; i < records.size() && i < start + 1000; ++i)
        in << (i == start ? "'" : ",'") << records[i].id << "'";
      auto found = Query("SELECT id FROM " + database_ + ".events WHERE id IN (" + in.str() +
                             ") FORMAT TabSeparated",
                         "");
      if (!found) return platform::Fail(found.error());
      std::istringstream lines(found.value());
      for (std::string id; std::getline(lines, id);) held.insert(id);
    }
    StoreOutcome outcome;
    const std::int64_t received = std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::chrono::system_clock::now().time_since_epoch())
                                      .count();
    std::string rows;
    for (const DeliveryRecord& r : records) {
      if (!held.insert(r.id).second) {
        ++outcome.duplicates;
        continue;
      }
      ++outcome.stored;
      json row = {{"id", r.id},
                  {"install", r.install},
                  {"session", r.session},
                  {"seq", r.seq},
                  {"app", r.app},
                  {"platform", r.platform},
                  {"kind", std::string(DeliveryKindName(r.kind))},
                  {"name", r.name},
                  {"data", r.data.dump()},
                  {"device_ms", r.deviceMs},
                  {"clock_ms", r.clockMs},
                  {"clock_trusted", r.clockTrusted ? 1 : 0},
                  {"received_ms", received}};
      rows += row.dump(-1, ' ', false, json::error_handler_t::replace);
      rows += '\n';
    }
    if (!rows.empty()) {
      auto inserted = Query("INSERT INTO " + database_ + ".events FORMAT JSONEachRow", rows);
      if (!inserted) return platform::Fail(inserted.error());
    }
    return outcome;
  }

  platform::Result<std::vector<DeliveryRecord>> ReadAll() override {
    std::lock_guard lock(mutex_);
    auto text = Query("SELECT id, install, session, seq, app, platform, kind, name, data,"
                      " device_ms, clock_ms, clock_trusted FROM " +
                          database_ + ".events FINAL ORDER BY install, seq, id FORMAT JSONEachRow",
                      "");
    if (!text) return platform::Fail(text.error());
    std::vector<DeliveryRecord> out;
    std::istringstream lines(text.value());
    for (std::string line; std::getline(lines, line);) {
      if (line.empty()) continue;
      json row = json::parse(line, nullptr, false);
      if (row.is_discarded() || !row.is_object())
        return platform::Fail(Describe() + ": an unreadable row");
      nlohmann::ordered_json record;
      try {
        record = {{"id", row.value("id", "")},
                     {"install", row.value("install", "")},
                     {"session", row.value("session", "")},
                     {"seq", Int(row["seq"])},
                     {"app", row.value("app", "")},
                     {"platform", row.value("platform", "")},
                     {"kind", row.value("kind", "")},
                     {"name", row.value("name", "")},
                     {"data", nlohmann::ordered_json::parse(row.value("data", "{}"), nullptr,
                                                            false)},
                     {"deviceMs", Int(row["device_ms"])},
                     {"clockMs", Int(row["clock_ms"])},
                     {"clockTrusted", Int(row["clock_trusted"]) != 0}};
      } catch (const json::exception& e) {
        return platform::Fail(Describe() + ": an unreadable row (" + e.what() + ")");
      }
      platform::Result<DeliveryRecord> parsed = ParseDeliveryRecord(record.dump());
      if (!parsed) return platform::Fail(Describe() + ": stored record: " + parsed.error());
      out.push_back(std::move(parsed).value());
    }
    return out;
  }

  std::string Describe() const override {
    return "clickhouse://" + host_ + ":" + std::to_string(port_) + "/" + database_;
  }

 private:
  // One statement, with the rows of an INSERT in `body`. The answer's text, or why the server
  // refused.
  platform::Result<std::string> Query(const std::string& statement, const std::string& body) {
    httplib::Client client(host_, port_);
    client.set_connection_timeout(5);
    client.set_read_timeout(30);
    client.set_write_timeout(30);
    // An INSERT's rows follow its statement in the same body, after a line break.
    httplib::Result answer = client.Post("/?output_format_json_quote_64bit_integers=0",
                                         body.empty() ? statement : statement + "\n" + body,
                                         "text/plain");
    if (!answer)
      return platform::Fail(Describe() + ": unreachable (" + httplib::to_string(answer.error()) +
                            ")");
    if (answer->status != 200) {
      std::string why = answer->body.substr(0, 300);
      while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
      return platform::Fail(Describe() + ": the server answered " +
                            std::to_string(answer->status) + ": " + why);
    }
    return answer->body;
  }

  std::string host_;
  int port_;
  std::string database_;
  std::mutex mutex_;
};

}  // namespace

platform::Result<std::unique_ptr<EventStore>> OpenClickHouseEventStore(const std::string& host,
                                                                       int port,
                                                                       const std::string& database) {
  if (!IsIdentifier(database))
    return platform::Fail("'" + database + "' is not a ClickHouse database name (letters, digits, _)");
  if (port <= 0 || port > 65535) return platform::Fail("the port must be 1..65535");
  auto store = std::make_unique<ClickHouseEventStore>(host, port, database);
  if (platform::Result<void> ready = store->Prepare(); !ready) return platform::Fail(ready.error());
  return std::unique_ptr<EventStore>(std::move(store));
}

}  // namespace velmora::collection
