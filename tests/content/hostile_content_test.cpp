// Content that must fail to load with one clear line naming the file, object and field, never
// crash the loader, never load a nonsense value and never open a file outside the content folder.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "app/types/register_all_types.h"
#include "engine/content.h"
#include "engine/runtime.h"
#include "engine/testing/bounded_call.h"
#include "engine/testing/test_world.h"
#include "platform/registry/type_registry.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// A scene with one object whose transform, layer or child are given as JSON text.
std::string SceneWith(const std::string& object) {
  return R"({ "name": "Hostile", "objects": [ { "id": "a", "name": "A", )" + object + " } ] }";
}

// A Core asset with the given save and restart fields (JSON text), valid but for them.
std::string CoreWith(const std::string& restart, const std::string& secure) {
  return R"({ "type": "Core", "fields": { "restartTimeoutMinutes": )" + restart +
         R"(, "save": { "autoSaveInterval": 120, "secure": )" + secure + " } } }";
}
const std::string kGoodSecure =
    R"({ "key1": "QyAiBBsIUEgWRTMpIVUTN05DAQYuB04OGSJfGzBqCgQHPgUUHC1TYitVL1gKASlUPkRYdTofUAUfHAZaFX0iJxATJ1hR", "key2": "velmora-spinslice-save" })";

class HostileContentTest : public ::testing::Test {
 protected:
  HostileContentTest() {
    root_ = fs::temp_directory_path() / ("velmora_hostile_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "scenes");
    fs::create_directories(root_ / "templates");
    fs::create_directories(root_ / "assets");
  }
  ~HostileContentTest() override { fs::remove_all(root_); }

  void Write(const std::string& path, const std::string& text) {
    std::ofstream(root_ / path, std::ios::binary) << text;
  }
  // The one error line of checking `path` in a fresh world over the folder.
  std::string Check(const std::string& path) {
    engine::testing::TestWorldOptions options;
    options.contentRoot = root_;
    options.registerTypes = {&app::RegisterAllTypes};
    engine::testing::TestWorld world(options);
    return world.runtime().content().CheckFile(path);
  }

  fs::path root_;
};

// Templates that nest through references: a chain of 6 000 overflowed the stack (and its copies
// grew with the square of its length), a fan-out of two per level took gigabytes. Each stops at
// its cap with the file named; nesting and sizes real content could want still load.
TEST_F(HostileContentTest, TemplatesNestedThroughReferencesStopAtTheirCaps) {
  // Template `prefix`_k holds `children` instances of `prefix`_(k+1); the last one is empty.
  auto family = [&](const std::string& prefix, int levels, int children) {
    for (int k = 0; k < levels; ++k) {
      std::string list;
      for (int c = 0; c < children && k + 1 < levels; ++c)
        list += std::string(c ? ", " : "") + R"({ "template": "templates/)" + prefix + "_" +
                std::to_string(k + 1) + R"(.json" })";
      Write("templates/" + prefix + "_" + std::to_string(k) + ".json",
            R"({ "name": "T)" + std::to_string(k) + R"(", "children": [ )" + list + " ] }");
    }
  };
  constexpr std::size_t kDepth = engine::Content::kMaxTemplateDepth;
  family("chain", 6000, 1);
  family("fan", 30, 2);
  family("wide", 15, 2);   // depth 15, but 2^15 - 1 objects at the top
  family("tens", 6, 10);   // 111 111 objects
  family("fits", static_cast<int>(kDepth), 1);
  family("fits_wide", 5, 10);  // 11 111 objects
  const struct {
    const char* file;
    std::string expected;  // empty: loads
  } cases[] = {
      {"templates/chain_0.json", "templates nest deeper than 16"},
      {"templates/chain_5980.json", "templates nest deeper than 16"},
      {"templates/fan_0.json", "templates nest deeper than 16"},
      {"templates/wide_0.json", "the file builds more than 20000 objects"},
      {"templates/tens_0.json", "the file builds more than 20000 objects"},
      {"templates/fits_0.json", ""},
      {"templates/fits_wide_0.json", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string error = Check(c.file);
    if (c.expected.empty()) {
      EXPECT_EQ(error, "");
      continue;
    }
    EXPECT_THAT(error, ::testing::HasSubstr(c.expected));
    EXPECT_EQ(error.rfind(c.file, 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
  // The same in the game: a scene holding the chain fails as a whole, naming its file.
  Write("scenes/s.json", SceneWith(R"("children": [ { "template": "templates/chain_0.json" } ])"));
  EXPECT_THAT(Check("scenes/s.json"),
              ::testing::StartsWith("scenes/s.json: object 'A/': templates/chain_0.json: "));
  std::error_code ec;
  fs::remove_all(root_ / "templates", ec);
  fs::create_directories(root_ / "templates");
}

TEST_F(HostileContentTest, EveryFaultIsOneLineNamingFileObjectAndField) {
  const std::string deep = std::string(80'000, '[') + std::string(80'000, ']');
  struct Case {
    const char* name;
    std::string path;
    std::string text;
    std::string expected;  // the error line starts with the path and holds this
  };
  const Case cases[] = {
      // Used to abort the game and the checker with an uncaught out-of-range error.
      {"a number beyond a double in a scene", "scenes/s.json",
       SceneWith(R"("transform": { "position": [1e400, 0, 0] })"),
       "malformed JSON: number overflow"},
      {"a number beyond a double in an asset", "assets/core.json", CoreWith("1e400", kGoodSecure),
       "malformed JSON: number overflow"},
      {"a number beyond a double in a template", "templates/t.json",
       R"({ "name": "T", "transform": { "scale": [1, -1e400, 1] } })",
       "malformed JSON: number overflow"},
      // Used to overflow the stack in the loader's walks.
      {"80 000 brackets deep in a field", "scenes/s.json",
       SceneWith(R"("components": [ { "type": "Transform", "fields": { "x": )" + deep + " } } ]"),
       "nested deeper than 256 levels"},
      {"80 000 brackets deep at the top", "scenes/s.json", "{\"a\": " + deep + "}",
       "nested deeper than 256 levels"},
      // Used to load as infinity, as a scale of 1e39, and as layer 1.
      {"a position of 1e300", "scenes/s.json",
       SceneWith(R"("transform": { "position": [0, 1e300, 0] })"),
       "object 'A' field 'transform.position': the number 1e+300 is out of the range of a float"},
      {"a scale of 1e39", "scenes/s.json", SceneWith(R"("transform": { "scale": [1e39, 1, 1] })"),
       "object 'A' field 'transform.scale': the number 1e+39 is out of the range of a float"},
      {"a position a float holds but no world needs", "scenes/s.json",
       SceneWith(R"("transform": { "position": [0, 0, -1e30] })"),
       "object 'A' field 'transform.position': out of range: components lie within -1e6 and 1e6"},
      {"a layer of 4294967297", "scenes/s.json", SceneWith(R"("layer": 4294967297)"),
       "object 'A': layer numbers are 0..31"},
      {"a negative layer", "scenes/s.json", SceneWith(R"("layer": -1)"),
       "object 'A': layer numbers are 0..31"},
      {"a float field beyond a float", "assets/core.json",
       R"({ "type": "Core", "fields": { "save": { "autoSaveInterval": 1e39 } } })",
       "field 'save.autoSaveInterval': the number 1e+39 is out of the range of a float"},
      // Used to open the file named.
      {"a template outside the content folder", "scenes/s.json",
       SceneWith(R"("children": [ { "template": "../../../../etc/passwd" } ])"),
       "../../../../etc/passwd: the path leaves the content folder"},
      {"an absolute template path", "scenes/s.json",
       SceneWith(R"("children": [ { "template": "/etc/passwd" } ])"),
       "/etc/passwd: the path leaves the content folder"},
      // Used to load, and then to fail the Core's start (or, for the time-out, to pass).
      {"a negative restart time-out", "assets/core.json", CoreWith("-1", kGoodSecure),
       "field 'restartTimeoutMinutes': must be 0 or more, not -1"},
      {"backup slots of -1", "assets/core.json",
       CoreWith("120", R"({ "key1": "QUJD", "key2": "m", "encrypted": false, "backupSlots": -1 })"),
       "backupSlots of this Core asset (field save.secure) must be from 0 to 1000, not -1"},
      {"a garbage key text", "assets/core.json",
       CoreWith("120", R"({ "key1": "not base64 at all!", "key2": "velmora" })"), "field 'save': "},
      {"key texts that give no key", "assets/core.json",
       CoreWith("120", R"({ "key1": "QUJD", "key2": "velmora" })"),
       "do not give an AES key of 16, 24 or 32 bytes"},
      {"earlier key texts that give no key", "assets/core.json",
       CoreWith("120", kGoodSecure.substr(0, kGoodSecure.size() - 2) +
                           R"(, "earlierKeys": [ { "key1": "QUJD", "key2": "m" } ] })"),
       "earlierKeys[0].key1 and earlierKeys[0].key2 of this Core asset"},
      {"a save cap below 1 KiB", "assets/core.json",
       CoreWith("120",
                R"({ "key1": "QUJD", "key2": "m", "encrypted": false, "maxSaveBytes": 10 })"),
       "maxSaveBytes of this Core asset (field save.secure) must be from 1024"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write(c.path, c.text);
    const std::string error = Check(c.path);
    EXPECT_THAT(error, ::testing::HasSubstr(c.expected));
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_LT(error.size(), 400u) << error;
    EXPECT_EQ(error.rfind(c.path.substr(0, c.path.find('/')), 0), 0u) << error;
    fs::remove(root_ / c.path);
  }
  // The sound forms of the same fields still load.
  Write("scenes/s.json", SceneWith(R"("layer": 31, "transform": { "position": [1e6, -1e6, 0] })"));
  EXPECT_EQ(Check("scenes/s.json"), "");
  Write("assets/core.json", CoreWith("0", kGoodSecure));
  EXPECT_EQ(Check("assets/core.json"), "");
  Write("scenes/deep.json", "{\"a\": " + std::string(250, '[') + std::string(250, ']') + "}");
  EXPECT_THAT(Check("scenes/deep.json"), ::testing::Not(::testing::HasSubstr("nested")));
}

TEST_F(HostileContentTest, TheBuildListAndTheFolderItselfAreChecked) {
  platform::TypeRegistry registry;
  app::RegisterAllTypes(registry);
  engine::Content missing(registry, root_ / "nonexistent");
  const platform::Result<void> settings = missing.LoadSettings();
  ASSERT_FALSE(settings);
  EXPECT_THAT(settings.error(),
              ::testing::HasSubstr((root_ / "nonexistent").string() + " does not exist"));

  // A build list that names no scene loads (tests use them) but is a fault of the game's content.
  Write("build.json", R"({ "scenes": [] })");
  engine::testing::TestWorldOptions options;
  options.contentRoot = root_;
  options.registerTypes = {&app::RegisterAllTypes};
  engine::testing::TestWorld world(options);
  EXPECT_THAT(world.runtime().content().CheckAll(),
              ::testing::ElementsAre(::testing::HasSubstr("build.json: the build list names no")));
}

const char* const kTemplate = R"({ "name": "T" })";

// Each used to be loaded from outside the folder, to be read whole, or to be reported as a file
// that does not exist.
TEST_F(HostileContentTest, LinksSpecialFilesAndSizesAreOneLineAndNothingOutsideIsLoaded) {
  const fs::path outside = root_.string() + "-outside";
  fs::create_directories(outside);
  std::ofstream(outside / "template.json") << kTemplate;
  struct Case {
    const char* name;
    std::function<void()> make;
    std::string check;     // the file checked
    std::string expected;  // in its one error line; empty: it loads
  };
  const Case cases[] = {
      {"a template linked to a file outside",
       [&] { fs::create_symlink(outside / "template.json", root_ / "templates/t.json"); },
       "templates/t.json", "templates/t.json: the path leaves the content folder"},
      {"a scene whose child is that template",
       [&] {
         fs::create_symlink(outside / "template.json", root_ / "templates/t.json");
         Write("scenes/s.json", SceneWith(R"("children": [ { "template": "templates/t.json" } ])"));
       },
       "scenes/s.json", "templates/t.json: the path leaves the content folder"},
      {"a link up and out, relative",
       [&] { fs::create_symlink("../../" + outside.filename().string() + "/template.json",
                                root_ / "templates/t.json"); },
       "templates/t.json", "templates/t.json: the path leaves the content folder"},
      {"a link that stays inside",
       [&] {
         Write("templates/real.json", kTemplate);
         fs::create_symlink("real.json", root_ / "templates/t.json");
       },
       "templates/t.json", ""},
      {"a link loop",
       [&] { fs::create_symlink("t.json", root_ / "templates/t.json"); },
       "templates/t.json", "templates/t.json: the file cannot be read: Too many levels of symbolic links"},
      {"a FIFO", [&] { ::mkfifo((root_ / "templates/t.json").c_str(), 0600); },
       "templates/t.json", "templates/t.json: the file cannot be read: a FIFO, not a regular file"},
      {"a folder", [&] { fs::create_directory(root_ / "templates/t.json"); },
       "templates/t.json", "templates/t.json: the file cannot be read: a folder, not a regular file"},
      {"a path through a file",
       [&] { Write("templates/t.json", kTemplate); },
       "templates/t.json/u.json", "templates/t.json/u.json: the file cannot be read: Not a directory"},
      // Used to be read whole: 774 MB resident for a file of 100 MB.
      {"a file over the cap",
       [&] {
         Write("templates/t.json", "{");
         fs::resize_file(root_ / "templates/t.json", std::uintmax_t{100} << 20);
       },
       "templates/t.json",
       "templates/t.json: the file cannot be read: 104857600 bytes, more than the " +
           std::to_string(engine::Content::kMaxFileBytes) + " bytes allowed"},
      {"a file at the cap is read",
       [&] {
         std::string text = kTemplate;
         text.resize(engine::Content::kMaxFileBytes, ' ');
         Write("templates/t.json", text);
       },
       "templates/t.json", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.make();
    const auto call = engine::testing::CallWithin(std::chrono::seconds(20), [&] {
      const std::string error = Check(c.check);
      return error.empty() ? std::string("loaded") : error;
    });
    ASSERT_TRUE(call.finished) << "still loading after 20 s";
    if (c.expected.empty()) {
      EXPECT_EQ(call.result, "loaded");
    } else {
      EXPECT_THAT(call.result, ::testing::HasSubstr(c.expected));
      EXPECT_EQ(call.result.find('\n'), std::string::npos) << call.result;
    }
    for (const char* f : {"templates/t.json", "templates/real.json", "scenes/s.json"}) fs::remove_all(root_ / f);
  }
  fs::remove_all(outside);
}

// A read that fails says how: the system's own words, never "does not exist". Every open of the
// child process fails with the error, as a failing disk or a full descriptor table would make it.
TEST_F(HostileContentTest, AFileThatCannotBeReadSaysWhatTheSystemSaid) {
  Write("templates/t.json", kTemplate);
  platform::TypeRegistry registry;
  engine::Content content(registry, root_);
  const struct {
    int error;
    const char* expected;
  } cases[] = {
      {EIO, "templates/t.json: the file cannot be read: Input/output error"},
      {EROFS, "templates/t.json: the file cannot be read: Read-only file system"},
      {EMFILE, "templates/t.json: the file cannot be read: Too many open files"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    const auto call = engine::testing::CallWithin(std::chrono::seconds(20), [&]() -> std::string {
      sock_filter filter[] = {
          BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
          BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat, 0, 1),
          BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | static_cast<unsigned>(c.error)),
          BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      };
      sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
      if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
          ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
        return "no seccomp";
      const platform::Result<std::string> text = content.ReadText("templates/t.json");
      return text ? std::string("read") : "templates/t.json: " + text.error();
    });
    ASSERT_TRUE(call.finished);
    if (call.result == "no seccomp") GTEST_SKIP() << "no seccomp filters here";
    EXPECT_EQ(call.result, c.expected);
  }
}

// The checker walks the folder: a link loop, a link out and an unreadable entry each give one line
// (it used to abort on the loop), and the sound files are still checked.
TEST_F(HostileContentTest, TheCheckerReportsLoopsAndLinksInTheFolderAndGoesOn) {
  const fs::path outside = root_.string() + "-outside";
  fs::create_directories(outside);
  std::ofstream(outside / "template.json") << kTemplate;
  Write("build.json", R"({ "scenes": ["scenes/s.json"] })");
  Write("scenes/s.json", SceneWith(R"("children": [ { "template": "templates/nope.json" } ])"));
  Write("templates/good.json", kTemplate);
  fs::create_symlink("loop.json", root_ / "templates/loop.json");
  fs::create_symlink("knot", root_ / "templates/knot");
  fs::create_directory_symlink("..", root_ / "templates/up");
  fs::create_symlink(outside / "template.json", root_ / "templates/out.json");
  engine::testing::TestWorldOptions options;
  options.contentRoot = root_;
  options.registerTypes = {&app::RegisterAllTypes};
  engine::testing::TestWorld world(options);
  std::vector<std::string> errors;
  ASSERT_NO_THROW(errors = world.runtime().content().CheckAll());
  EXPECT_THAT(errors,
              ::testing::UnorderedElementsAre(
                  "templates/knot: Too many levels of symbolic links",
                  "templates/loop.json: the file cannot be read: Too many levels of symbolic links",
                  ::testing::StartsWith("templates/out.json: the path leaves the content folder"),
                  ::testing::HasSubstr("templates/nope.json: the file does not exist")));
  fs::remove_all(outside);
}

}  // namespace
}  // namespace velmora
