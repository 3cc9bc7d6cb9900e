#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>

#include "engine/testing/test_world.h"

namespace velmora::engine {
namespace {

class TempDir {
 public:
  TempDir() {
    path_ = std::filesystem::temp_directory_path() /
            ("velmora_prefs_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  std::filesystem::path operator/(const char* name) const { return path_ / name; }

 private:
  static inline int counter_ = 0;
  std::filesystem::path path_;
};

std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Preferences, FlushedValuesSurviveReopening) {
  TempDir dir;
  std::string error;
  {
    auto prefs = Preferences::Open(dir / "nested/prefs.sqlite", error);
    ASSERT_TRUE(prefs) << error;
    prefs->SetString("name", "Ada");
    prefs->SetInt("level", 7);
    prefs->SetFloat("volume", 0.25f);
    prefs->SetString("gone", "x");
    ASSERT_TRUE(prefs->Flush());
    prefs->DeleteKey("gone");
    prefs->SetInt("level", 8);
    ASSERT_TRUE(prefs->Flush());
    prefs->SetString("unflushed", "kept by the destructor's flush");
  }
  auto prefs = Preferences::Open(dir / "nested/prefs.sqlite", error);
  ASSERT_TRUE(prefs) << error;
  EXPECT_EQ(prefs->GetString("name"), "Ada");
  EXPECT_EQ(prefs->GetInt("level"), 8);
  EXPECT_EQ(prefs->GetFloat("volume"), 0.25f);
  EXPECT_FALSE(prefs->HasKey("gone"));
  EXPECT_EQ(prefs->GetString("unflushed"), "kept by the destructor's flush");
  // A key holds one kind; reading another kind gives the default.
  EXPECT_EQ(prefs->GetInt("name", -1), -1);
  EXPECT_EQ(prefs->GetString("level", "none"), "none");
  prefs->DeleteAll();
  prefs->SetInt("fresh", 1);
  ASSERT_TRUE(prefs->Flush());
  prefs.reset();
  prefs = Preferences::Open(dir / "nested/prefs.sqlite", error);
  EXPECT_FALSE(prefs->HasKey("name"));
  EXPECT_EQ(prefs->GetInt("fresh"), 1);
}

TEST(Preferences, ADamagedOrForeignFileIsReportedAndNeverOverwritten) {
  TempDir dir;
  struct Case {
    const char* name;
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
         std::string error;
         {
           auto prefs = Preferences::Open(p, error);
           for (int i = 0; i < 300; ++i) {
             std::string key = "k";
             key += std::to_string(i);
             prefs->SetString(key, std::string(200, 'x'));
           }
         }
         std::string bytes = ReadAll(p);
         bytes[100] ^= 0x5A;  // header damage
         bytes.resize(bytes.size() / 2);
         std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
       }},
      {"another program's database",
       [](const std::filesystem::path& p) {
         std::string error;
         { auto prefs = Preferences::Open(p, error); }
         // Rename the table through a second connection so the file is sound but foreign.
         std::string bytes = ReadAll(p);
         auto pos = bytes.find("preferences");
         while (pos != std::string::npos) {
           bytes.replace(pos, 11, "spreadsheet");
           pos = bytes.find("preferences", pos);
         }
         std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto file = dir / "store.sqlite";
    std::filesystem::remove(file);
    c.make(file);
    std::string before = ReadAll(file);
    std::string error;
    EXPECT_EQ(Preferences::Open(file, error), nullptr);
    EXPECT_NE(error.find("store.sqlite"), std::string::npos) << error;
    EXPECT_EQ(ReadAll(file), before);

    LogCapture log;
    EXPECT_FALSE(Preferences::OpenShared(file, error));
    EXPECT_TRUE(log.Contains(LogType::Error, "Preferences: "));
    Preferences::Shared().SetInt("still works", 1);  // in memory only
    EXPECT_EQ(Preferences::Shared().GetInt("still works"), 1);
    EXPECT_TRUE(Preferences::Shared().Flush());
    EXPECT_FALSE(Preferences::Shared().persistent());
    Preferences::ResetShared();
    EXPECT_EQ(ReadAll(file), before);
  }
}

TEST(Preferences, AStoreThatCannotBeOpenedIsAClearError) {
  TempDir dir;
  std::string error;
  std::filesystem::create_directories(dir / "a_directory");
  EXPECT_EQ(Preferences::Open(dir / "a_directory", error), nullptr);
  EXPECT_NE(error.find("a_directory"), std::string::npos) << error;
}

TEST(Log, TaggedLinesSeveritiesExceptionsAndStackTraceModes) {
  LogCapture log;
  Debug::Write(LogType::Warning, "Core", "ready");
  Debug::LogError("plain");
  Debug::LogException(std::runtime_error("bad thing"));
  EXPECT_EQ(log.messages(LogType::Warning), std::vector<std::string>{"Core: ready"});
  EXPECT_EQ(log.messages(LogType::Error), std::vector<std::string>{"plain"});
  EXPECT_EQ(log.messages(LogType::Exception),
            std::vector<std::string>{"std::runtime_error: bad thing"});
  EXPECT_EQ(static_cast<int>(LogType::Error), 0);
  EXPECT_EQ(static_cast<int>(LogType::Exception), 4);

  LogType types[] = {LogType::Error, LogType::Assert, LogType::Warning, LogType::Log,
                     LogType::Exception};
  for (LogType t : types) EXPECT_EQ(Debug::GetStackTraceLogType(t), StackTraceLogType::ScriptOnly);
  Debug::SetStackTraceLogType(LogType::Log, StackTraceLogType::None);
  Debug::SetStackTraceLogType(LogType::Error, StackTraceLogType::Full);
  log.Clear();
  Debug::Log("no stack");
  Debug::LogError("with stack");
  std::vector<LogLine> lines = log.lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].stackTrace.empty());
  EXPECT_FALSE(lines[1].stackTrace.empty());
  for (LogType t : types) Debug::SetStackTraceLogType(t, StackTraceLogType::ScriptOnly);
}

TEST(Application, IdentityPlatformAndUrls) {
  EXPECT_EQ(Application::identifier(), "com.velmora.spinslice");
  EXPECT_EQ(Application::platform(), RuntimePlatform::LinuxPlayer);
  EXPECT_FALSE(Application::isMobilePlatform());
  std::vector<std::string> opened;
  Application::SetUrlOpener([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  LogCapture log;
  EXPECT_TRUE(Application::OpenURL("https://example.com/privacy?a=1&b=$(reboot)"));
  EXPECT_FALSE(Application::OpenURL("file:///etc/passwd"));
  EXPECT_FALSE(Application::OpenURL("javascript:alert(1)"));
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.com/privacy?a=1&b=$(reboot)"});
  EXPECT_TRUE(log.Contains(LogType::Error, "refusing"));
  Application::SetUrlOpener({});

  testing::TestWorld world;
  EXPECT_FALSE(Application::isQuitting());
  Application::Quit();
  EXPECT_TRUE(world.runtime().quitRequested());
}

TEST(Random, RangesAndSeeds) {
  RandomGenerator a(42), b(42), c(43);
  std::vector<int> sa, sb, sc;
  for (int i = 0; i < 20; ++i) {
    sa.push_back(a.Range(0, 1000));
    sb.push_back(b.Range(0, 1000));
    sc.push_back(c.Range(0, 1000));
  }
  EXPECT_EQ(sa, sb);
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
    ASSERT_LE(f, 2.0f);
    float u = r.value();
    ASSERT_GE(u, 0.0f);
    ASSERT_LE(u, 1.0f);
    ASSERT_LE(glm::length(r.insideUnitSphere()), 1.0f);
  }
  EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2}));
  EXPECT_EQ(r.Range(5, 5), 5);
  for (int i = 0; i < 100; ++i) {
    int v = r.Range(5, 2);  // reversed: (2, 5]
    ASSERT_GT(v, 2);
    ASSERT_LE(v, 5);
  }
  EXPECT_EQ(r.Range(3.0f, 3.0f), 3.0f);
  Random::InitState(99);
  float first = Random::value();
  Random::InitState(99);
  EXPECT_EQ(Random::value(), first);
}

}  // namespace
}  // namespace velmora::engine
