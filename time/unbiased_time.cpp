#include "time/unbiased_time.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "engine/game_object.h"
#include "engine/time.h"
#include "time/network_time_utility.h"

namespace velmora {

namespace {

// Program-wide state of the clock; read and written on the main thread only.
struct ProgramState {
  TimeStatus status = TimeStatus::Uninitialized;
  engine::Handle<UnbiasedTime> instance;
  UnbiasedTimeSettings defaults;
};

ProgramState& State() {
  static ProgramState state;
  return state;
}

// Pause before the frame step starts another refresh after a failed cycle: doubled with every
// further failed cycle, up to the cap, so that a phone without network makes a few requests a
// minute at first and then one cycle every few minutes, instead of one cycle after another.
constexpr std::int64_t kFirstBackOffSeconds = 15;
constexpr std::int64_t kMaxBackOffSeconds = 240;

std::int64_t BackOffSeconds(std::int32_t failedCycles) {
  const std::int32_t doublings = std::clamp(failedCycles - 1, 0, 8);
  return std::min(kFirstBackOffSeconds << doublings, kMaxBackOffSeconds);
}

std::int64_t ClampToDateRange(std::int64_t ticks) {
  return std::clamp<std::int64_t>(ticks, 0, platform::DateTime::MaxTicks);
}

}  // namespace

UnbiasedTime& UnbiasedTime::Instance() {
  if (UnbiasedTime* existing = State().instance.Get()) return *existing;
  engine::GameObject& object = engine::GameObject::Create(OBJECT_NAME);
  // Adding the component runs its creation step, which registers it and starts the first cycle.
  UnbiasedTime& clock = object.AddComponent<UnbiasedTime>();
  engine::Object::DontDestroyOnLoad(object);
  State().instance = engine::Handle<UnbiasedTime>(clock);
  return clock;
}

UnbiasedTime* UnbiasedTime::FindInstance() {
  return State().instance.Get();
}

TimeStatus UnbiasedTime::Status() {
  return State().status;
}

void UnbiasedTime::SetDefaultSettings(UnbiasedTimeSettings settings) {
  State().defaults = std::move(settings);
}

const UnbiasedTimeSettings& UnbiasedTime::DefaultSettings() {
  return State().defaults;
}

void UnbiasedTime::ResetProgramStateForTests() {
  ProgramState& state = State();
  state.status = TimeStatus::Uninitialized;
  state.instance.Reset();
  state.defaults = UnbiasedTimeSettings{};
}

UnbiasedTime::UnbiasedTime() {
  const UnbiasedTimeSettings& settings = DefaultSettings();
  ntpServer_ = settings.ntpServer;
  port_ = settings.port;
  timeoutSeconds_ = settings.timeoutSeconds;
  maxRetry = settings.maxRetry;
  runningSeconds_ = settings.runningSeconds;
  requestNetworkTime_ = settings.requestNetworkTime;
  if (!runningSeconds_) runningSeconds_ = [] { return engine::Time::realtimeSinceStartup(); };
  if (!requestNetworkTime_) requestNetworkTime_ = &NetworkTimeUtility::GetNetworkTime;
}

UnbiasedTime::~UnbiasedTime() {
  OnDestroy();
}

void UnbiasedTime::OnDestroy() {
  // A cycle that dies with its clock must not leave the program "Updating" for ever: the next
  // clock could then never start one. The worker finishes on its own; its result is dropped.
  if (pending_ && Status() == TimeStatus::Updating) State().status = TimeStatus::Failed;
  pending_.reset();
}

void UnbiasedTime::Awake() {
  State().instance = engine::Handle<UnbiasedTime>(this);
  retryCount_ = 0;
  GetTime();
}

void UnbiasedTime::Update() {
  ApplyPendingResult();
  if (TicksSinceLastUpdate() > intervalTicks_ && UnscaledTicks() >= retryAfterTicks_) GetTime();
  SetNow(TimeTicks());
}

void UnbiasedTime::OnApplicationFocus(bool hasFocus) {
  if (!hasFocus) return;
  retryCount_ = 0;
  // Coming back to the game is a good moment to try again, and the network may be back too.
  failedCycles_ = 0;
  retryAfterTicks_ = 0;
  GetTime();
}

void UnbiasedTime::Initialize() {
  retryCount_ = 0;
  GetTime();
}

void UnbiasedTime::GetTime() {
  if (Status() == TimeStatus::Updating) return;
  State().status = TimeStatus::Updating;
  retryCount_ = 0;
  RunCycle();
}

std::int64_t UnbiasedTime::TimeTicks() const {
  return lastNetworkTicks_ + (UnscaledTicks() - lastGameTicks_);
}

platform::DateTime UnbiasedTime::GetLocalDateTime(std::int64_t ticks) {
  return platform::DateTime(ClampToDateRange(ticks), platform::DateTimeKind::Utc).ToLocalTime();
}

std::int64_t UnbiasedTime::UnscaledTicks() const {
  // Whole seconds, truncated toward zero: the clock moves in one-second steps. A running time past
  // the end of the date range (a replayed frame of 1e308 s) stops there instead of overflowing,
  // which leaves room to add it to a network time; one that is no time at all (NaN, below 0)
  // counts as the start.
  constexpr std::int64_t kMaxSeconds = platform::DateTime::MaxTicks / TICKS_PER_SECOND;
  const double seconds = runningSeconds_();
  if (!(seconds > 0)) return 0;
  if (seconds >= static_cast<double>(kMaxSeconds)) return kMaxSeconds * TICKS_PER_SECOND;
  return static_cast<std::int64_t>(seconds) * TICKS_PER_SECOND;
}

void UnbiasedTime::RunCycle() {
  while (retryCount_ < maxRetry) {
    try {
      auto request = requestNetworkTime_(ntpServer_, port_, timeoutSeconds_);
      if (request.valid()) {
        pending_ = std::move(request);
        return;  // continued by ApplyPendingResult in a later frame step
      }
    } catch (...) {
      // A request that cannot even start is one failed try, like any other failure.
    }
    ++retryCount_;
  }
  FinishFailedCycle();
}

void UnbiasedTime::ApplyPendingResult() {
  if (!pending_ || pending_->wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
  std::optional<std::int64_t> result;
  try {
    result = pending_->get();
  } catch (...) {
    // An error of the client (no server name) counts as no value; nothing is logged.
  }
  pending_.reset();
  if (result) {
    State().status = TimeStatus::Success;
    confidenceIsHigh_ = true;
    failedCycles_ = 0;
    retryAfterTicks_ = 0;
    SetTime(*result);
    return;
  }
  ++retryCount_;
  RunCycle();
}

void UnbiasedTime::FinishFailedCycle() {
  State().status = TimeStatus::Failed;
  ++failedCycles_;
  retryAfterTicks_ = UnscaledTicks() + BackOffSeconds(failedCycles_) * TICKS_PER_SECOND;
  // The device clock is used once at most: only while no time was ever set.
  if (lastNetworkTicks_ == 0) SetTime(platform::DateTime::UtcNow().Ticks());
}

void UnbiasedTime::SetTime(std::int64_t networkTicks) {
  lastNetworkTicks_ = networkTicks;
  lastGameTicks_ = UnscaledTicks();
  SetNow(networkTicks);
  onTimeReceive.Raise(Status() == TimeStatus::Success, now_);
}

void UnbiasedTime::SetNow(std::int64_t utcTicks) {
  // UTC is kept from the ticks themselves rather than converted back from local time: the way
  // back is ambiguous in the hour when clocks are set back, and local time clamps at 0001-01-01.
  const std::int64_t clamped = ClampToDateRange(utcTicks);
  utcNow_ = platform::DateTime(clamped, platform::DateTimeKind::Utc);
  now_ = utcNow_.ToLocalTime();
}

}  // namespace velmora
