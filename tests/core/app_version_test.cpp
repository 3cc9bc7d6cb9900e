/*
 * Turns version texts into AppVersion values through FromVersionString and checks the result part
 * by part, then checks how such values are printed, packed into one bundle code and compared.
 * Build is zero after parsing in the cases here, so the tests set it by hand to show which
 * operations take it into account. The last test swaps the version held by the application, which
 * is shared by the whole process, and puts it back afterwards.
 */
#include "core/app_version.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/application.h"

namespace velmora {
namespace {

struct ParseCase {
  std::string text;
  int32_t major, minor, patch;
};

TEST(AppVersionTest, ParsesUpToThreePartsAndZeroesWhatDoesNotParse) {
  const ParseCase cases[] = {
      {"1.2.3", 1, 2, 3},
      {"2.x.5", 2, 0, 5},
      {"7", 7, 0, 0},
      {"1.2.3.4", 1, 2, 3},  // the fourth part is not the build number
      {"", 0, 0, 0},
      {"1..3", 1, 0, 3},
      {" 4 .+5.-6", 4, 5, -6},      // white space and a sign are accepted
      {"3a.1.1", 0, 1, 1},          // trailing garbage is no number
      {"2147483648.1.1", 0, 1, 1},  // beyond 32 bits is no number
      {"-2147483648.0.0", INT32_MIN, 0, 0},
      {"1.2.3-beta", 1, 2, 0},
      {"+-1.2.3", 0, 2, 3},
  };
  // Each part is judged alone: in "2.x.5" the middle part becomes 0 and the 5 still lands in
  // Patch, so a bad part neither ends the parse nor shifts the parts after it.
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.text);
    const AppVersion v = AppVersion::FromVersionString(c.text);
    EXPECT_EQ(v.Major, c.major);
    EXPECT_EQ(v.Minor, c.minor);
    EXPECT_EQ(v.Patch, c.patch);
    EXPECT_EQ(v.Build, 0);
  }
}

TEST(AppVersionTest, BundleCodeWeighsPatchByTenAndVersionStringDropsBuild) {
  AppVersion v = AppVersion::FromVersionString("1.2.3");
  // The weights are 10000, 100, 10 and 1: 1.2.3 gives 10000 + 200 + 30 = 10230, and build 7 makes
  // it 10237.
  EXPECT_EQ(v.BundleCode(), 10230);
  EXPECT_EQ(v.VersionString(), "1.2.3");
  EXPECT_EQ(v.ToString(), "1.2.3");

  v.Build = 7;
  EXPECT_EQ(v.BundleCode(), 10237);
  EXPECT_EQ(v.VersionString(), "1.2.3");

  // Overlapping weights are part of the code's definition: 1.0.10 and 1.1.0 share a code.
  EXPECT_EQ((AppVersion{1, 0, 10, 0}.BundleCode()), (AppVersion{1, 1, 0, 0}.BundleCode()));

  // A huge major wraps instead of overflowing.
  EXPECT_EQ((AppVersion{INT32_MAX, 0, 0, 0}.BundleCode()),
            static_cast<int32_t>(static_cast<uint32_t>(INT32_MAX) * 10000u));
}

TEST(AppVersionTest, CanUpgradeToOnlyStrictlyNewerVersionsIgnoringBuild) {
  const AppVersion v{1, 2, 3, 5};
  struct Case {
    int32_t major, minor, patch;
    bool expected;
  } const cases[] = {
      {1, 2, 4, true},  {1, 3, 0, true},  {2, 0, 0, true},  {1, 2, 3, false},
      {0, 9, 9, false}, {1, 1, 9, false}, {1, 3, -1, true}, {0, 99, 99, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((AppVersion{c.major, c.minor, c.patch, 0}.VersionString()));
    // The first part that differs decides: 1.3.-1 is newer than 1.2.3 because minor 3 beats 2
    // before patch is looked at, and 0.99.99 is older because of its major.
    EXPECT_EQ(v.CanUpgradeTo(c.major, c.minor, c.patch), c.expected);
    EXPECT_EQ(v.CanUpgradeTo(AppVersion{c.major, c.minor, c.patch, 0}), c.expected);
  }
  // A larger build alone is no upgrade.
  EXPECT_FALSE(v.CanUpgradeTo(AppVersion{1, 2, 3, 9}));
}

TEST(AppVersionTest, IsOlderOrSameMajorComparesOnlyMajor) {
  const AppVersion v{3, 9, 9, 9};
  EXPECT_TRUE(v.IsOlderOrSameMajor(3));
  EXPECT_TRUE(v.IsOlderOrSameMajor(4));
  EXPECT_FALSE(v.IsOlderOrSameMajor(2));
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

TEST(AppVersionTest, FromCurrentVersionReadsTheApplicationVersion) {
  const std::string identifier = engine::Application::identifier();
  const std::string version = engine::Application::version();
  const std::string product = engine::Application::productName();
  engine::Application::SetIdentity(identifier, "4.12.7", product);
  // An EXPECT, not an ASSERT: after a mismatch the test must still reach the line that restores
  // the identity.
  EXPECT_EQ(AppVersion::FromCurrentVersion(), (AppVersion{4, 12, 7, 0}));
  engine::Application::SetIdentity(identifier, version, product);
}

}  // namespace
}  // namespace velmora
