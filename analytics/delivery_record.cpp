/*
 * Turns delivery records into single JSON lines and reads such lines back under strict checks.
 * ParseDeliveryBatch splits a text into lines and hands each non-blank one to ParseDeliveryRecord,
 * whose first complaint ends the reading. Writer and reader share one table of kind texts, so the
 * two directions agree. The size and time limits are applied on reading, not in ToJsonLine.
 */
#include "analytics/delivery_record.h"

#include <array>
#include <cstdio>
#include <random>

namespace velmora {

namespace {

using json = nlohmann::ordered_json;

// A new kind needs a row here: without it DeliveryKindName writes "event" and the reader refuses
// the new text.
constexpr std::array<std::pair<DeliveryKind, std::string_view>, 5> kKinds{{
    {DeliveryKind::Event, "event"},
    {DeliveryKind::Property, "property"},
    {DeliveryKind::Purchase, "purchase"},
    {DeliveryKind::Tracking, "tracking"},
    {DeliveryKind::Dropped, "dropped"},
}};

// The exact member set of a line. A member added to ToJsonLine must be added here too, or
// ParseDeliveryRecord refuses it as unknown.
constexpr std::array<std::string_view, 12> kMembers{
    "id",   "install", "session", "seq",      "app",     "platform",
    "kind", "name",    "data",    "deviceMs", "clockMs", "clockTrusted"};

// Upper-case digits are refused, so an id has a single spelling and can be compared as plain text.
bool IsHexId(const std::string& text) {
  if (text.size() != 32) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

platform::Failure Wrong(std::string_view member, std::string_view why) {
  return platform::Fail("'" + std::string(member) + "' " + std::string(why));
}

}  // namespace

std::string_view DeliveryKindName(DeliveryKind kind) {
  for (const auto& [k, name] : kKinds) {
    if (k == kind) return name;
  }
  return "event";
}

// The members come out in the order they are assigned here, since ordered_json keeps insertion
// order. Newlines inside strings are escaped by the dump, so a record stays on one line.
std::string ToJsonLine(const DeliveryRecord& r) {
  json j = json::object();
  j["id"] = r.id;
  j["install"] = r.install;
  j["session"] = r.session;
  j["seq"] = r.seq;
  j["app"] = r.app;
  j["platform"] = r.platform;
  j["kind"] = DeliveryKindName(r.kind);
  j["name"] = r.name;
  j["data"] = r.data.is_object() ? r.data : json::object();
  j["deviceMs"] = r.deviceMs;
  j["clockMs"] = r.clockMs;
  j["clockTrusted"] = r.clockTrusted;
  // Invalid UTF-8 in a name or a parameter would make the whole batch unreadable: replace it.
  return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

// The member names are settled first, unknown ones and then missing ones. After that j[m] finds an
// existing member; on an absent one it would insert a null.
platform::Result<DeliveryRecord> ParseDeliveryRecord(std::string_view line) {
  // Parsed without exceptions; duplicate members keep the last, as JSON readers commonly do.
  json j = json::parse(line.begin(), line.end(), nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded()) return platform::Fail("not a JSON object");
  if (!j.is_object()) return platform::Fail("not a JSON object");
  for (auto it = j.begin(); it != j.end(); ++it) {
    bool known = false;
    for (std::string_view m : kMembers) known = known || it.key() == m;
    if (!known) return platform::Fail("unknown member '" + it.key() + "'");
  }
  for (std::string_view m : kMembers) {
    if (!j.contains(m)) return Wrong(m, "is missing");
  }
  DeliveryRecord r;
  for (const char* m : {"id", "install", "session"}) {
    // The type is tested before get, which throws on a value that is not a string.
    if (!j[m].is_string() || !IsHexId(j[m].get<std::string>()))
      return Wrong(m, "must be 32 lower-case hex digits");
  }
  r.id = j["id"].get<std::string>();
  r.install = j["install"].get<std::string>();
  r.session = j["session"].get<std::string>();
  // A number past the signed range, such as 9223372036854775808, converts to a negative one and is
  // refused here as well; 1.0 is refused because it is not an integer.
  if (!j["seq"].is_number_integer() || j["seq"].get<std::int64_t>() < 1)
    return Wrong("seq", "must be a whole number from 1");
  r.seq = j["seq"].get<std::int64_t>();
  for (const char* m : {"app", "platform"}) {
    if (!j[m].is_string() || j[m].get<std::string>().size() > kMaxRecordTextBytes)
      return Wrong(m, "must be a text of at most 64 bytes");
  }
  r.app = j["app"].get<std::string>();
  r.platform = j["platform"].get<std::string>();
  if (!j["kind"].is_string()) return Wrong("kind", "must be a text");
  bool kindKnown = false;
  for (const auto& [k, name] : kKinds) {
    if (j["kind"].get<std::string>() == name) {
      r.kind = k;
      kindKnown = true;
    }
  }
  if (!kindKnown) return Wrong("kind", "must be event, property, purchase, tracking or dropped");
  if (!j["name"].is_string() || j["name"].get<std::string>().empty() ||
      j["name"].get<std::string>().size() > kMaxRecordNameBytes)
    return Wrong("name", "must be a text of 1 to 128 bytes");
  r.name = j["name"].get<std::string>();
  if (!j["data"].is_object()) return Wrong("data", "must be an object");
  // Measured on the compact form, not as the text arrived: {"a": 1} counts as 7 bytes, without its
  // space. Exactly 16384 bytes still pass.
  if (j["data"].dump().size() > kMaxRecordDataBytes) return Wrong("data", "is over 16 KiB");
  r.data = j["data"];
  for (const char* m : {"deviceMs", "clockMs"}) {
    if (!j[m].is_number_integer()) return Wrong(m, "must be whole milliseconds");
    // Compared as unsigned before the conversion to a signed value, so the upper bound is tested
    // on the number as written.
    if (j[m].is_number_unsigned() &&
        j[m].get<std::uint64_t>() > static_cast<std::uint64_t>(kLatestRecordMs))
      return Wrong(m, "lies outside 2000..2100");
    const std::int64_t ms = j[m].get<std::int64_t>();
    if (ms < kEarliestRecordMs || ms > kLatestRecordMs) return Wrong(m, "lies outside 2000..2100");
  }
  r.deviceMs = j["deviceMs"].get<std::int64_t>();
  r.clockMs = j["clockMs"].get<std::int64_t>();
  if (!j["clockTrusted"].is_boolean()) return Wrong("clockTrusted", "must be true or false");
  r.clockTrusted = j["clockTrusted"].get<bool>();
  return r;
}

platform::Result<std::vector<DeliveryRecord>> ParseDeliveryBatch(std::string_view text) {
  std::vector<DeliveryRecord> records;
  std::size_t lineNumber = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // Without a final newline, end is the text's size, so start passes it and the loop stops.
    start = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
    // Tested before parsing, so record 10001 fails the batch whatever it holds, while blank lines
    // after record 10000 do no harm.
    if (records.size() == kMaxBatchRecords)
      return platform::Fail("a batch holds at most " + std::to_string(kMaxBatchRecords) +
                            " records");
    platform::Result<DeliveryRecord> record = ParseDeliveryRecord(line);
    if (!record) return platform::Fail("line " + std::to_string(lineNumber) + ": " + record.error());
    records.push_back(std::move(record).value());
  }
  if (records.empty()) return platform::Fail("the batch holds no record");
  return records;
}

// Each thread seeds its own generator once, so calls need no lock. Two 64-bit values give 16
// zero-padded digits each (255 becomes 00000000000000ff), and the buffer has one more byte for the
// terminator.
std::string NewRecordId() {
  static thread_local std::mt19937_64 generator = [] {
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device(), device(), device()};
    return std::mt19937_64(seed);
  }();
  char text[33];
  std::snprintf(text, sizeof text, "%016llx%016llx",
                static_cast<unsigned long long>(generator()),
                static_cast<unsigned long long>(generator()));
  return text;
}

}  // namespace velmora
