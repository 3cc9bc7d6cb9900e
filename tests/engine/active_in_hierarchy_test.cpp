// activeInHierarchy is cached per object: every change that can flip it must be seen at once.

#include <gtest/gtest.h>

#include "engine/instantiate.h"
#include "engine/object.h"
#include "engine/testing/test_world.h"

namespace velmora::engine {
namespace {

class ActiveInHierarchy : public ::testing::Test {
 protected:
  testing::TestWorld world;
  GameObject& grandparent = world.Create("Grandparent");
  GameObject& parent = world.Create("Parent");
  GameObject& child = world.Create("Child");

  void SetUp() override {
    parent.transform().SetParent(&grandparent.transform());
    child.transform().SetParent(&parent.transform());
    ASSERT_TRUE(child.activeInHierarchy());  // asked once, so the next answer comes from the cache
  }
};

TEST_F(ActiveInHierarchy, FollowsAnAncestorsFlagBothWays) {
  grandparent.SetActive(false);
  EXPECT_FALSE(child.activeInHierarchy());
  EXPECT_FALSE(parent.activeInHierarchy());
  grandparent.SetActive(true);
  EXPECT_TRUE(child.activeInHierarchy());
}

TEST_F(ActiveInHierarchy, FollowsReparenting) {
  GameObject& off = world.Create("Off");
  off.SetActive(false);
  child.transform().SetParent(&off.transform());
  EXPECT_FALSE(child.activeInHierarchy());
  child.transform().SetParent(nullptr);
  EXPECT_TRUE(child.activeInHierarchy());
}

TEST_F(ActiveInHierarchy, ACopyOfAnInactiveTreeIsInactiveAndItsActivationIsSeen) {
  parent.SetActive(false);
  GameObject& copy = Instantiate(parent);
  GameObject& copiedChild = copy.transform().GetChild(0).gameObject();
  EXPECT_FALSE(copiedChild.activeInHierarchy());
  copy.SetActive(true);
  EXPECT_TRUE(copiedChild.activeInHierarchy());
  EXPECT_FALSE(child.activeInHierarchy());
}

}  // namespace
}  // namespace velmora::engine

namespace velmora::engine {
namespace {

// A handle reads empty once its object is gone; reaching through it anyway is a programmer error
// that stops the program in every build instead of touching freed memory.
TEST(HandleDeathTest, ReachingThroughAStaleHandleAborts) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  testing::TestWorld world;
  Handle<GameObject> handle(&world.Create("Doomed"));
  Object::DestroyImmediate(*handle);
  EXPECT_FALSE(handle);
  EXPECT_DEATH(static_cast<void>(handle->name()), "the object is missing");
}

}  // namespace
}  // namespace velmora::engine
