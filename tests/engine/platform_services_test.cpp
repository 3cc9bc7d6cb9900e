/*
 * Exercises the engine's services against the real system: SQLite files, permissions, links,
 * FIFOs, descriptors, child processes and stderr. Tests build their files in a directory of their
 * own, call the service, and often compare a file's bytes from before and after, so that a refusal
 * is shown to change nothing. Several tests alter state that belongs to the whole process, such as
 * the umask, the descriptor limit, PATH, the URL opener, the shared preferences and the log
 * settings. They put it back at their end, because later tests in the same process rely on the
 * defaults. Operations that could block for ever run under a time limit, so a hang shows up as a
 * failed test.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <thread>

#include "engine/instance_lock.h"
#include "engine/private_files.h"
#include "engine/testing/bounded_call.h"
#include "engine/testing/test_world.h"
#include "tests/persistence/temp_dir.h"

namespace velmora::engine {
namespace {

// A fresh directory for one test, deleted with its contents when the object goes out of scope.
// Declare it before the stores that live in it: locals are destroyed in reverse order, so the
// stores then close while their files still exist.
class TempDir {
 public:
  TempDir() {
    // The process id keeps test processes running side by side apart, and the counter does so for
    // directories within one process: velmora_prefs_4711_0, then velmora_prefs_4711_1.
    path_ = std::filesystem::temp_directory_path() /
            ("velmora_prefs_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++));
    // Process ids are reused, so a killed run may have left a directory of the same name; its
    // files must not leak into this test.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  // Joining with an empty name gives the directory itself with a trailing separator, which is how
  // the tests below get at its path.
  std::filesystem::path operator/(const char* name) const { return path_ / name; }

 private:
  static inline int counter_ = 0;
  std::filesystem::path path_;
};

// Reads the raw bytes, without text conversion, so that two results can be compared exactly. A
// file that cannot be opened reads as an empty string, the same as an empty file.
std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The store at `file`; a store that does not open fails the test with the reason (null then).
std::unique_ptr<Preferences> OpenStore(const std::filesystem::path& file) {
  auto opened = Preferences::Open(file);
  if (!opened) {
    ADD_FAILURE() << opened.error();
    return nullptr;
  }
  // The pointer has a single owner, so it has to be moved out of the result; the rvalue call is
  // what allows that.
  return std::move(opened).value();
}

// Takes one store through several closings and openings. What is read back comes from the file,
// since the object that wrote it is gone by then.
TEST(Preferences, FlushedValuesSurviveReopening) {
  TempDir dir;
  {
    // The folder "nested" does not exist yet, so opening must also create the parent folder.
    auto prefs = OpenStore(dir / "nested/prefs.sqlite");
    ASSERT_TRUE(prefs);
    prefs->SetString("name", "Ada");
    prefs->SetInt("level", 7);
    prefs->SetFloat("volume", 0.25f);
    prefs->SetString("gone", "x");
    ASSERT_TRUE(prefs->Flush());
    // "gone" is already in the file at this point, so the deletion itself has to be written;
    // dropping the key from memory alone would let it come back on reopening.
    prefs->DeleteKey("gone");
    prefs->SetInt("level", 8);
    ASSERT_TRUE(prefs->Flush());
    prefs->SetString("unflushed", "kept by the destructor's flush");
  }
  auto prefs = OpenStore(dir / "nested/prefs.sqlite");
  ASSERT_TRUE(prefs);
  EXPECT_EQ(prefs->GetString("name"), "Ada");
  EXPECT_EQ(prefs->GetInt("level"), 8);
  EXPECT_EQ(prefs->GetFloat("volume"), 0.25f);
  EXPECT_FALSE(prefs->HasKey("gone"));
  EXPECT_EQ(prefs->GetString("unflushed"), "kept by the destructor's flush");
  // A key holds one kind; reading another kind gives the default.
  EXPECT_EQ(prefs->GetInt("name", -1), -1);
  EXPECT_EQ(prefs->GetString("level", "none"), "none");
  // The deletion and the new key go into the same flush, so their order counts: "fresh" must
  // outlive a DeleteAll that came before it.
  prefs->DeleteAll();
  prefs->SetInt("fresh", 1);
  ASSERT_TRUE(prefs->Flush());
  // Closes the first store before the second one opens. The assignment alone would run OpenStore
  // while the old connection was still there.
  prefs.reset();
  prefs = OpenStore(dir / "nested/prefs.sqlite");
  EXPECT_FALSE(prefs->HasKey("name"));
  EXPECT_EQ(prefs->GetInt("fresh"), 1);
}

// Writing back what a key already holds must not cost a transaction and a sync of the file (the
// game does it for every save of unchanged progress): with another connection holding the write
// lock, such a flush still succeeds.
TEST(Preferences, ValuesItAlreadyHoldsNeedNoWrite) {
  TempDir dir;
  auto prefs = OpenStore(dir / "prefs.sqlite");
  ASSERT_TRUE(prefs);
  prefs->SetString("name", "Ada");
  prefs->SetInt("level", 7);
  prefs->SetFloat("volume", 0.25f);
  prefs->SetFloat("zero", 0.0f);
  ASSERT_TRUE(prefs->Flush());

  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(prefs->file().c_str(), &other), SQLITE_OK);
  // IMMEDIATE takes the write lock at once rather than at the first write, so from here a write
  // through `prefs` would find the database busy.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  prefs->SetString("name", "Ada");
  prefs->SetInt("level", 7);
  prefs->SetFloat("volume", 0.25f);
  EXPECT_TRUE(prefs->Flush()) << "unchanged values were written";
  // The lock has to go before the next flush, which does have something to write.
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  // The same number as another kind, or -0 for 0, is a change to keep.
  prefs->SetString("level", "7");
  // -0.0f == 0.0f is true, so a plain comparison of values would miss this change; the sign bit
  // has to count.
  prefs->SetFloat("zero", -0.0f);
  ASSERT_TRUE(prefs->Flush());
  prefs.reset();
  prefs = OpenStore(dir / "prefs.sqlite");
  EXPECT_EQ(prefs->GetString("level"), "7");
  // The default of 1.0f has no sign bit, so a missing key fails here just as a stored +0 would.
  EXPECT_TRUE(std::signbit(prefs->GetFloat("zero", 1.0f)));
}

TEST(Preferences, ANewStoreIsBuiltAsideAndAHalfBuiltOneFromADeadRunIsReplaced) {
  TempDir dir;
  // What a run killed while building the store leaves beside it: never the store itself.
  std::ofstream(dir / "prefs.sqlite.new") << "half a page of a store";
  {
    auto prefs = OpenStore(dir / "prefs.sqlite");
    ASSERT_TRUE(prefs);
    // Once the store is open, the file it was built in is gone from beside it, and so is the dead
    // run's leftover.
    EXPECT_FALSE(std::filesystem::exists(dir / "prefs.sqlite.new"));
    prefs->SetInt("level", 3);
    ASSERT_TRUE(prefs->Flush());
  }
  // Starts in the write-ahead log (byte 18 of the header is 2), so that a commit is one sync.
  const std::string header = ReadAll(dir / "prefs.sqlite").substr(0, 20);
  // The magic is 15 characters and a NUL. The length is given because a string built from the
  // literal alone would stop before that NUL and be one byte short.
  ASSERT_EQ(header.substr(0, 16), std::string("SQLite format 3\0", 16));
  EXPECT_EQ(header[18], 2);
  // Byte 18 is the format version for writing and byte 19 the one for reading; a database in
  // write-ahead-log mode has 2 in both.
  EXPECT_EQ(header[19], 2);
  auto prefs = OpenStore(dir / "prefs.sqlite");
  ASSERT_TRUE(prefs);
  EXPECT_EQ(prefs->GetInt("level"), 3);
}

// Each case produces an unusable file. It is then opened directly and as the shared store, and its
// bytes must be the same after both.
TEST(Preferences, ADamagedOrForeignFileIsReportedAndNeverOverwritten) {
  TempDir dir;
  struct Case {
    const char* name;
    // Leaves the unusable file at the given path, which is free when this is called.
    std::function<void(const std::filesystem::path&)> make;
  };
  const Case cases[] = {
      {"not a database",
       [](const std::filesystem::path& p) {
         std::ofstream(p) << "hello, this is not SQLite at "
                             "all.................................................................."
                             ".......................................";
       }},
      {"truncated database",
       [](const std::filesystem::path& p) {
         {
           // The inner block closes the store, so that its rows are in the file before the bytes
           // are read and damaged.
           auto prefs = OpenStore(p);
           for (int i = 0; i < 300; ++i) {
             std::string key = "k";
             key += std::to_string(i);
             prefs->SetString(key, std::string(200, 'x'));
           }
         }
         std::string bytes = ReadAll(p);
         // Offset 100 is just past SQLite's file header, so the magic string stays intact and the
         // file still looks like a database at first glance.
         bytes[100] ^= 0x5A;  // header damage
         bytes.resize(bytes.size() / 2);
         std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
       }},
      // A sound database whose one row has a kind no store writes (from the fuzz corpus): found
      // only after reading rows, when the store used to have switched the file's journal mode.
      {"a row of an unknown kind",
       [](const std::filesystem::path& p) {
         const std::string seed = ReadAll(std::filesystem::path(VELMORA_SOURCE_DIR) /
                                          "fuzz/engine/preferences/corpus/fuzz_engine_preferences/"
                                          "whole_unknown_kind");
         // The seed's first byte is not part of the database, so the file starts from the second.
         // With an empty seed, as when the corpus file cannot be read, substr throws, and the case
         // fails instead of running on an empty file.
         std::ofstream(p, std::ios::binary) << seed.substr(1);
       }},
      {"another program's database",
       [](const std::filesystem::path& p) {
         { auto prefs = OpenStore(p); }
         // Rename the table through a second connection so the file is sound but foreign.
         std::string bytes = ReadAll(p);
         // The name is replaced in the raw bytes. Both words have 11 letters, so nothing in the
         // file moves and its page layout stays valid.
         auto pos = bytes.find("preferences");
         while (pos != std::string::npos) {
           bytes.replace(pos, 11, "spreadsheet");
           // The search goes on from the replaced spot. The new word does not contain the old one,
           // so the loop ends.
           pos = bytes.find("preferences", pos);
         }
         std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto file = dir / "store.sqlite";
    // The cases share one directory. What the previous case left would otherwise be opened by the
    // cases that begin with a sound store.
    std::filesystem::remove(file);
    c.make(file);
    std::string before = ReadAll(file);
    const auto refused = Preferences::Open(file);
    ASSERT_FALSE(refused);
    // The message has to name the file, since that is how a player can tell which one is meant.
    EXPECT_NE(refused.error().find("store.sqlite"), std::string::npos) << refused.error();
    EXPECT_EQ(ReadAll(file), before);

    LogCapture log;
    // A refused shared store is not fatal: the call returns false and logs the reason, and
    // Shared() goes on working without a file.
    EXPECT_FALSE(Preferences::OpenShared(file));
    EXPECT_TRUE(log.Contains(LogType::Error, "Preferences: "));
    Preferences::Shared().SetInt("still works", 1);  // in memory only
    EXPECT_EQ(Preferences::Shared().GetInt("still works"), 1);
    // Flush reports success even with no file behind the store, so callers who need to know
    // whether values will last must ask persistent().
    EXPECT_TRUE(Preferences::Shared().Flush());
    EXPECT_FALSE(Preferences::Shared().persistent());
    // The shared store outlives this loop, so it is dropped here; the next case would otherwise
    // start with this one's value.
    Preferences::ResetShared();
    EXPECT_EQ(ReadAll(file), before);
  }
}

// Feeds the wording function directly, so that failures which are hard to stage, such as a full
// disk, are covered too. SQLITE_OK, where SQLite itself reports no error, must also read as
// damage.
TEST(Preferences, WhyAStoreIsRefusedFollowsSqlitesErrorCode) {
  const struct {
    // May be an extended code: SQLITE_IOERR_WRITE is 778, whose low byte, 10, is the primary code
    // SQLITE_IOERR.
    int code;
    const char* says;
  } cases[] = {
      {SQLITE_OK, "is damaged or not a preference store"},
      {SQLITE_CORRUPT, "is damaged or not a preference store"},
      {SQLITE_NOTADB, "is damaged or not a preference store"},
      {SQLITE_FULL, "the disk is full"},
      {SQLITE_IOERR_WRITE, "an I/O error"},
      {SQLITE_BUSY, "is locked by another program"},
      {SQLITE_LOCKED, "is locked by another program"},
      {SQLITE_CANTOPEN, "cannot be opened"},
      {SQLITE_NOMEM, "out of memory"},
      {SQLITE_READONLY, "may not be written"},
  };
  for (const auto& c : cases) {
    const std::string line = DescribeStoreFailure("s.sqlite", c.code, "detail");
    EXPECT_NE(line.find(c.says), std::string::npos) << c.code << ": " << line;
    EXPECT_NE(line.find("s.sqlite"), std::string::npos) << line;
    EXPECT_NE(line.find("(detail); it is left untouched"), std::string::npos) << line;
    // Only the first three codes may speak of damage. A lock, a full disk or missing rights say
    // nothing about the contents of the store.
    if (c.code != SQLITE_OK && c.code != SQLITE_CORRUPT && c.code != SQLITE_NOTADB) {
      EXPECT_EQ(line.find("damaged"), std::string::npos) << line;
    }
  }
}

TEST(Preferences, AStoreLockedByAnotherProgramIsReportedAsLocked) {
  TempDir dir;
  const auto file = dir / "store.sqlite";
  {
    auto prefs = OpenStore(file);
    prefs->SetInt("a", 1);
  }
  // Another program's connection that keeps the whole file to itself.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  // In write-ahead-log mode BEGIN EXCLUSIVE still lets others read. The exclusive locking mode,
  // set before the first access, is what shuts out readers as well. The UPDATE is not committed,
  // so the rollback below drops it.
  ASSERT_EQ(sqlite3_exec(other,
                         "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; "
                         "UPDATE preferences SET value = 2 WHERE key = 'a';",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  const std::string before = ReadAll(file);
  const auto refused = Preferences::Open(file);
  // The other connection is released before the first ASSERT on the result, which would leave the
  // test early and keep the file locked.
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find("is locked by another program"), std::string::npos)
      << refused.error();
  EXPECT_EQ(refused.error().find("damaged"), std::string::npos) << refused.error();
  EXPECT_EQ(ReadAll(file), before);
  // The refusal leaves nothing behind: the same file opens as soon as the lock is gone.
  EXPECT_TRUE(Preferences::Open(file)) << "once the other program lets go";
}

// Narrows the process to a single free descriptor, so that SQLite can open the main file but fails
// on the next one. The message must then give the system's reason and not blame the store.
TEST(Preferences, TooFewFileDescriptorsAreReportedAsSuch) {
  TempDir dir;
  const auto file = dir / "store.sqlite";
  {
    auto prefs = OpenStore(file);
    prefs->SetInt("a", 1);
  }
  // Room for the store's own file and nothing more: its write-ahead log cannot be opened.
  int top = 0;
  // Ends one above the highest descriptor in use. The iterator's own is counted too and becomes a
  // gap when it closes: with 0, 1 and 2 open and the iterator on 3, `top` is 4.
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    top = std::max(top, std::stoi(entry.path().filename().string()) + 1);
  std::vector<int> held;  // the gaps below `top`, taken so that only descriptors above are free
  // dup returns the lowest free number, so the loop fills the gaps from below. In the example it
  // takes 3 and keeps it, then gets 4, which is not below `top`, closes it and stops.
  for (int fd; (fd = ::dup(0)) >= 0;) {
    if (fd >= top) {
      ::close(fd);
      break;
    }
    held.push_back(fd);
  }
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  rlimit low = limit;
  // The limit is one more than the highest number allowed. With `top` at 4 it becomes 5, which
  // permits 0 to 4 and leaves just 4 free.
  low.rlim_cur = static_cast<rlim_t>(top) + 1;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  const auto refused = Preferences::Open(file);
  // The limit is put back before the result is looked at, because later steps need descriptors
  // too, if only to remove the directory.
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
  for (int fd : held) ::close(fd);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find("cannot be opened"), std::string::npos) << refused.error();
  EXPECT_NE(refused.error().find("Too many open files"), std::string::npos) << refused.error();
  EXPECT_EQ(refused.error().find("damaged"), std::string::npos) << refused.error();
}

// A store planted as a link would have SQLite write the player's save wherever the link points
// (and a FIFO would hold the game in its first read for ever): each is refused, naming the file,
// and what the link points to is left as it was.
TEST(Preferences, AStoreOrCompanionThatIsALinkOrNoFileIsRefusedAndLeftAlone) {
  struct Case {
    const char* name;
    const char* planted;  // the name in the data folder made a link to the outside store
    bool fifo;            // a FIFO there instead of a link
    // What the error says right after the data folder's path, beginning with the name of the file
    // at fault.
    std::string expected;
  };
  const Case cases[] = {
      {"the store is a link", "preferences.sqlite", false,
       "preferences.sqlite is a symbolic link, which is not followed"},
      {"its write-ahead log is a link", "preferences.sqlite-wal", false,
       "preferences.sqlite-wal is a symbolic link, which is not followed"},
      {"its shared-memory index is a link", "preferences.sqlite-shm", false,
       "preferences.sqlite-shm is a symbolic link, which is not followed"},
      {"its rollback journal is a link", "preferences.sqlite-journal", false,
       "preferences.sqlite-journal is a symbolic link, which is not followed"},
      {"the store is a FIFO", "preferences.sqlite", true,
       "preferences.sqlite is a FIFO, not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const auto outside = dir / "outside.sqlite";
    {
      // The link's target is a sound store with a value in it, so following the link would
      // succeed; only a refusal keeps it unchanged.
      auto victim = OpenStore(outside);
      ASSERT_TRUE(victim);
      victim->SetString("precious", "yes");
      ASSERT_TRUE(victim->Flush());
    }
    const std::string before = ReadAll(outside);
    std::filesystem::create_directories(dir / "data");
    const auto store = dir / "data" / "preferences.sqlite";
    // Every case but the store itself has a sound store in place.
    if (std::string(c.planted) != "preferences.sqlite") {
      // Closed again at the end of the block, before anything is planted: create_symlink throws if
      // the name is already taken.
      auto sound = OpenStore(store);
      ASSERT_TRUE(sound);
    }
    const auto planted = dir / "data" / c.planted;
    if (c.fifo) {
      ASSERT_EQ(::mkfifo(planted.c_str(), 0600), 0);
    } else {
      std::filesystem::create_symlink(outside, planted);
    }
    // Opening a FIFO can wait for ever for its other end. The limit turns that into a failure
    // here, and the returned text tells a refusal from a store that was opened or even written.
    const auto call = testing::CallWithin(std::chrono::seconds(10), [&]() -> std::string {
      auto opened = Preferences::Open(store);
      if (!opened) return opened.error();
      opened.value()->SetString("written", "through the link");
      return opened.value()->Flush() ? "opened and written" : "opened";
    });
    ASSERT_TRUE(call.finished) << "still waiting after 10 s";
    // The empty last part adds the separator, so the text looked for is the full path of the
    // planted file followed by the reason.
    EXPECT_NE(call.result.find((dir / "data" / "").string() + c.expected), std::string::npos)
        << call.result;
    // Compared inside EXPECT_TRUE so that a failure prints the message and not the bytes of two
    // databases.
    EXPECT_TRUE(ReadAll(outside) == before) << "the store outside the data folder was written";
    // The link must also still be a link: replacing it with a new store would spare the target but
    // destroy what was there.
    EXPECT_TRUE(std::filesystem::is_symlink(planted) || c.fifo);
  }
}

// Counts the entries of /proc/self/fd, among them the one the iterator itself holds. The number is
// therefore one too high each time, and only the difference between two calls means anything.
int OpenDescriptors() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    ++count;
  return count;
}

TEST(Preferences, ADamagedStoreLeavesNoConnectionOpen) {
  TempDir dir;
  const auto file = dir / "store.sqlite";
  {
    auto prefs = OpenStore(file);
    for (int i = 0; i < 300; ++i)
      prefs->SetString(std::string("k").append(std::to_string(i)), std::string(200, 'x'));
  }
  // A sound header with damaged pages: the integrity check itself runs and reports, so the
  // failure comes while its statement is open.
  std::string bytes = ReadAll(file);
  // Flips bits in one byte out of 997, at 5000, 5997, 6994 and so on. The bytes before 5000 stay
  // as they are, which keeps the file header sound.
  for (std::size_t i = 5000; i < bytes.size(); i += 997) bytes[i] ^= 0x5A;
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
  // One refused open comes before the count, so that anything opened once and then kept by the
  // process is already in `before`.
  EXPECT_FALSE(Preferences::Open(file));
  const int before = OpenDescriptors();
  // Repeating makes a leak plain: one descriptor lost per attempt would raise the count by 20.
  for (int i = 0; i < 20; ++i) EXPECT_FALSE(Preferences::Open(file));
  EXPECT_EQ(OpenDescriptors(), before);
}

// Gives the permission bits alone: a regular file's 0100600 becomes 0600. It follows links. If
// stat fails, the test is marked as failed and the result is 0, as the struct starts zeroed.
mode_t ModeOf(const std::filesystem::path& p) {
  struct stat info {};
  EXPECT_EQ(::stat(p.c_str(), &info), 0) << p;
  return info.st_mode & 0777;
}

TEST(PrivateFiles, TheSaveItsJournalAndItsFolderAreTheUsersAlone) {
  TempDir dir;
  // Under this mask, files and folders made with the usual 0666 and 0777 would come out as 0644
  // and 0755, readable by others. The private modes below must therefore come from the code under
  // test.
  const mode_t oldMask = ::umask(022);
  const auto folder = dir / "new" / "data";
  {
    auto prefs = OpenStore(folder / "preferences.sqlite");
    ASSERT_NE(prefs, nullptr);
    EXPECT_EQ(ModeOf(folder), 0700u);
    // Folders created on the way to the data folder have to be private as well, not just the last
    // one.
    EXPECT_EQ(ModeOf(dir / "new"), 0700u);
    EXPECT_EQ(ModeOf(folder / "preferences.sqlite"), 0600u);
    // SQLite makes the journal while a transaction writes; it must not be readable by others
    // even for that moment. Hold one open through a second connection to look at it.
    prefs->SetString("k", "v");
    EXPECT_TRUE(prefs->Flush());
  }
  auto again = OpenStore(folder / "preferences.sqlite");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetString("k"), "v");
  EXPECT_EQ(ModeOf(folder / "preferences.sqlite"), 0600u);

  // The result holds a plain descriptor, which the caller has to close.
  const platform::Result<int> fd = OpenPrivateAppend(folder / "events.jsonl");
  ASSERT_TRUE(fd) << fd.error();
  EXPECT_GE(fd.value(), 0);
  ::close(fd.value());
  EXPECT_EQ(ModeOf(folder / "events.jsonl"), 0600u);
  ::umask(oldMask);
}

// Covers both ways in, appending and creating. The target exists and is writable by this user, so
// the calls fail only because the link is not followed.
TEST(PrivateFiles, SymbolicLinksAreNotFollowed) {
  TempDir dir;
  const auto target = dir / "victim";
  std::ofstream(target) << "precious";
  std::filesystem::create_symlink(target, dir / "events.jsonl");
  std::filesystem::create_symlink(target, dir / "store.sqlite");
  const platform::Result<int> fd = OpenPrivateAppend(dir / "events.jsonl");
  ASSERT_FALSE(fd);
  EXPECT_NE(fd.error().find("events.jsonl"), std::string::npos) << fd.error();
  EXPECT_FALSE(CreatePrivateFile(dir / "store.sqlite"));
  EXPECT_EQ(ReadAll(target), "precious");
}

// Each of these used to block the game in open for ever: a FIFO with no other end.
TEST(PrivateFiles, WhatIsNotARegularFileIsRefusedWithoutWaiting) {
  struct Case {
    const char* name;
    // Puts the obstacle in place; it runs after the folder is made and before `open`.
    std::function<void(const std::filesystem::path&)> plant;  // in the data folder
    std::function<std::string(const std::filesystem::path&)> open;
    std::string expected;  // in the error, after the file's name
  };
  const auto fifo = [](const char* name) {
    return [name](const std::filesystem::path& d) { ::mkfifo((d / name).c_str(), 0600); };
  };
  // Folds the outcome, the kind of failure and the message into one text, so that a case can check
  // all of them with a single comparison.
  const auto lock = [](const std::filesystem::path& d) -> std::string {
    InstanceLock::Failure failure{};
    std::string error;
    if (InstanceLock::Acquire(d, failure, error)) return "locked";
    return (failure == InstanceLock::Failure::Unavailable ? "unavailable: " : "busy: ") + error;
  };
  const auto append = [](const std::filesystem::path& d) -> std::string {
    const platform::Result<int> fd = OpenPrivateAppend(d / "events.jsonl");
    if (!fd) return fd.error();
    ::close(fd.value());
    return "opened";
  };
  const Case cases[] = {
      {"a FIFO as the instance lock", fifo(InstanceLock::kFileName), lock,
       "unavailable: cannot open {dir}/instance.lock: a FIFO, not a regular file"},
      {"a folder as the instance lock",
       [](const std::filesystem::path& d) { std::filesystem::create_directory(d / "instance.lock"); },
       lock, "unavailable: cannot open {dir}/instance.lock: a folder, not a regular file"},
      {"a FIFO as an events file", fifo("events.jsonl"), append,
       "cannot open {dir}/events.jsonl: a FIFO, not a regular file"},
      {"a link as an events file",
       [](const std::filesystem::path& d) {
         // The target does not exist. An open that followed the link with permission to create
         // would make it, which the check for "victim" at the end of the loop would notice.
         std::filesystem::create_symlink(d / "victim", d / "events.jsonl");
       },
       append, "cannot open {dir}/events.jsonl: a symbolic link, which is not followed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::filesystem::path data = dir / "data";
    std::filesystem::create_directories(data);
    c.plant(data);
    const auto call = testing::CallWithin(std::chrono::seconds(10), [&] { return c.open(data); });
    ASSERT_TRUE(call.finished) << "still waiting after 10 s";
    std::string expected = c.expected;
    // Each case has a directory of its own, known only here, so its path is filled in now. The
    // placeholder is 5 characters long and must be in each expected text, as replace throws when
    // find gives npos.
    expected.replace(expected.find("{dir}"), 5, data.string());
    EXPECT_EQ(call.result, expected);
    EXPECT_FALSE(std::filesystem::exists(data / "victim"));
  }
}

// The place stands for a temporary directory where anyone may create names. A folder already there
// is accepted only if it is a real directory, belongs to this user and is closed to others.
TEST(PrivateFiles, AFolderInASharedPlaceMustBeOursAndClosed) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> prepare;
    bool accepted;
  };
  // The name carries the user id, for instance velmora-1000, so that users sharing the place do
  // not collide.
  const std::string own = "velmora-" + std::to_string(::getuid());
  const Case cases[] = {
      {"fresh: made private", [](const std::filesystem::path&) {}, true},
      {"already ours and private",
       [&](const std::filesystem::path& root) { ::mkdir((root / own).c_str(), 0700); }, true},
      {"open to others",
       [&](const std::filesystem::path& root) {
         ::mkdir((root / own).c_str(), 0700);
         ::chmod((root / own).c_str(), 0777);
       },
       false},
      {"a link to elsewhere",
       [&](const std::filesystem::path& root) {
         std::filesystem::create_directory(root / "elsewhere");
         ::chmod((root / "elsewhere").c_str(), 0700);
         // The folder behind the link is this user's with mode 0700 and would pass by itself, so
         // the link is the one reason to refuse.
         std::filesystem::create_directory_symlink(root / "elsewhere", root / own);
       },
       false},
      {"a file", [&](const std::filesystem::path& root) { std::ofstream(root / own) << "x"; },
       false},
      {"another user's",
       [&](const std::filesystem::path& root) {
         ::mkdir((root / own).c_str(), 0700);
         // Giving a folder away needs privileges. Without them it gets mode 0750 instead, and the
         // case must still be refused because the group can get in.
         if (::chown((root / own).c_str(), 65534, 65534) != 0) ::chmod((root / own).c_str(), 0750);
       },
       false},
  };
  for (const Case& c : cases) {
    TempDir root;
    const auto base = root / "";
    c.prepare(base);
    const platform::Result<std::filesystem::path> folder = PrivateFolderIn(base);
    // The error is read only when there is one; on success the message stays empty.
    EXPECT_EQ(folder.ok(), c.accepted) << c.name << ": " << (folder ? "" : folder.error());
    if (folder) {
      EXPECT_EQ(ModeOf(folder.value()), 0700u) << c.name;
    }
  }
}

TEST(Application, TheDataFolderWithoutHomeIsTheUsersOwn) {
  TempDir temp;
  const auto root = temp / "";
  const std::string own = "velmora-" + std::to_string(::getuid());
  std::string error;
  struct Case {
    const char* name;
    // Null and the empty string both count as not set; the cases below use either form.
    const char *xdg, *home, *passwordHome;
    std::filesystem::path expected;
  };
  // The sources are tried in this order. /x, /h and /p only have to come back as text, while the
  // last case really creates its folder under `root`, which the checks after the loop depend on.
  const Case cases[] = {
      {"XDG first", "/x", "/h", "/p", "/x/velmora/spinslice"},
      {"then HOME", "", "/h", "/p", "/h/.local/share/velmora/spinslice"},
      {"then the password database", nullptr, nullptr, "/p", "/p/.local/share/velmora/spinslice"},
      // Never a fixed folder of the temporary directory that another user could make first.
      {"then a private folder in the temporary one", nullptr, "", nullptr, root / own / "spinslice"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Application::DataFolderFor(c.xdg, c.home, c.passwordHome, root, error), c.expected)
        << c.name;
  }
  EXPECT_EQ(ModeOf(root / own), 0700u);
  ::chmod((root / own).c_str(), 0777);  // as if someone else had made it open
  // The folder exists but is now open to others, so there is no place left to use: the result is
  // an empty path, with the reason in `error`.
  EXPECT_EQ(Application::DataFolderFor(nullptr, nullptr, nullptr, root, error), "");
  EXPECT_NE(error.find(own), std::string::npos) << error;
}

TEST(InstanceLock, OneHolderPerFolderUntilItGoes) {
  TempDir dir;
  InstanceLock::Failure failure{};
  std::string error;
  // The folder "data" does not exist yet; acquiring the lock creates it.
  auto first = InstanceLock::Acquire(dir / "data", failure, error);
  ASSERT_TRUE(first.has_value()) << error;
  EXPECT_EQ(ModeOf(dir / "data" / InstanceLock::kFileName), 0600u);
  // This attempt comes from the same process and must be turned away just as one from another
  // process would be.
  auto second = InstanceLock::Acquire(dir / "data", failure, error);
  EXPECT_FALSE(second.has_value());
  EXPECT_EQ(failure, InstanceLock::Failure::Busy);
  EXPECT_NE(error.find("another instance"), std::string::npos) << error;
  // Another folder is free; a moved lock still holds; a released one is free again.
  EXPECT_TRUE(InstanceLock::Acquire(dir / "other", failure, error).has_value());
  // The lock now belongs to `moved`. Resetting `first` destroys a moved-from object, which must
  // not release it, and the attempt that follows proves that it is still held.
  InstanceLock moved = std::move(*first);
  first.reset();
  EXPECT_FALSE(InstanceLock::Acquire(dir / "data", failure, error).has_value());
  { InstanceLock gone = std::move(moved); }
  EXPECT_TRUE(InstanceLock::Acquire(dir / "data", failure, error).has_value()) << error;

  std::ofstream(dir / "plain") << "a file where the folder should be";
  EXPECT_FALSE(InstanceLock::Acquire(dir / "plain", failure, error).has_value());
  // Busy means that someone holds the lock, Unavailable that it could not be tried at all, as with
  // a file where the folder should be.
  EXPECT_EQ(failure, InstanceLock::Failure::Unavailable);
}

TEST(Preferences, AStoreThatCannotBeOpenedIsAClearError) {
  TempDir dir;
  std::string error;
  // A directory exists at the path, so the name is taken but cannot be opened as a database.
  std::filesystem::create_directories(dir / "a_directory");
  const auto refused = Preferences::Open(dir / "a_directory");
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find("a_directory"), std::string::npos) << refused.error();
}

TEST(Log, TaggedLinesSeveritiesExceptionsAndStackTraceModes) {
  LogCapture log;
  Debug::Write(LogType::Warning, "Core", "ready");
  Debug::LogError("plain");
  Debug::LogException(std::runtime_error("bad thing"));
  // Comparing whole lists also shows that each call produced exactly one line of its severity. The
  // tag is put before the text with a colon.
  EXPECT_EQ(log.messages(LogType::Warning), std::vector<std::string>{"Core: ready"});
  EXPECT_EQ(log.messages(LogType::Error), std::vector<std::string>{"plain"});
  EXPECT_EQ(log.messages(LogType::Exception),
            std::vector<std::string>{"std::runtime_error: bad thing"});
  // The numbers themselves are fixed, so reordering the enumeration fails here.
  EXPECT_EQ(static_cast<int>(LogType::Error), 0);
  EXPECT_EQ(static_cast<int>(LogType::Exception), 4);

  LogType types[] = {LogType::Error, LogType::Assert, LogType::Warning, LogType::Log,
                     LogType::Exception};
  // Expects the defaults, which holds as long as no earlier test leaves a mode changed; the loop
  // at the end sets them again for the same reason.
  for (LogType t : types) EXPECT_EQ(Debug::GetStackTraceLogType(t), StackTraceLogType::ScriptOnly);
  Debug::SetStackTraceLogType(LogType::Log, StackTraceLogType::None);
  Debug::SetStackTraceLogType(LogType::Error, StackTraceLogType::Full);
  // Drops the lines from above, so that the next two are at index 0 and 1.
  log.Clear();
  Debug::Log("no stack");
  Debug::LogError("with stack");
  std::vector<LogLine> lines = log.lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].stackTrace.empty());
  EXPECT_FALSE(lines[1].stackTrace.empty());
  for (LogType t : types) Debug::SetStackTraceLogType(t, StackTraceLogType::ScriptOnly);
}

// What reaches stderr while `write` runs, through the default sink.
std::string ConsoleOf(const std::function<void()>& write) {
  // Text still buffered from before belongs on the real stderr and must leave before the
  // descriptor is switched.
  std::fflush(stderr);
  std::FILE* file = std::tmpfile();
  // Keeps the real stderr under another number. Swapping descriptor 2 itself catches output
  // however it is written, through stdio, streams or a direct write.
  const int saved = ::dup(2);
  ::dup2(::fileno(file), 2);
  write();
  // Flushed again while descriptor 2 still points at the file; otherwise buffered text would end
  // up on the real console and be missing from the result.
  std::fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
  // The duplicate shares its file position with the original, which now stands after the last byte
  // written.
  std::rewind(file);
  std::string text;
  // An int, so that EOF stays distinct from a byte of value 255.
  for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
  std::fclose(file);
  return text;
}

TEST(Log, TheConsoleShowsLogLinesOnlyWhenVerboseAndEveryOtherSeverityAlways) {
  auto everySeverity = [] {
    Debug::Log("a trace");
    Debug::LogWarning("a warning");
    Debug::LogError("an error");
    Debug::LogAssertion("an assert");
    Debug::LogException(std::runtime_error("an exception"));
  };
  LogCapture sink(false);  // a sink of its own, console left as it is
  const std::string quiet = ConsoleOf(everySeverity);
  // Only the lowest severity is held back, and this relies on the console not being verbose at the
  // start.
  EXPECT_EQ(quiet.find("Log: a trace"), std::string::npos) << quiet;
  for (const char* line : {"Warning: a warning\n", "Error: an error\n", "Assert: an assert\n",
                           "Exception: std::runtime_error: an exception\n"})
    EXPECT_NE(quiet.find(line), std::string::npos) << line << quiet;
  // Sinks (the in-game console, captures) get every line, whatever the console shows.
  EXPECT_EQ(sink.messages(LogType::Log), std::vector<std::string>{"a trace"});

  Debug::SetConsoleVerbose(true);
  const std::string verbose = ConsoleOf(everySeverity);
  // Switched off before the checks, as the setting is global and other tests expect the quiet
  // console.
  Debug::SetConsoleVerbose(false);
  EXPECT_NE(verbose.find("Log: a trace\n"), std::string::npos) << verbose;
  EXPECT_NE(verbose.find("Error: an error\n"), std::string::npos) << verbose;
}

TEST(Application, IdentityPlatformAndUrls) {
  EXPECT_EQ(Application::identifier(), "com.velmora.spinslice");
  EXPECT_EQ(Application::platform(), RuntimePlatform::LinuxPlayer);
  EXPECT_FALSE(Application::isMobilePlatform());
  std::vector<std::string> opened;
  // Records the addresses instead of starting a browser; a result of true stands for a successful
  // launch.
  Application::SetUrlOpener([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  LogCapture log;
  // The shell characters have to reach the opener unchanged, as part of one plain argument.
  EXPECT_TRUE(Application::OpenURL("https://example.com/privacy?a=1&b=$(reboot)"));
  EXPECT_FALSE(Application::OpenURL("file:///etc/passwd"));
  EXPECT_FALSE(Application::OpenURL("javascript:alert(1)"));
  // Exactly one entry: the two refused schemes were stopped before the opener was called.
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.com/privacy?a=1&b=$(reboot)"});
  EXPECT_TRUE(log.Contains(LogType::Error, "refusing"));
  // The lambda refers to the local `opened`, so it must be taken out before the test returns.
  Application::SetUrlOpener({});

  testing::TestWorld world;
  EXPECT_FALSE(Application::isQuitting());
  // Quit only leaves a request with the world's runtime; the process itself carries on, so the
  // test can look at it.
  Application::Quit();
  EXPECT_TRUE(world.runtime().quitRequested());
}

// The editor's "show in the file browser": the folder, or a file's folder, as one argument.
TEST(Application, OpensAFolderInTheFileBrowser) {
  // A different class from the TempDir above, hence the full name; this one takes a prefix and
  // gives its directory through path().
  const velmora::testing::TempDir dir("velmora-open-");
  std::filesystem::create_directories(dir.path() / "scenes");
  std::ofstream(dir.path() / "scenes" / "level.json") << "{}";
  std::vector<std::string> opened;
  Application::SetUrlOpener([&](const std::string& path) {
    opened.push_back(path);
    return true;
  });
  LogCapture log;
  EXPECT_TRUE(Application::OpenFolder(dir.path() / "scenes"));
  EXPECT_TRUE(Application::OpenFolder(dir.path() / "scenes" / "level.json"));
  // Neither the file nor its folder exists, so the call fails with a log line and the opener is
  // not asked.
  EXPECT_FALSE(Application::OpenFolder(dir.path() / "missing" / "x.json"));
  Application::SetUrlOpener({});
  const std::string scenes = (dir.path() / "scenes").lexically_normal().string();
  // The same folder twice: the first call names it directly, the second names a file inside it.
  EXPECT_EQ(opened, (std::vector<std::string>{scenes, scenes}));
  EXPECT_TRUE(log.Contains(LogType::Error, "no folder"));
}

// Zombie children of this process, read from /proc.
int ZombieChildren() {
  int zombies = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    // Covers entries that are not processes and processes that ended since the directory was
    // listed.
    if (!std::getline(stat, line)) continue;
    // The command name stands in parentheses and may itself hold spaces or a closing one, so the
    // last one marks its end. From "812 (a) b) Z 700" the rest is "Z 700": the state, then the
    // parent's id.
    const auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    int parent = 0;
    rest >> state >> parent;
    if (parent == ::getpid() && state == 'Z') ++zombies;
  }
  return zombies;
}

TEST(Application, OpeningAUrlNeitherWaitsForTheOpenerNorLeavesAZombie) {
  TempDir dir;
  const auto opener = dir / "xdg-open";
  std::ofstream(opener) << "#!/bin/sh\nsleep 1\n";
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  // Copied into a string, because the pointer from getenv may no longer be valid after setenv. An
  // unset PATH is kept as an empty one.
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (dir / "").parent_path().c_str(), 1);
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  EXPECT_TRUE(Application::OpenURL("https://example.com/"));
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500)) << "the frame waited";
  ::setenv("PATH", oldPath.c_str(), 1);
  // The opener ends after a second; it is reaped soon after, without anyone asking.
  const auto limit = Clock::now() + std::chrono::seconds(5);
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  // Polls until the children are gone or the limit passes; the check after the loop decides, so a
  // slow machine gets time without making the test slower elsewhere.
  while (ZombieChildren() > 0 && Clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(ZombieChildren(), 0);
}

// The seeds are fixed, so each run draws the same numbers and the checks cannot fail now and then
// by chance.
TEST(Random, RangesAndSeeds) {
  RandomGenerator a(42), b(42), c(43);
  std::vector<int> sa, sb, sc;
  for (int i = 0; i < 20; ++i) {
    sa.push_back(a.Range(0, 1000));
    sb.push_back(b.Range(0, 1000));
    sc.push_back(c.Range(0, 1000));
  }
  EXPECT_EQ(sa, sb);
  // Twenty draws out of a thousand values: two different seeds agreeing on all of them would mean
  // that the seed is ignored.
  EXPECT_NE(sa, sc);

  RandomGenerator r(7);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    int v = r.Range(-2, 3);
    ASSERT_GE(v, -2);
    ASSERT_LT(v, 3);  // the maximum is excluded
    seen.insert(v);
    float f = r.Range(1.5f, 2.0f);
    ASSERT_GE(f, 1.5f);
    // Unlike the integer form, the float form may return its maximum.
    ASSERT_LE(f, 2.0f);
    float u = r.value();
    ASSERT_GE(u, 0.0f);
    ASSERT_LE(u, 1.0f);
    ASSERT_LE(glm::length(r.insideUnitSphere()), 1.0f);
  }
  // All five values have to turn up, so both ends are checked: -2 can be drawn and 3 cannot.
  EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2}));
  // An empty range gives its bound back instead of failing.
  EXPECT_EQ(r.Range(5, 5), 5);
  for (int i = 0; i < 100; ++i) {
    // The first bound stays the included one even when it is the larger: the results are 3, 4 and
    // 5.
    int v = r.Range(5, 2);  // reversed: (2, 5]
    ASSERT_GT(v, 2);
    ASSERT_LE(v, 5);
  }
  EXPECT_EQ(r.Range(3.0f, 3.0f), 3.0f);
  // The static interface draws from one generator shared by all callers; seeding it again restarts
  // the sequence from its first value.
  Random::InitState(99);
  float first = Random::value();
  Random::InitState(99);
  EXPECT_EQ(Random::value(), first);
}

}  // namespace
}  // namespace velmora::engine
