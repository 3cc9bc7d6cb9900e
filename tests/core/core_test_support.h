#pragma once
// Pieces shared by the Core tests: an in-memory preference store, a journal of calls, services
// that record into it, and a world with a Core whose clock never touches the network.

#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/core.h"
#include "core/core_types.h"
#include "engine/testing/test_world.h"
#include "platform/datetime/date_time.h"
#include "tests/persistence/fake_preference_store.h"
#include "time/unbiased_time.h"

namespace velmora::testing {

// Preferences in memory; `stringWrites` tells tests whether a save happened.
using MemoryPreferenceStore = FakePreferenceStore;

using Journal = std::vector<std::string>;

// A service asset (its own creator) that records its calls.
class JournalService : public ServiceCreator, public IVelmoraService {
 public:
  JournalService(Journal& journal, std::string name) : journal_(&journal), name_(std::move(name)) {}
  std::shared_ptr<IVelmoraService> CreateService() override {
    journal_->push_back(name_ + ".Create");
    return Borrow(*this);
  }
  void Initialize() override {
    journal_->push_back(name_ + ".Initialize");
    if (onInitialize) onInitialize();
    initialized_ = true;
  }
  void Disable() override {
    journal_->push_back(name_ + ".Disable");
    initialized_ = false;
  }
  bool IsInitialized() const override { return initialized_; }

  std::function<void()> onInitialize;

 protected:
  Journal* journal_;
  std::string name_;
  bool initialized_ = false;
};

class UpdatableRestartableService : public JournalService, public IUpdatable, public IRestartable {
 public:
  using JournalService::JournalService;
  void Update() override { journal_->push_back(name_ + ".Update"); }
  void Restart() override { journal_->push_back(name_ + ".Restart"); }
};

class JournalListener : public CoreInitializedEventListener {
 public:
  JournalListener(Journal& journal, std::string name)
      : journal_(&journal), name_(std::move(name)) {}
  void OnInitialize(Core& core) override {
    journal_->push_back(name_ + ".OnInitialize");
    if (onInitialize) onInitialize(core);
  }
  std::function<void(Core&)> onInitialize;

 private:
  Journal* journal_;
  std::string name_;
};

// The network time every clock of these tests receives: 2024-05-01 12:00:00 UTC.
inline const platform::DateTime kNetworkTime(2024, 5, 1, 12, 0, 0, platform::DateTimeKind::Utc);

// World options with the core types registered, over `contentRoot` (empty: no content).
inline engine::testing::TestWorldOptions CoreWorldOptions(std::filesystem::path contentRoot = {}) {
  engine::testing::TestWorldOptions options;
  options.contentRoot = std::move(contentRoot);
  options.registerTypes = {&RegisterCoreTypes};
  return options;
}

// While it lives, clocks made by UnbiasedTime::Instance() get kNetworkTime at once, without a
// network. Make it before the world that will hold the clock.
class OfflineClock {
 public:
  OfflineClock() {
    UnbiasedTime::ResetProgramStateForTests();
    UnbiasedTimeSettings clock;
    clock.requestNetworkTime = [](std::optional<std::string>, std::uint16_t, float) {
      std::promise<std::optional<std::int64_t>> answer;
      answer.set_value(kNetworkTime.Ticks());
      return answer.get_future();
    };
    UnbiasedTime::SetDefaultSettings(std::move(clock));
  }
  ~OfflineClock() {
    UnbiasedTime::ResetProgramStateForTests();
    UnbiasedTime::SetDefaultSettings({});
  }
  OfflineClock(const OfflineClock&) = delete;
  OfflineClock& operator=(const OfflineClock&) = delete;
};

// A test world with the core types registered, an offline clock, and a Core made in code over an
// in-memory store (no encryption: the storage needs no key texts).
class CoreWorld : public ::testing::Test {
 protected:
  CoreWorld() { core = MakeCore(); }

  ~CoreWorld() override {
    for (const platform::HandlerId& id : waiting) Core::RemoveOnInitialized(id);
    core.reset();
  }

  std::unique_ptr<Core> MakeCore() {
    auto made = std::make_unique<Core>();
    made->saveSettings.secure.encrypted = false;
    made->SetPreferenceStore(&store);
    return made;
  }

  // Subscribes to OnInitialized and remembers the id for clean-up.
  void WhenInitialized(std::function<void()> callback) {
    waiting.push_back(Core::AddOnInitialized(std::move(callback)));
  }

  OfflineClock clock;
  engine::testing::TestWorld world{CoreWorldOptions()};
  MemoryPreferenceStore store;
  std::unique_ptr<Core> core;
  Journal journal;
  std::vector<platform::HandlerId> waiting;
};

}  // namespace velmora::testing
