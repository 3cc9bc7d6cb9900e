#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "engine/preferences.h"
#include "persistence/engine_preferences_adapter.h"
#include "persistence/save_game_manager.h"
#include "tests/persistence/persistence_fakes.h"
#include "tests/persistence/temp_dir.h"

namespace velmora {
namespace {

std::string Content(int32_t n) {
  return "save " + std::to_string(n) + " " + std::string(2000, 'x');
}

// Child side: saves 1, 2, 3 ... and reports each completed save on `report`. Never returns.
[[noreturn]] void SaveForever(const std::filesystem::path& file, int report) {
  auto opened = engine::Preferences::Open(file);
  if (!opened) _exit(3);
  auto preferences = std::move(opened).value();
  EnginePreferencesAdapter store(*preferences);
  SaveGameManagerSettings settings;
  settings.secure = testing::TestStorageSettings();
  SaveGameManager manager(settings, store, [] { return 0.0f; });
  testing::FakeHandler handler("Progress");
  manager.RegisterSaveGameHandler(&handler);
  manager.CreateOrLoadSaveData(false);
  int32_t n = 0;
  if (handler.content && handler.content->rfind("save ", 0) == 0)
    n = std::stoi(handler.content->substr(5));
  for (int i = 0; i < 1000000; ++i) {
    handler.Change(Content(++n));
    if (!manager.SaveGame()) _exit(4);
    if (write(report, &n, sizeof n) != sizeof n) _exit(5);
  }
  _exit(0);
}

// The save number the store holds now, or 0 for none; -1 when the store does not load.
int32_t StoredSave(const std::filesystem::path& file) {
  auto opened = engine::Preferences::Open(file);
  if (!opened) return -1;
  auto preferences = std::move(opened).value();
  EnginePreferencesAdapter store(*preferences);
  testing::LogCapture log;
  SecureStorage storage(testing::TestStorageSettings(), store);
  storage.Initialize();
  if (log.Errors() > 0) return -1;  // a slot that does not decode
  const auto block = storage.GetObject<SaveDataWrapper>("Progress", std::nullopt);
  if (!block) return 0;
  if (!block->data || block->data->rfind("save ", 0) != 0) return -1;
  const int32_t n = std::stoi(block->data->substr(5));
  return *block->data == Content(n) ? n : -1;
}

// A process killed at any moment while saving loses at most the save in progress.
TEST(CrashSafety, AKilledSaveLeavesTheLastCompletedSaveOrTheOneInProgress) {
  testing::TempDir dir;
  const auto file = dir.path() / "preferences.sqlite";
  std::mt19937 random(20261222);
  int32_t lastReported = 0;
  int inProgressKept = 0;  // rounds where the interrupted save had already been committed
  for (int round = 0; round < 25; ++round) {
    int pipes[2];
    ASSERT_EQ(pipe(pipes), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipes[0]);
      SaveForever(file, pipes[1]);
    }
    close(pipes[1]);
    // Let a few saves complete, then kill at a random moment inside the next ones.
    const int wanted = 1 + static_cast<int>(random() % 4);
    for (int seen = 0; seen < wanted;) {
      int32_t n = 0;
      const ssize_t got = read(pipes[0], &n, sizeof n);
      if (got != sizeof n) break;
      lastReported = n;
      ++seen;
    }
    usleep(static_cast<useconds_t>(random() % 3000));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    int32_t n = 0;
    while (read(pipes[0], &n, sizeof n) == sizeof n) lastReported = n;
    close(pipes[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child ended by itself: " << WEXITSTATUS(status);

    const int32_t stored = StoredSave(file);
    ASSERT_TRUE(stored == lastReported || stored == lastReported + 1)
        << "round " << round << ": stored save " << stored << ", last completed " << lastReported;
    if (stored == lastReported + 1) ++inProgressKept;
    lastReported = stored;
  }
  RecordProperty("InProgressSavesKept", inProgressKept);
  EXPECT_GT(lastReported, 25) << "the children saved too little to exercise the kills";
}

}  // namespace
}  // namespace velmora
