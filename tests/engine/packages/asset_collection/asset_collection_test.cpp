/*
 * Writes a small content folder to disk, loads collections from it through the runtime's content
 * system and looks items up by asset name. The fixture's JSON covers a typed collection with a
 * null entry, an untyped one that holds another collection, and a typed one with an item of the
 * wrong type. The type names in that JSON must match the names registered here, and each test
 * builds its world after SetUp has written the files.
 */
#include "engine/packages/asset_collection/asset_collection.h"

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/testing/test_world.h"

namespace velmora::engine {
namespace {

namespace fs = std::filesystem;

class Placement : public ScriptableObject {
 public:
  std::string note;
  static void Reflect(platform::TypeBuilder<Placement>& t) {
    t.Base<ScriptableObject>().Field("note", &Placement::note);
  }
};

class PlacementCollection : public AssetCollectionOf<Placement> {
 public:
  // The items field comes from the base template, so a typed collection has only to forward to
  // ReflectItems.
  static void Reflect(platform::TypeBuilder<PlacementCollection>& t) { ReflectItems(t); }
};

void RegisterTestTypes(platform::TypeRegistry& registry) {
  RegisterAssetCollectionTypes(registry);
  auto assembly = registry.BeginAssembly("velmora.tests.asset_collection");
  // Without an assembly to add to, the two types are left unregistered.
  if (!assembly) return;
  assembly->Type<Placement>("Placement");
  assembly->Type<PlacementCollection>("PlacementCollection");
}

class AssetCollectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folders;
    // remove_all then clears what an earlier run may have left.
    root_ = fs::temp_directory_path() / ("velmora_asset_collection_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    Write("build.json", R"({ "scenes": [] })");
    Write("assets/placements/shop.json",
          R"({ "type": "Placement", "fields": { "note": "in the shop" } })");
    Write("assets/placements/revive.json",
          R"({ "type": "Placement", "fields": { "note": "after a loss" } })");
    Write("assets/placements.json", R"({ "type": "PlacementCollection", "fields": { "items": [
      { "asset": "assets/placements/shop.json" }, null, { "asset": "assets/placements/revive.json" } ] } })");
    Write("assets/mixed.json", R"({ "type": "AssetCollection", "fields": { "items": [
      { "asset": "assets/placements/revive.json" }, { "asset": "assets/placements.json" } ] } })");
    // mixed.json is itself an AssetCollection, not a Placement, so it cannot fill a slot here.
    Write("assets/wrong.json", R"({ "type": "PlacementCollection", "fields": { "items": [
      { "asset": "assets/mixed.json" } ] } })");
  }
  void TearDown() override { fs::remove_all(root_); }
  void Write(const std::string& path, const std::string& text) {
    fs::create_directories((root_ / path).parent_path());
    std::ofstream(root_ / path) << text;
  }
  fs::path root_;
};

TEST_F(AssetCollectionTest, FindsItemsByTheirAssetNames) {
  testing::TestWorld world({.contentRoot = root_, .registerTypes = {&RegisterTestTypes}});
  auto* placements = world.runtime().content().Asset<PlacementCollection>("assets/placements.json");
  ASSERT_TRUE(placements);
  // Count includes the null entry, so it gives 3 where Names below gives 2.
  ASSERT_EQ(placements->Count(), 3u);
  ASSERT_TRUE(placements->Find("revive"));
  EXPECT_EQ(placements->Find("revive")->note, "after a loss");
  EXPECT_EQ(placements->Find("Revive"), nullptr) << "names are exact";
  EXPECT_EQ(placements->Find("missing"), nullptr);
  EXPECT_EQ(placements->Names(), (std::vector<std::string>{"shop", "revive"}))
      << "empty entries are skipped";

  auto* mixed = world.runtime().content().Asset<AssetCollection>("assets/mixed.json");
  ASSERT_TRUE(mixed);
  // Comparing pointers also shows that the nested reference and the direct load yield the same
  // object.
  EXPECT_EQ(mixed->FindByName("placements"), placements)
      << "any asset type fits an untyped collection";
  EXPECT_TRUE(mixed->Contains("revive"));
}

TEST_F(AssetCollectionTest, AnItemOfTheWrongTypeIsAContentError) {
  testing::TestWorld world({.contentRoot = root_, .registerTypes = {&RegisterTestTypes}});
  // One bad item fails the whole collection: the result is null, not a shorter list.
  EXPECT_EQ(world.runtime().content().Asset<PlacementCollection>("assets/wrong.json"), nullptr);
  EXPECT_TRUE(world.log().Contains(LogType::Error, "wrong.json"));
}

}  // namespace
}  // namespace velmora::engine
