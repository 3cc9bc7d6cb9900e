#pragma once
// DeliveryRecord: one analytics call as it leaves the device and as the collector stores it.
//
// The same form on both ends: the device's queue writes it, a batch carries it as one JSON object
// per line (gzip-compressed), and the collector checks every line with ParseDeliveryRecord before
// it stores any of them. A record names no person: the install id is random, made anew when
// consent is withdrawn, and the session id is random per run.
//
//   {"id":"<32 hex>","install":"<32 hex>","session":"<32 hex>","seq":12,"app":"1.4.0",
//    "platform":"Linux","kind":"event","name":"level_won","data":{"level":"level_3"},
//    "deviceMs":1799996400000,"clockMs":1799996400120,"clockTrusted":true}
//
// Times are milliseconds since 1970-01-01 UTC: the device's clock and the unbiased clock, with
// whether the latter was set from a network time. A plain value type, usable from any thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/errors/result.h"

namespace velmora {

/// What call a record stands for.
enum class DeliveryKind : std::uint8_t {
  Event,     ///< SendEvent: `name` and its parameters in `data`
  Property,  ///< SetProperty: `name`, and `data` {"value": v}
  Purchase,  ///< SendPurchaseEvent: `name` is the product id, `data` the purchase record's fields
  Tracking,  ///< SetTrackingState: `name` "tracking", `data` {"state": bool}
  Dropped,   ///< the queue dropped records: `name` "dropped", `data` {"count": n, "reason": text}
};

/// The kind's text in a record ("event", "property", "purchase", "tracking", "dropped").
[[nodiscard]] std::string_view DeliveryKindName(DeliveryKind kind);

struct DeliveryRecord {
  std::string id;       ///< 32 lower-case hex digits, unique per record (the collector's key)
  std::string install;  ///< 32 lower-case hex digits
  std::string session;  ///< 32 lower-case hex digits
  std::int64_t seq = 0;  ///< per install, from 1, in the order the calls were made
  std::string app;       ///< the app version
  std::string platform;  ///< the running platform's name
  DeliveryKind kind = DeliveryKind::Event;
  std::string name;
  nlohmann::ordered_json data = nlohmann::ordered_json::object();  ///< always a JSON object
  std::int64_t deviceMs = 0;
  std::int64_t clockMs = 0;
  bool clockTrusted = false;

  friend bool operator==(const DeliveryRecord&, const DeliveryRecord&) = default;
};

/// Limits a record and a batch keep; the collector refuses what passes them.
inline constexpr std::size_t kMaxRecordNameBytes = 128;
inline constexpr std::size_t kMaxRecordTextBytes = 64;         ///< app and platform
inline constexpr std::size_t kMaxRecordDataBytes = 16 * 1024;  ///< `data` as compact JSON
inline constexpr std::size_t kMaxBatchRecords = 10000;
/// Milliseconds: 2000-01-01 and 2100-01-01 UTC. A time outside is no time a device can mean.
inline constexpr std::int64_t kEarliestRecordMs = 946684800000;
inline constexpr std::int64_t kLatestRecordMs = 4102444800000;

/// The record as one line of compact JSON, without the newline.
[[nodiscard]] std::string ToJsonLine(const DeliveryRecord& record);

/// Reads and checks one line: every member present with its kind and within its limits, no other
/// member. The error says which member is wrong and why.
[[nodiscard]] platform::Result<DeliveryRecord> ParseDeliveryRecord(std::string_view line);

/// Reads a batch of JSON lines (empty lines skipped). The first bad line fails the whole batch
/// ("line 3: ..."), as does a batch of no records or of more than kMaxBatchRecords.
[[nodiscard]] platform::Result<std::vector<DeliveryRecord>> ParseDeliveryBatch(
    std::string_view text);

/// A new random 32-hex-digit id from the operating system's random source.
[[nodiscard]] std::string NewRecordId();

}  // namespace velmora
