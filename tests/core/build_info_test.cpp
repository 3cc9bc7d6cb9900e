/*
 * Checks the one-line build tag and where its parts come from: the Android release and device
 * model through the current NativePlatform, and the commit from the BuildInfoRuntime asset. A fake
 * phone takes the place of the platform for each test and counts the Java class handles it hands
 * out, so a leaked handle shows as a number above zero. The later tests run on a test world, first
 * without and then with the asset file, and the last checks the log line of a DebugOnly component.
 */
#include "core/build_info_runtime.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <unistd.h>

#include "core/core_types.h"
#include "core/debug_only.h"
#include "core/native_platform.h"
#include "engine/game_object.h"
#include "engine/testing/test_world.h"
#include "tests/core/core_test_support.h"

namespace velmora {
namespace {

// A phone: Android release and device model as given; counts the class handles alive.
class FakePhone : public NativePlatform {
 public:
  std::string release = "11";
  std::string model = "X";
  bool failing = false;
  // Raised by the handle's constructor and lowered by its destructor, so it must be 0 again once a
  // call is over, whether it returned or threw.
  int openHandles = 0;
  // Holds class names and field names alike, in the order they were asked for.
  std::vector<std::string> requested;

  class VersionClass : public AndroidJavaClass {
   public:
    explicit VersionClass(FakePhone& phone) : phone_(phone) { ++phone_.openHandles; }
    ~VersionClass() override { --phone_.openHandles; }
    std::string GetStaticString(std::string_view fieldName) override {
      // Noted before the throw, so a failing request is still on record.
      phone_.requested.emplace_back(fieldName);
      if (phone_.failing) throw std::runtime_error("bridge down");
      return phone_.release;
    }

   private:
    // A handle reports back to the phone when it dies, so it must not outlive it.
    FakePhone& phone_;
  };

  std::unique_ptr<AndroidJavaClass> FindAndroidClass(std::string_view className) override {
    requested.emplace_back(className);
    return std::make_unique<VersionClass>(*this);
  }
  std::string DeviceModel() override { return model; }
};

class BuildInfoTest : public ::testing::Test {
 protected:
  BuildInfoTest() { NativePlatform::SetCurrent(&phone); }
  // The platform pointer is not owned. It is cleared here because the body of a destructor runs
  // before the member phone is destroyed, so no later test sees a dead phone.
  ~BuildInfoTest() override { NativePlatform::SetCurrent(nullptr); }
  FakePhone phone;
};

TEST_F(BuildInfoTest, BuildTagNamesOsReleaseModelAndShortCommit) {
  BuildInfoRuntime info;
  info.isDataSet = true;
  struct Case {
    const char* commit;
    const char* tag;
  } const cases[] = {
      {"abcdef0123", "A11-X-abcdef01"},
      {"abcdef01", "A11-X-abcdef01"},
      {"abc", "A11-X-abc"},
      {"", "A11-X-"},
  };
  // The commit is cut to its first eight characters: "abcdef0123" becomes "abcdef01". A shorter
  // one is used as it is, and an empty one leaves the dash before it at the end of the tag.
  for (const Case& c : cases) {
    info.gitCommitHash = c.commit;
    EXPECT_EQ(info.GetBuildInfoString(), c.tag);
  }
  EXPECT_THAT(phone.requested, ::testing::Contains("android.os.Build$VERSION"));
  EXPECT_THAT(phone.requested, ::testing::Contains("RELEASE"));
  EXPECT_EQ(phone.openHandles, 0);

  // The flag alone decides: the commit field is still filled in from the loop, but no tag is made.
  info.isDataSet = false;
  EXPECT_EQ(info.GetBuildInfoString(), "Build info not set.");
}

TEST_F(BuildInfoTest, BridgeErrorsReachTheCallerAndTheClassIsReleased) {
  phone.failing = true;
  // The exception passes through the code that holds the class handle, which has to be released on
  // the way out.
  EXPECT_THROW((void)BuildInfoRuntime::GetSDKLevel(), std::runtime_error);
  EXPECT_EQ(phone.openHandles, 0);

  // The desktop platform has no Android runtime at all.
  NativePlatform::SetCurrent(nullptr);
  EXPECT_THROW((void)BuildInfoRuntime::GetSDKLevel(), std::logic_error);
}

TEST_F(BuildInfoTest, BuildInfoStringComesFromTheResourceAsset) {
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("velmora_build_info_" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "resources");
  std::ofstream(root / "build.json") << R"({ "scenes": [] })";

  EXPECT_EQ(BuildInfoRuntime::BuildInfoString(), "N/A") << "no runtime, no resources";
  {
    engine::testing::TestWorld world(testing::CoreWorldOptions(root));
    EXPECT_EQ(BuildInfoRuntime::Instance(), nullptr);
    EXPECT_EQ(BuildInfoRuntime::BuildInfoString(), "N/A");
    EXPECT_FALSE(world.log().Contains(engine::LogType::Error, "")) << "a missing asset is normal";
  }

  std::ofstream(root / "resources" / "BuildInfoRuntime.json") << R"({
    "type": "BuildInfoRuntime",
    "fields": { "buildDate": "2026-12-01", "gitCommitHash": "0123456789abcdef",
                "currentBranch": "main", "isDataSet": true } })";
  {
    // A second world, because the asset was written after the first one ended; the first already
    // had its answer that there is none.
    engine::testing::TestWorld world(testing::CoreWorldOptions(root));
    BuildInfoRuntime* info = BuildInfoRuntime::Instance();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(BuildInfoRuntime::Instance(), info) << "loaded once";
    EXPECT_EQ(info->BuildDate(), "2026-12-01");
    EXPECT_EQ(info->CurrentBranch(), "main");
    // The phone of the fixture supplies "11" and "X", and the commit is again cut to eight
    // characters.
    EXPECT_EQ(BuildInfoRuntime::BuildInfoString(), "A11-X-01234567");
  }
  std::filesystem::remove_all(root);
}

TEST(DebugOnlyTest, AnnouncesItselfInThePlainLog) {
  engine::testing::TestWorld world(testing::CoreWorldOptions());
  // Adding the component to an active object is enough to log the line; no frame is stepped.
  world.Create("Cheat Panel").AddComponent<DebugOnly>();
  EXPECT_THAT(world.log().messages(engine::LogType::Log),
              ::testing::Contains(
                  "[Debug Only] object 'Cheat Panel' is present and enabled in this build."));
}

}  // namespace
}  // namespace velmora
