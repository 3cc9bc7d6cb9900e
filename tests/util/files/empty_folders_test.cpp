/*
 * Builds a small folder tree on disk and checks that Find lists the folders without content and
 * that Remove deletes exactly those. Both return paths relative to the root, each parent before
 * its children.
 */
#include "util/files/empty_folders.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "tests/persistence/temp_dir.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A content folder as an editor leaves it after moving assets around.
class EmptyFoldersTest : public ::testing::Test {
 protected:
  // Each folder covers one case: nothing inside, only folders inside, an empty folder beside a
  // file, only a hidden file, and only a link. The link points at a folder that is itself listed,
  // so following it would make "linked" look empty.
  EmptyFoldersTest() {
    for (const char* folder : {"empty", "nested/deeper/deepest", "scenes/old", "kept", "linked"}) {
      fs::create_directories(root() / folder);
    }
    std::ofstream(root() / "scenes" / "level.json") << "{}";
    std::ofstream(root() / "kept" / ".gitkeep");
    fs::create_directory_symlink(root() / "empty", root() / "linked" / "to-empty");
  }
  const fs::path& root() const { return dir.path(); }

  // Constructed before the fixture's constructor body runs, which root() depends on there.
  testing::TempDir dir{"velmora-content-"};
};

// "nested" counts because it holds nothing but folders, while "scenes" is kept out by level.json.
// ElementsAre also fixes the order.
TEST_F(EmptyFoldersTest, ListsFoldersThatHoldNoFileAtAnyDepth) {
  EXPECT_THAT(empty_folders::Find(root()), ElementsAre("empty", "nested", "nested/deeper",
                                                       "nested/deeper/deepest", "scenes/old"));
  EXPECT_TRUE(fs::exists(root() / "nested/deeper/deepest")) << "listing removes nothing";
}

TEST_F(EmptyFoldersTest, RemovesWhatItListsAndNothingElse) {
  EXPECT_THAT(empty_folders::Remove(root()), ElementsAre("empty", "nested", "nested/deeper",
                                                         "nested/deeper/deepest", "scenes/old"));
  EXPECT_FALSE(fs::exists(root() / "nested"));
  EXPECT_TRUE(fs::exists(root() / "scenes" / "level.json"));
  EXPECT_TRUE(fs::exists(root() / "kept" / ".gitkeep"));
  EXPECT_TRUE(fs::is_symlink(root() / "linked" / "to-empty")) << "a link is content, not followed";
  // A second pass finds nothing, so removal leaves no newly emptied parent behind.
  EXPECT_THAT(empty_folders::Find(root()), IsEmpty());
  EXPECT_TRUE(fs::exists(root())) << "the root itself stays, even when it ends up empty";
}

// A file and a missing path both give an empty list instead of an error.
TEST_F(EmptyFoldersTest, ARootThatIsNoFolderHasNothing) {
  EXPECT_THAT(empty_folders::Find(root() / "scenes" / "level.json"), IsEmpty());
  EXPECT_THAT(empty_folders::Remove(root() / "missing"), IsEmpty());
}

}  // namespace
}  // namespace velmora
