// The consent service: answers, change notifications, the open questions, the texts and the
// "UserConsent" block in the save game.

#include "analytics/user_consent_service.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/preferences.h"
#include "persistence/engine_preferences_adapter.h"
#include "platform/errors/errors.h"
#include "tests/analytics/analytics_test_support.h"
#include "tests/core/dev_log_capture.h"

namespace velmora {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The fixture runs the consent service inside a started core and notes its change events. The
// subscription is made after the start, so `changes` holds what the test itself sets off.
class UserConsentServiceTest : public testing::AnalyticsCoreTest {
 protected:
  void SetUp() override {
    StartCore();
    Follow();
  }

  // The subscription belongs to one service object. After Restart, `consent` points to a new one,
  // so a test that still wants the events must call this again.
  void Follow() {
    consent->ConsentChanged.Add([this](ConsentTypes type) { changes.push_back(type); });
  }

  std::vector<ConsentTypes> changes;
};

TEST_F(UserConsentServiceTest, AFreshInstallHasBothQuestionsOpen) {
  EXPECT_TRUE(consent->IsInitialized());
  EXPECT_EQ(consent->GdprAccepted(), ConsentStatus::Undefined);
  EXPECT_EQ(consent->AgeRestrictedAccepted(), ConsentStatus::Undefined);
  // The number itself matters, since the save game stores statuses as numbers: -1 is open, 0 is
  // denied, 1 is accepted. Renumbering the enum would change the meaning of records already saved.
  EXPECT_EQ(static_cast<int>(consent->GetConsentStatus(ConsentTypes::AgeRestricted)), -1);
  EXPECT_THAT(consent->GetNecessaryConsent(),
              ElementsAre(ConsentTypes::GDPR, ConsentTypes::AgeRestricted));
  EXPECT_EQ(consent->GetSaveData(), R"({"GdprAccepted":-1,"AgeRestrictedAccepted":-1})");
}

// The second "true" raises nothing because the status stays as it was. The later "false" does, so
// of three calls two are announced.
TEST_F(UserConsentServiceTest, RaisesAChangeOnlyWhenTheAnswerChanges) {
  consent->SetConsentStatus(ConsentTypes::GDPR, true);
  consent->SetConsentStatus(ConsentTypes::GDPR, true);
  EXPECT_THAT(changes, ElementsAre(ConsentTypes::GDPR));
  consent->SetConsentStatus(ConsentTypes::GDPR, false);
  EXPECT_THAT(changes, ElementsAre(ConsentTypes::GDPR, ConsentTypes::GDPR));
  EXPECT_EQ(consent->GdprAccepted(), ConsentStatus::Denied);
  EXPECT_THAT(consent->GetNecessaryConsent(), ElementsAre(ConsentTypes::AgeRestricted))
      << "a denial is an answer too";
}

TEST_F(UserConsentServiceTest, AcceptingBothClosesTheQuestionsInOrder) {
  consent->SetConsentStatus(ConsentTypes::GDPR, true);
  consent->SetConsentStatus(ConsentTypes::AgeRestricted, true);
  EXPECT_THAT(changes, ElementsAre(ConsentTypes::GDPR, ConsentTypes::AgeRestricted));
  EXPECT_THAT(consent->GetNecessaryConsent(), IsEmpty());
  EXPECT_EQ(consent->GetSaveData(), R"({"GdprAccepted":1,"AgeRestrictedAccepted":1})");
}

TEST_F(UserConsentServiceTest, TheAnswersComeBackFromTheSaveGameWithoutAnEvent) {
  consent->SetConsentStatus(ConsentTypes::GDPR, true);
  consent->SetConsentStatus(ConsentTypes::AgeRestricted, false);
  Restart();
  changes.clear();
  Follow();
  EXPECT_EQ(consent->GdprAccepted(), ConsentStatus::Accepted);
  EXPECT_EQ(consent->AgeRestrictedAccepted(), ConsentStatus::Denied);
  // One answer was yes and the other no, and neither question is open: a stored denial must not be
  // asked again.
  EXPECT_THAT(consent->GetNecessaryConsent(), IsEmpty())
      << "the open questions follow the loaded record";
  EXPECT_THAT(changes, IsEmpty());
}

TEST_F(UserConsentServiceTest, AChangedAnswerIsSavedAtOnceAndARepeatedOneIsNot) {
  // The counters are read before the answer, so the checks compare growth and do not depend on how
  // often the start itself wrote. Flushes are counted apart from writes, because a written value
  // that is not flushed may still be lost with the process.
  const int writes = store.stringWrites, flushes = store.flushes;
  consent->SetConsentStatus(ConsentTypes::GDPR, true);
  EXPECT_GT(store.stringWrites, writes) << "the answer waits for the next save";
  EXPECT_GT(store.flushes, flushes);
  const int afterAnswer = store.stringWrites;
  consent->SetConsentStatus(ConsentTypes::GDPR, true);
  EXPECT_EQ(store.stringWrites, afterAnswer) << "an unchanged answer saved again";

  // A new run over the store as it was right after the answer, before any quit or pause saved.
  const testing::MemoryPreferenceStore atTheAnswer = store;
  // The service goes away with the core, so the pointer is cleared first. The copy is put back
  // after the shutdown, which wipes out whatever the shutdown wrote; the other order would let it
  // through.
  consent = nullptr;
  core->Shutdown();
  analyticsCreator.reset();
  analytics.reset();
  store = atTheAnswer;
  core = MakeCore();
  StartCore();
  EXPECT_EQ(consent->GdprAccepted(), ConsentStatus::Accepted);
}

// The exception from the subscriber travels through SetConsentStatus to its caller, yet the answer
// has reached the store by then. Code that changes the order of saving and notifying must keep
// this true.
TEST_F(UserConsentServiceTest, AFailingSubscriberDoesNotCostTheAnswer) {
  consent->ConsentChanged.Add([](ConsentTypes) { throw std::runtime_error("subscriber"); });
  const int writes = store.stringWrites;
  EXPECT_THROW(consent->SetConsentStatus(ConsentTypes::AgeRestricted, false), std::runtime_error);
  EXPECT_GT(store.stringWrites, writes);
}

TEST_F(UserConsentServiceTest, ReadsMissingOrUnknownStatusesAsUndefined) {
  struct Case {
    const char* stored;
    ConsentStatus gdpr;
    ConsentStatus age;
  };
  // The records are loaded one after another into the same service. The first leaves GDPR accepted
  // and the empty one then reads as undefined, so a missing key resets the status and does not
  // keep the old one. The number 7 is no known status and counts as undefined, while the name
  // "Accepted" is understood as well as the number.
  for (const Case& c :
       {Case{R"({"GdprAccepted":1})", ConsentStatus::Accepted, ConsentStatus::Undefined},
        Case{R"({})", ConsentStatus::Undefined, ConsentStatus::Undefined},
        Case{R"({"GdprAccepted":0,"AgeRestrictedAccepted":7})", ConsentStatus::Denied,
             ConsentStatus::Undefined},
        Case{R"({"GdprAccepted":"Accepted","AgeRestrictedAccepted":null})", ConsentStatus::Accepted,
             ConsentStatus::Undefined}}) {
    SCOPED_TRACE(c.stored);
    consent->LoadSaveDataWrapper(SaveDataWrapper(std::string(c.stored), 1));
    EXPECT_EQ(consent->GdprAccepted(), c.gdpr);
    EXPECT_EQ(consent->AgeRestrictedAccepted(), c.age);
  }
  EXPECT_THAT(changes, IsEmpty());
}

// A record that cannot be read opens the questions again, even though an answer was held in
// memory. On a reload, passing no record does the same without a parse error. Neither path raises
// a change event, so code that follows ConsentChanged has to read the statuses again after a load.
TEST_F(UserConsentServiceTest, ADamagedRecordAsksAgainAndAReloadWithoutOneStartsOver) {
  consent->SetConsentStatus(ConsentTypes::GDPR, true);
  testing::DevLogCapture errors;
  consent->LoadSaveDataWrapper(SaveDataWrapper(std::string("{broken"), 1));
  EXPECT_EQ(consent->GdprAccepted(), ConsentStatus::Undefined);
  ASSERT_EQ(errors.lines.size(), 1u);
  EXPECT_THAT(errors.lines[0].tag, ::testing::EndsWith("[UserConsent]"));
  EXPECT_THAT(errors.lines[0].message,
              ::testing::EndsWith("asking again: the consent record is not a JSON object"));

  consent->ReloadSaveDataWrapper(SaveDataWrapper(std::string(R"({"GdprAccepted":1})"), 1));
  EXPECT_EQ(consent->GdprAccepted(), ConsentStatus::Accepted);
  consent->ReloadSaveDataWrapper(std::nullopt);
  EXPECT_EQ(consent->GdprAccepted(), ConsentStatus::Undefined);
  EXPECT_THAT(consent->GetNecessaryConsent(),
              ElementsAre(ConsentTypes::GDPR, ConsentTypes::AgeRestricted));
  EXPECT_THAT(changes, ElementsAre(ConsentTypes::GDPR)) << "only the answer raised an event";
}

TEST_F(UserConsentServiceTest, RefusesAnUnknownConsentTypeBeforeChangingAnything) {
  const auto unknown = static_cast<ConsentTypes>(2);
  // A try block is used because EXPECT_THROW checks just the type, and here the parameter name and
  // the offending value in the message matter too.
  try {
    consent->SetConsentStatus(unknown, true);
    FAIL() << "an unknown type was accepted";
  } catch (const platform::ArgumentOutOfRangeError& error) {
    EXPECT_EQ(error.ParamName(), "consentType");
    EXPECT_THAT(error.what(), ::testing::HasSubstr("2"));
  }
  EXPECT_THROW((void)consent->GetConsentStatus(unknown), platform::ArgumentOutOfRangeError);
  // This tries a value below the enum's range, where the ones before lay above it.
  EXPECT_THROW((void)consent->GetConsentText(static_cast<ConsentTypes>(-1)),
               platform::ArgumentOutOfRangeError);
  EXPECT_THAT(changes, IsEmpty());
  EXPECT_EQ(consent->GetSaveData(), R"({"GdprAccepted":-1,"AgeRestrictedAccepted":-1})");
}

TEST_F(UserConsentServiceTest, HandsOutTheTextsOfItsSettings) {
  EXPECT_EQ(consent->GetConsentText(ConsentTypes::GDPR), "GdprText") << "a new asset's placeholder";
  EXPECT_EQ(consent->GetConsentText(ConsentTypes::AgeRestricted), "AgeRestrictedText");
  // The text is changed after the service was made and the next call returns the new one, so the
  // service reads its settings object at the time of the call. That object must live as long as
  // the service.
  consentSettings.GdprText = "We use your data.";
  EXPECT_EQ(consent->GetConsentText(ConsentTypes::GDPR), "We use your data.");
}

// No core runs in this test. The missing settings are reported once, from the constructor, and
// cost just the texts: an answer can still be given and read back.
TEST(UserConsentServiceWithoutSettings, LogsAndWorksWithoutTexts) {
  testing::DevLogCapture errors;
  UserConsentService service(nullptr);
  ASSERT_EQ(errors.lines.size(), 1u);
  EXPECT_EQ(errors.lines[0].message, "Settings are null!");
  EXPECT_THAT(errors.lines[0].tag, ::testing::EndsWith("[UserConsent]"));
  EXPECT_EQ(service.GetConsentText(ConsentTypes::GDPR), "");
  service.SetConsentStatus(ConsentTypes::GDPR, true);
  EXPECT_EQ(service.GdprAccepted(), ConsentStatus::Accepted);
}

// Disable does not lock the service: the answer stays readable, and a new one is still taken and
// announced. Callers that want to stop must look at IsInitialized themselves.
TEST_F(UserConsentServiceTest, DisableOnlyClearsTheFlag) {
  consent->SetConsentStatus(ConsentTypes::GDPR, true);
  consent->Disable();
  EXPECT_FALSE(consent->IsInitialized());
  EXPECT_EQ(consent->GdprAccepted(), ConsentStatus::Accepted);
  consent->SetConsentStatus(ConsentTypes::GDPR, false);
  EXPECT_THAT(changes, ElementsAre(ConsentTypes::GDPR, ConsentTypes::GDPR));
}

// A game with the consent service over the SQLite store in `file`, as the program runs it.
struct ConsentGame {
  // If the file cannot be opened, the constructor returns early and `consent` stays null, so users
  // of this type must test it first. On success the preferences, the adapter over them and the
  // creator are in place before Initialize, which loads the record through them.
  explicit ConsentGame(const std::filesystem::path& file) {
    auto opened = engine::Preferences::Open(file);
    if (!opened.ok()) return;
    preferences = std::move(opened.value());
    store = std::make_unique<EnginePreferencesAdapter>(*preferences);
    core.saveSettings.secure.encrypted = false;
    core.SetPreferenceStore(store.get());
    creator.settings = &settings;
    core.serviceCreators = {&creator};
    UnbiasedTime::Instance();
    world.Step();
    core.Initialize();
    consent = Core::GetService<UserConsentService>();
  }
  // The shutdown runs in the destructor's body, while the members are still alive. That matters
  // because the core holds bare pointers to the store and the creator, and the creator is declared
  // after the core and so destroyed before it.
  ~ConsentGame() { core.Shutdown(); }

  testing::OfflineClock clock;
  engine::testing::TestWorld world{testing::CoreWorldOptions()};
  std::unique_ptr<engine::Preferences> preferences;
  std::unique_ptr<EnginePreferencesAdapter> store;
  Core core;
  UserConsentSettings settings;
  UserConsentServiceCreator creator;
  UserConsentService* consent = nullptr;
};

// The player answers and the system kills the game straight away (a phone reclaiming memory, a
// page reloaded): no quit, no pause, no auto-save comes. The next start must not ask again.
TEST(UserConsentDurability, AnAnswerSurvivesAKillRightAfterIt) {
  testing::TempDir dir("velmora-consent-");
  const std::filesystem::path file = dir.path() / "preferences.sqlite";
  // The child uses this pipe to say that both answers have been given, so the kill needs no
  // guessed waiting time.
  int pipes[2];
  ASSERT_EQ(pipe(pipes), 0);
  // The fork comes before a game exists in this process. SQLite connections must not be carried
  // across a fork, so the child opens its own and the parent opens one after the child is dead.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipes[0]);
    {
      ConsentGame game(file);
      // _exit skips destructors and exit handlers, so the child does not run the test program's
      // own clean-up a second time. The codes 3 and 4 tell a failed start from a failed write.
      if (game.consent == nullptr) _exit(3);
      game.consent->SetConsentStatus(ConsentTypes::GDPR, true);
      game.consent->SetConsentStatus(ConsentTypes::AgeRestricted, false);
      const char answered = 1;
      if (write(pipes[1], &answered, 1) != 1) _exit(4);
      // Waiting here keeps the game object from being destroyed, which would shut the core down
      // and perhaps save. The loop is needed because pause returns after a handled signal.
      for (;;) pause();
    }
  }
  // The parent must close its own writing end before it reads. Otherwise a child that dies early
  // would leave the read waiting forever, since the pipe would still have an open writer.
  close(pipes[1]);
  char answered = 0;
  const bool reported = read(pipes[0], &answered, 1) == 1;
  close(pipes[0]);
  // SIGKILL cannot be caught, so no code of the child runs after it. If the child has already
  // exited by itself, it still waits to be collected, and waitpid then gives its exit code.
  kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // The checks stand after the kill and the wait, so a failed one leaves no child process behind.
  ASSERT_TRUE(reported) << "the game did not start (exit " << WEXITSTATUS(status) << ")";
  ASSERT_TRUE(WIFSIGNALED(status));

  // This plays the next start over the same file. The dead child's file locks went with it, and
  // what is found here was written during the SetConsentStatus calls.
  ConsentGame next(file);
  ASSERT_NE(next.consent, nullptr);
  EXPECT_EQ(next.consent->GdprAccepted(), ConsentStatus::Accepted);
  EXPECT_EQ(next.consent->AgeRestrictedAccepted(), ConsentStatus::Denied);
  EXPECT_THAT(next.consent->GetNecessaryConsent(), IsEmpty());
}

}  // namespace
}  // namespace velmora
