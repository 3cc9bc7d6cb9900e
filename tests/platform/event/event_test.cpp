/*
 * Checks an event that calls its handlers in subscription order and finds or removes them by a
 * HandlerId. Several tests let handlers append to a log and compare it as a whole, so that missing
 * calls, extra calls and a wrong order all show. Later tests change the event from inside its
 * handlers, throw from a handler, and subscribe from several threads at once.
 */
#include "platform/event/event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace velmora::platform {
namespace {

// A listener with two handlers of the same signature, recording calls into a shared log.
struct Listener {
  std::string name;
  // Borrowed, so that several listeners can write into one log in call order; it must outlive the
  // calls.
  std::vector<std::string>* log;
  void OnHit(int value) { log->push_back(name + ".hit" + std::to_string(value)); }
  void OnMiss(int value) { log->push_back(name + ".miss" + std::to_string(value)); }
};

// Must point at a log before an event holding FreeHandler is raised; IdentityIsOwnerAndMember only
// subscribes the handler and can leave this alone.
std::vector<std::string>* g_free_log = nullptr;
void FreeHandler(int value) {
  g_free_log->push_back("free" + std::to_string(value));
}

TEST(EventTest, HandlersRunInSubscriptionOrder) {
  std::vector<std::string> log;
  Listener a{"a", &log}, b{"b", &log};
  g_free_log = &log;
  Event<int> event;
  event.Add(&a, &Listener::OnHit);
  event.Add(&FreeHandler);
  event.Add([&log](int v) { log.push_back("lambda" + std::to_string(v)); });
  event.Add(&b, &Listener::OnMiss);
  event.Raise(7);
  EXPECT_EQ(log, (std::vector<std::string>{"a.hit7", "free7", "lambda7", "b.miss7"}));
  EXPECT_EQ(event.Count(), 4u);
}

TEST(EventTest, IdentityIsOwnerAndMember) {
  std::vector<std::string> log;
  Listener a{"a", &log}, b{"b", &log};
  Event<int> event;
  EXPECT_TRUE(event.AddOnce(&a, &Listener::OnHit));
  EXPECT_FALSE(event.AddOnce(&a, &Listener::OnHit));  // same owner, same member
  EXPECT_TRUE(event.AddOnce(&a, &Listener::OnMiss));  // same owner, other member
  EXPECT_TRUE(event.AddOnce(&b, &Listener::OnHit));   // other owner, same member
  EXPECT_TRUE(event.AddOnce(&FreeHandler));
  EXPECT_FALSE(event.AddOnce(&FreeHandler));
  // A key pairs an owner with a number and so gives a lambda an identity that can be found again.
  // The second lambda is a different object, yet it is refused because its key is equal.
  EXPECT_TRUE(event.AddOnce(HandlerId::Key(&a, 1), [](int) {}));
  EXPECT_FALSE(event.AddOnce(HandlerId::Key(&a, 1), [](int) {}));
  EXPECT_TRUE(event.AddOnce(HandlerId::Key(&b, 1), [](int) {}));
  // Nine attempts, of which three were refused as duplicates.
  EXPECT_EQ(event.Count(), 6u);
  EXPECT_TRUE(event.Contains(HandlerId::Of(&b, &Listener::OnHit)));
  EXPECT_FALSE(event.Contains(HandlerId::Of(&b, &Listener::OnMiss)));
  EXPECT_NE(HandlerId::Unique(), HandlerId::Unique());
  EXPECT_NE(HandlerId::Key(nullptr, 0), HandlerId());
}

TEST(EventTest, RemoveTakesTheLatestDuplicateAndRemoveThenAddMovesToTheEnd) {
  std::vector<std::string> log;
  Listener a{"a", &log}, b{"b", &log};
  Event<int> event;
  event.Add(&a, &Listener::OnHit);
  event.Add(&b, &Listener::OnHit);
  event.Add(&a, &Listener::OnHit);  // duplicates are allowed by Add
  // Removes the later of the two entries for a, turning a, b, a into a, b; taking the first one
  // would leave b, a.
  EXPECT_TRUE(event.Remove(&a, &Listener::OnHit));
  event.Raise(1);
  EXPECT_EQ(log, (std::vector<std::string>{"a.hit1", "b.hit1"}));

  // Remove then add: registered exactly once, now last.
  log.clear();
  // The list starts as a, b. Each remove and add pair takes a out and appends it, so it ends as b,
  // a with a present once.
  event.Remove(&a, &Listener::OnHit);
  event.Add(&a, &Listener::OnHit);
  event.Remove(&a, &Listener::OnHit);
  event.Add(&a, &Listener::OnHit);
  event.Raise(2);
  EXPECT_EQ(log, (std::vector<std::string>{"b.hit2", "a.hit2"}));

  EXPECT_FALSE(event.Remove(&a, &Listener::OnMiss));
  EXPECT_FALSE(event.Remove(HandlerId::Unique()));
  EXPECT_EQ(event.RemoveAll(&a), 1u);
  EXPECT_EQ(event.Count(), 1u);
  event.Clear();
  EXPECT_TRUE(event.Empty());
  event.Raise(3);  // no handlers: nothing happens
}

TEST(EventTest, ChangesDuringARaiseApplyToTheNextRaise) {
  std::vector<std::string> log;
  Event<int> event;
  // Assigned after the first handler is added. That handler captures it by reference, so it sees
  // the final id once Raise runs.
  HandlerId second;
  HandlerId late = HandlerId::Key(nullptr, 99);
  const HandlerId first = event.Add([&](int v) {
    log.push_back("first" + std::to_string(v));
    event.Remove(second);  // unsubscribes a later handler of this raise
    event.AddOnce(late, [&log](int w) { log.push_back("late" + std::to_string(w)); });
  });
  second = event.Add([&](int v) { log.push_back("second" + std::to_string(v)); });
  event.Add([&](int v) {
    log.push_back("third" + std::to_string(v));
    event.Remove(first);  // unsubscribes an earlier one
  });

  event.Raise(1);
  // Raise(1) calls the handlers that were subscribed when it began: second still runs although
  // first has removed it, and late has to wait. By Raise(2) first and second are gone and late is
  // in, behind third.
  EXPECT_EQ(log, (std::vector<std::string>{"first1", "second1", "third1"}));
  log.clear();
  event.Raise(2);
  EXPECT_EQ(log, (std::vector<std::string>{"third2", "late2"}));
}

TEST(EventTest, ArgumentsArePassedThroughAndExceptionsStopTheRaise) {
  Event<const std::string&, int&> event;
  const std::string* seen = nullptr;
  event.Add([&](const std::string& text, int& counter) {
    // Keeping the address shows that the handler receives the caller's own string and not a copy.
    seen = &text;
    ++counter;
  });
  event.Add([](const std::string&, int& counter) { counter += 10; });
  const std::string message = "hello";
  int counter = 0;
  // The call operator raises the event too. Both handlers change the caller's counter: 0 + 1 + 10
  // = 11.
  event(message, counter);
  EXPECT_EQ(seen, &message);
  EXPECT_EQ(counter, 11);

  Event<> failing;
  int calls = 0;
  failing.Add([&] {
    ++calls;
    throw std::runtime_error("handler failed");
  });
  failing.Add([&] { ++calls; });
  EXPECT_THROW(failing.Raise(), std::runtime_error);
  // The second handler would have made this 2.
  EXPECT_EQ(calls, 1);
}

TEST(EventTest, ConcurrentSubscriptionsAreNotLost) {
  Event<> event;
  constexpr int kThreads = 4;
  constexpr int kPerThread = 300;
  std::atomic<int> calls{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        // i stays below 300 and the threads' ranges start 100000 apart, so no key occurs twice and
        // Remove can only hit the handler this thread has just added.
        const HandlerId id = HandlerId::Key(&event, static_cast<std::uint64_t>(t * 100000 + i));
        event.Add(id, [&calls] { ++calls; });
        if (i % 2 == 1) {
          EXPECT_TRUE(event.Remove(id));
        }
        event.Raise();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(event.Count(), static_cast<std::size_t>(kThreads * kPerThread / 2));
  // How often handlers ran during the threads' own raises depends on timing, so the counter
  // restarts before the one raise that is checked. Odd i removed their handlers, which leaves 4 *
  // 300 / 2 = 600.
  calls = 0;
  event.Raise();
  EXPECT_EQ(calls.load(), kThreads * kPerThread / 2);
}

}  // namespace
}  // namespace velmora::platform
