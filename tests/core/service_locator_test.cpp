/*
 * Checks how ServiceLocator gathers services, walks them and looks them up by type. Services come
 * from creators, which are asked during construction, or from AddService, and both feed one
 * ordered list that holds each object once. The recording services write their calls into a
 * journal owned by the test, so comparing that journal shows order, omissions and the point where
 * a walk stopped. Callbacks on some services add to the locator or throw in the middle of a walk.
 * Only errors from Initialize are wrapped; the other walks pass them on as they are.
 */
#include "core/service_locator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/errors/errors.h"
#include "tests/core/dev_log_capture.h"

namespace velmora {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

using Journal = std::vector<std::string>;

// Records every call in a shared journal as "<name>.<Call>".
class RecordingService : public IVelmoraService {
 public:
  RecordingService(Journal& journal, std::string name)
      : journal_(journal), name_(std::move(name)) {}
  void Initialize() override {
    journal_.push_back(name_ + ".Initialize");
    if (onInitialize) onInitialize();
    // Set last, so a callback that throws leaves the journal entry in place but the service
    // uninitialized.
    initialized_ = true;
  }
  void Disable() override { journal_.push_back(name_ + ".Disable"); }
  bool IsInitialized() const override { return initialized_; }

  std::function<void()> onInitialize;

 protected:
  // Held by reference: the journal must outlive the service, which is why the tests declare it
  // first.
  Journal& journal_;
  std::string name_;
  bool initialized_ = false;
};

class UpdatableService : public RecordingService, public IUpdatable {
 public:
  using RecordingService::RecordingService;
  void Update() override {
    journal_.push_back(name_ + ".Update");
    // Runs after the entry is written, so a walk that the callback breaks still shows this service
    // as reached.
    if (onUpdate) onUpdate();
  }
  std::function<void()> onUpdate;
};

class RestartableService : public RecordingService, public IRestartable {
 public:
  using RecordingService::RecordingService;
  void Restart() override { journal_.push_back(name_ + ".Restart"); }
};

class BothService : public RecordingService, public IUpdatable, public IRestartable {
 public:
  using RecordingService::RecordingService;
  void Update() override { journal_.push_back(name_ + ".Update"); }
  void Restart() override { journal_.push_back(name_ + ".Restart"); }
};

class FailingService : public RecordingService {
 public:
  using RecordingService::RecordingService;
  // Replaces the base version completely, so neither onInitialize nor initialized_ is touched.
  void Initialize() override {
    journal_.push_back(name_ + ".Initialize");
    throw std::runtime_error("disk on fire");
  }
};

// A creator that hands out an object it keeps.
class FixedCreator : public ServiceCreator {
 public:
  explicit FixedCreator(IVelmoraService& service) : service_(service) {}
  // The tests pass services that live on the stack, so the returned pointer must not delete its
  // target.
  std::shared_ptr<IVelmoraService> CreateService() override { return Borrow(service_); }

 private:
  IVelmoraService& service_;
};

// A creator that makes a new service each time.
class MakingCreator : public ServiceCreator {
 public:
  explicit MakingCreator(Journal& journal) : journal_(journal) {}
  std::shared_ptr<IVelmoraService> CreateService() override {
    // The number rises with each call, so "made1" in a journal also shows that the creator had
    // been asked for the first time.
    return std::make_shared<UpdatableService>(journal_, "made" + std::to_string(++made_));
  }

 private:
  Journal& journal_;
  int made_ = 0;
};

TEST(ServiceLocatorTest, WalksInOrderOfAdditionWithDuplicatesHeldOnce) {
  Journal journal;
  UpdatableService a(journal, "a");
  RestartableService b(journal, "b");
  BothService c(journal, "c");
  RecordingService injected(journal, "injected");
  // Two different creators return the same object a, which shows that duplicates are recognized by
  // the service and not by the creator.
  FixedCreator ca(a), cb(b), cc(c), caAgain(a);
  MakingCreator made(journal);
  ServiceCreator* creators[] = {&ca, &cb, &caAgain, &made, &cc};

  ServiceLocator locator(creators);
  locator.AddService(injected);
  locator.AddService(b);  // already held

  // The five are a, b, made1, c and injected; the second a and the second b add nothing and do not
  // move the first.
  ASSERT_EQ(locator.Services().size(), 5u);
  // Counts a, made1 and c; b can only restart, and injected has neither extra interface.
  EXPECT_EQ(locator.UpdatableCount(), 3u);

  locator.Initialize();
  locator.UpdateServices();
  locator.RestartServices();
  locator.DisableServices();
  EXPECT_THAT(
      journal,
      ElementsAre("a.Initialize", "b.Initialize", "made1.Initialize", "c.Initialize",
                  "injected.Initialize",                   //
                  "a.Update", "made1.Update", "c.Update",  //
                  "b.Restart", "c.Restart",                //
                  "a.Disable", "b.Disable", "made1.Disable", "c.Disable", "injected.Disable"));
}

// These empty classes exist to be told apart by type. Their inherited constructors stay public,
// although the using declaration stands in a private section.
class ServiceA : public RecordingService {
  using RecordingService::RecordingService;
};
class ServiceB : public RecordingService {
  using RecordingService::RecordingService;
};
class DerivedA : public ServiceA {
  using ServiceA::ServiceA;
};

TEST(ServiceLocatorTest, GetServiceFindsByClassBaseAndInterface) {
  Journal journal;
  DerivedA derived(journal, "derived");
  UpdatableService updatable(journal, "updatable");
  ServiceLocator locator({});
  locator.AddService(derived);
  locator.AddService(updatable);

  testing::DevLogCapture log;
  EXPECT_EQ(locator.GetService<DerivedA>(), &derived);
  EXPECT_EQ(locator.GetService<ServiceA>(), &derived);
  // IUpdatable is a second base of the service, so the expected pointer is converted to it before
  // comparing.
  EXPECT_EQ(locator.GetService<IUpdatable>(), static_cast<IUpdatable*>(&updatable));
  EXPECT_TRUE(log.lines.empty());
}

TEST(ServiceLocatorTest, MissingServiceLogsItsShortNameAndReturnsNull) {
  Journal journal;
  ServiceA a(journal, "a");
  ServiceLocator locator({});
  locator.AddService(a);

  testing::DevLogCapture log;
  // ServiceA and ServiceB share only RecordingService as a base, and a sibling class is no match.
  EXPECT_EQ(locator.GetService<ServiceB>(), nullptr);
  EXPECT_EQ(locator.GetService<IRestartable>(), nullptr);
  ASSERT_EQ(log.lines.size(), 2u);
  EXPECT_EQ(log.lines[0].type, LogType::Error);
  EXPECT_THAT(log.lines[0].tag, ::testing::EndsWith("][Core]"));
  // The name is given without its namespaces.
  EXPECT_EQ(log.lines[0].message, "Service of type ServiceB could not be found!");
  EXPECT_EQ(log.lines[1].message, "Service of type IRestartable could not be found!");
}

TEST(ServiceLocatorTest, TwoMatchesFailWithoutLogging) {
  Journal journal;
  UpdatableService u1(journal, "u1");
  BothService u2(journal, "u2");
  ServiceA a(journal, "a");
  DerivedA derived(journal, "derived");
  ServiceLocator locator({});
  // The element type is spelled out because the four pointers have different types and no common
  // one could be deduced.
  for (IVelmoraService* s : std::initializer_list<IVelmoraService*>{&u1, &u2, &a, &derived}) {
    locator.AddService(*s);
  }

  testing::DevLogCapture log;
  EXPECT_THROW((void)locator.GetService<IUpdatable>(), platform::InvalidOperationError);
  // An exact class match gets no preference: a is precisely a ServiceA, yet derived counts as one
  // too, so the request is ambiguous.
  EXPECT_THROW((void)locator.GetService<ServiceA>(), platform::InvalidOperationError);
  // The same locator still answers when only one service fits; u2 is the only restartable one.
  EXPECT_EQ(locator.GetService<IRestartable>(), static_cast<IRestartable*>(&u2));
  EXPECT_TRUE(log.lines.empty());
}

TEST(ServiceLocatorTest, FailingInitializeIsWrappedWithItsCauseAndStopsTheWalk) {
  Journal journal;
  RecordingService first(journal, "first");
  FailingService failing(journal, "failing");
  RecordingService last(journal, "last");
  ServiceLocator locator({});
  locator.AddService(first);
  locator.AddService(failing);
  locator.AddService(last);

  try {
    locator.Initialize();
    FAIL() << "Initialize should fail";
  } catch (const ServiceInitializeError& error) {
    // The message names the class of the object that failed, even though the locator holds it as
    // IVelmoraService.
    EXPECT_STREQ(error.what(), "Core Service failed to initialize: FailingService");
    try {
      // The original exception travels nested in the wrapper, so its own type and text can still
      // be caught.
      error.rethrow_nested();
    } catch (const std::runtime_error& cause) {
      EXPECT_STREQ(cause.what(), "disk on fire");
    }
  }
  EXPECT_THAT(journal, ElementsAre("first.Initialize", "failing.Initialize"));
  EXPECT_FALSE(last.IsInitialized());
}

TEST(ServiceLocatorTest, AddingDuringAWalkEndsItButKeepsTheService) {
  Journal journal;
  RecordingService adder(journal, "adder");
  RecordingService after(journal, "after");
  UpdatableService late(journal, "late");
  ServiceLocator locator({});
  locator.AddService(adder);
  locator.AddService(after);

  // During Initialize: surfaces as the wrapped error naming the service that added.
  adder.onInitialize = [&] { locator.AddService(late); };
  // The class named is that of adder, the service whose Initialize was running, not
  // UpdatableService, the class of the one being added.
  EXPECT_THAT([&] { locator.Initialize(); },
              ::testing::ThrowsMessage<ServiceInitializeError>(
                  HasSubstr("failed to initialize: RecordingService")));
  EXPECT_THAT(journal, ElementsAre("adder.Initialize"));
  // The addition took effect before the walk failed, so late is held as third service, though it
  // was not initialized.
  EXPECT_EQ(locator.Services().size(), 3u);

  // During Update: a collection-modified error, also when the adder is the last one walked.
  journal.clear();
  UpdatableService later(journal, "later");
  // At this point late is the only updatable service, so the change happens on the last step of
  // the walk and must be noticed even with nothing left to visit.
  late.onUpdate = [&] { locator.AddService(later); };
  EXPECT_THAT([&] { locator.UpdateServices(); },
              ::testing::ThrowsMessage<platform::InvalidOperationError>(
                  HasSubstr("Collection was modified")));
  EXPECT_THAT(journal, ElementsAre("late.Update"));

  // Adding a service already held changes nothing, so it does not end the walk.
  journal.clear();
  late.onUpdate = [&] { locator.AddService(adder); };
  locator.UpdateServices();
  // The earlier failed walk had kept later, so it now takes its turn after late.
  EXPECT_THAT(journal, ElementsAre("late.Update", "later.Update"));
}

TEST(ServiceLocatorTest, ErrorsOfOtherWalksReachTheCallerUnchanged) {
  Journal journal;
  UpdatableService a(journal, "a");
  UpdatableService b(journal, "b");
  ServiceLocator locator({});
  locator.AddService(a);
  locator.AddService(b);
  a.onUpdate = [] { throw std::out_of_range("bad index"); };
  // The type is checked exactly as thrown; a wrapper like the one used by Initialize would fail
  // here. The walk also stops, so b is not updated.
  EXPECT_THROW(locator.UpdateServices(), std::out_of_range);
  EXPECT_THAT(journal, ElementsAre("a.Update"));
}

TEST(ServiceLocatorTest, MissingCreatorOrServiceIsAnArgumentError) {
  Journal journal;
  RecordingService a(journal, "a");
  FixedCreator ca(a);
  // The missing creator follows a valid one, so a good first entry does not spare the rest from
  // being checked.
  ServiceCreator* withHole[] = {&ca, nullptr};
  EXPECT_THROW(ServiceLocator{withHole}, platform::ArgumentNoneError);

  // The override is private, which does not hinder a virtual call made through ServiceCreator.
  class NullCreator : public ServiceCreator {
    std::shared_ptr<IVelmoraService> CreateService() override { return nullptr; }
  } nullCreator;
  ServiceCreator* makesNothing[] = {&nullCreator};
  // Construction itself throws, because creators are asked for their services there and not at
  // Initialize.
  EXPECT_THROW(ServiceLocator{makesNothing}, platform::ArgumentNoneError);
}

}  // namespace
}  // namespace velmora
