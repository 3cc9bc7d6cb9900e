#pragma once

#include <cstdint>
#include <functional>
#include <future>
#include <optional>
#include <string>

#include "engine/behaviour.h"
#include "platform/datetime/date_time.h"
#include "platform/event/event.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora {

/// The clock's refresh state, program-wide.
enum class TimeStatus : std::int32_t {
  Uninitialized = 0,  // no request was ever started
  Updating = 1,       // a refresh cycle is running
  Failed = 2,         // the last cycle got no network time
  Success = 3,        // the last cycle got a network time
};

/// Starts one network time request and returns at once; the future yields UTC ticks or no value
/// (or holds an error, counted as no value). Called on the main thread.
using NetworkTimeRequest = std::function<std::future<std::optional<std::int64_t>>(
    std::optional<std::string> ntpServer, std::uint16_t port, float timeout)>;

/// What a new clock is made with. The defaults are the shipping configuration; tests and headless
/// tools point the server at loopback and may replace the seams.
struct UnbiasedTimeSettings {
  /// NTP host asked by every request; no value makes every request fail (an argument error).
  std::optional<std::string> ntpServer = "pool.ntp.org";
  std::uint16_t port = 123;
  float timeoutSeconds = 5.0f;  // receive time-out of one request
  std::int32_t maxRetry = 3;    // requests per refresh cycle
  /// The application's running time in seconds (unscaled real time since start). Empty: the
  /// engine's real time since start, which headless runs and tests advance by a fixed step.
  std::function<double()> runningSeconds;
  /// Empty: NetworkTimeUtility::GetNetworkTime, whose blocking exchange runs on a worker thread.
  NetworkTimeRequest requestNetworkTime;
};

/// A clock the player cannot move by changing the device date. It takes a network (NTP) time and
/// the application's running time at the moment that time arrived, and from then on reports the
/// network time plus the running time elapsed since, in whole seconds. It refreshes after every
/// 64 s of running time, when the application regains focus and on request; each refresh cycle
/// makes up to `maxRetry` requests. After a failed cycle the frame step waits before it starts
/// the next one (15 s, doubled after every further failed cycle, at most 4 min); a success or
/// regaining focus ends the wait. Requests made by hand (GetTime, Initialize) do not wait. When no
/// time was ever set and a cycle fails, it starts from the device's clock once (with low
/// confidence).
///
/// A component on its own object "UnbiasedTimeManager", which survives scene loads; Instance()
/// makes it on first use. Main thread only: the blocking network exchange runs on a worker, its
/// result is applied by a later frame step (the frame loop never waits on the network), and at most
/// one cycle runs at a time.
class UnbiasedTime : public engine::Behaviour {
 public:
  static constexpr std::int64_t TICKS_PER_SECOND = 10'000'000;
  static constexpr const char* OBJECT_NAME = "UnbiasedTimeManager";

  /// The clock, created with DefaultSettings() when there is none yet (that starts its first
  /// cycle). Later calls return the same clock. Should the clock's object be destroyed (the engine
  /// torn down), the next call makes a new one rather than hand out a dead clock. Needs the
  /// engine's current runtime (GameObject::Create asserts otherwise).
  static UnbiasedTime& Instance();
  /// The clock if one exists, without creating it.
  static UnbiasedTime* FindInstance();
  static TimeStatus Status();

  /// Settings for clocks created from now on (Instance() or a component added by hand).
  static void SetDefaultSettings(UnbiasedTimeSettings settings);
  static const UnbiasedTimeSettings& DefaultSettings();

  /// Network ticks plus the running ticks since they were set.
  [[nodiscard]] std::int64_t TimeTicks() const;
  /// The current time as local time; 0001-01-01 00:00 before the first frame step.
  [[nodiscard]] platform::DateTime Now() const { return now_; }
  /// The same instant in UTC.
  [[nodiscard]] platform::DateTime UtcNow() const { return utcNow_; }
  /// True once a network time was received; stays true for the rest of the clock's life.
  [[nodiscard]] bool ConfidenceIsHigh() const { return confidenceIsHigh_; }

  /// Raised on the main thread whenever a time is set: (the cycle succeeded, Now).
  platform::Event<bool, platform::DateTime> onTimeReceive;

  /// Requests per refresh cycle (0 or less: a cycle fails at once without a request).
  std::int32_t maxRetry = 3;

  /// The refresh interval in whole seconds (default 64).
  [[nodiscard]] std::int64_t RefreshInterval() const { return intervalTicks_ / TICKS_PER_SECOND; }
  void SetRefreshInterval(std::int64_t seconds) { intervalTicks_ = seconds * TICKS_PER_SECOND; }

  [[nodiscard]] const std::optional<std::string>& NtpServer() const { return ntpServer_; }
  void SetNtpServer(std::optional<std::string> host) { ntpServer_ = std::move(host); }

  /// Resets the retry count and starts a refresh cycle (unless one is running).
  void Initialize();
  /// Starts a refresh cycle unless one is running; returns at once.
  void GetTime();
  /// The date-time of `ticks` read as UTC, in local time (clamped at the range ends).
  [[nodiscard]] static platform::DateTime GetLocalDateTime(std::int64_t ticks);

  void SessionStart() {}
  void SessionEnd() {}

  UnbiasedTime();
  ~UnbiasedTime() override;

  /// Tests only: forget the program-wide state (status, instance) as if the process had just
  /// started. The existing clock object, if any, is left to its owner.
  static void ResetProgramStateForTests();

  static void Reflect(platform::TypeBuilder<UnbiasedTime>& type);  // time_types.cpp

 protected:
  // Creation: registers the clock as the instance and starts the first cycle.
  void Awake() override;
  // Frame step: applies a finished request, starts a due refresh, sets Now.
  void Update() override;
  // Regaining focus starts a new cycle with fresh retries; losing it does nothing.
  void OnApplicationFocus(bool hasFocus) override;
  // A running cycle ends with its clock (as failed), so that a later clock can start one.
  void OnDestroy() override;

 private:
  [[nodiscard]] std::int64_t UnscaledTicks() const;
  [[nodiscard]] std::int64_t TicksSinceLastUpdate() const {
    return UnscaledTicks() - lastGameTicks_;
  }
  void RunCycle();            // makes requests until one is pending or the cycle is over
  void ApplyPendingResult();  // the continuation of a cycle, on the main thread
  void FinishFailedCycle();
  void SetTime(std::int64_t networkTicks);
  void SetNow(std::int64_t utcTicks);

  std::optional<std::string> ntpServer_;
  std::uint16_t port_ = 123;
  float timeoutSeconds_ = 5.0f;
  std::function<double()> runningSeconds_;
  NetworkTimeRequest requestNetworkTime_;

  std::int64_t intervalTicks_ = 640'000'000;
  std::int32_t retryCount_ = 0;
  std::int32_t failedCycles_ = 0;     // failed cycles since the last success or focus
  std::int64_t retryAfterTicks_ = 0;  // running ticks before which the frame step waits
  std::int64_t lastGameTicks_ = 0;
  std::int64_t lastNetworkTicks_ = 0;
  platform::DateTime now_;
  platform::DateTime utcNow_;
  bool confidenceIsHigh_ = false;
  std::optional<std::future<std::optional<std::int64_t>>> pending_;
};

}  // namespace velmora
