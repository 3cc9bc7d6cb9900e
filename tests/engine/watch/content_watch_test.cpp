// Content saved while the game runs: a copied content folder edited between frames of a run
// driven frame by frame, as a developer's editor would save it.

#include "engine/watch/content_watch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "engine/content.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/render/material.h"
#include "engine/scene.h"
#include "engine/screen.h"
#include "engine/testing/test_world.h"
#include "engine/ui/register_ui_types.h"
#include "engine/ui/ui_painter.h"
#include "engine/ui/ui_system.h"

namespace velmora::engine {
namespace {

namespace fs = std::filesystem;

// Keeps text and drops every shape, so an empty result means that no text was painted, not that
// nothing was drawn.
struct TextPainter : UiPainter {
  std::string text;  // every line painted, one after another
  void FillRect(const UiRect&, Color, float) override {}
  void Texture(const UiRect&, const Image&, glm::vec2, glm::vec2, Color) override {}
  void FillPie(glm::vec2, float, float, float, Color) override {}
  void Circle(glm::vec2, float, Color, bool, float) override {}
  void Text(glm::vec2, float, Color, const char* b, const char* e) override { text.append(b, e); }
};

// The number is written with six decimals, so 3 becomes 3.000000. The pillar comes in by reference
// to its template file, which lets a test change it without saving the scene.
std::string Scene(float cubeX) {
  return R"({ "name": "Arena", "objects": [
    { "id": "cube", "name": "Cube", "transform": { "position": [)" +
         std::to_string(cubeX) + R"(, 0, 0] } },
    { "template": "templates/pillar.json", "name": "Pillar" } ] })";
}
std::string Pillar(float height) {
  return R"({ "name": "Pillar", "transform": { "scale": [1, )" + std::to_string(height) +
         R"(, 1] } })";
}
// Only red varies; a test can tell which save is live from that one channel.
std::string Paint(float red) {
  return R"({ "type": "Material", "fields": { "color": [)" + std::to_string(red) + R"(, 0, 0] } })";
}

// Every test gets its own content folder and its own world, with the watch already running and the
// first scene loaded. Tests then only save files, run frames and look at the outcome.
class ContentWatchTest : public ::testing::Test {
 protected:
  ContentWatchTest() {
    root_ = fs::path(::testing::TempDir()) /
            ("watch_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    // Opening a file for writing does not create its folder, so the folders must exist before the
    // first Write.
    fs::create_directories(root_ / "scenes");
    fs::create_directories(root_ / "templates");
    fs::create_directories(root_ / "assets");
    // All files are in place before the world is made and scene 0, the only entry of this list, is
    // loaded.
    Write("build.json", R"({ "scenes": ["scenes/arena.json"] })");
    Write("scenes/arena.json", Scene(1));
    Write("templates/pillar.json", Pillar(2));
    Write("assets/paint.json", Paint(1));
    world_ = std::make_unique<testing::TestWorld>(
        testing::TestWorldOptions{.contentRoot = root_, .registerTypes = {&RegisterUiTypes}});
    Screen::SetSize(540, 960);
    watch_ = &runtime().AddSystem<ContentWatch>();
    EXPECT_TRUE(world_->LoadScene(0));
    // Twenty frames are a third of a second, longer than the quarter second between polls. A save
    // made after this is therefore seen as a change against a known state.
    world_->Step(20);  // the watch has taken note of the files
  }
  // The world goes first, so nothing is still running on the folder when it is deleted. The error
  // code form of remove_all reports a failed delete through ec, where the other form would throw
  // out of a destructor.
  ~ContentWatchTest() override {
    world_.reset();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  Runtime& runtime() { return world_->runtime(); }
  // Saves a file the way an editor does, with a time stamp that differs from the last save even
  // on a coarse file system.
  void Write(const std::string& path, const std::string& text) {
    { std::ofstream(root_ / path, std::ios::trunc) << text; }
    // Shared by all tests in the process and raised on every save: the third save is stamped three
    // seconds ahead of the clock, the fourth four. Two saves within one clock tick thus still
    // differ.
    static int bump = 0;
    // The stamp is set after the stream above has been closed, since a later flush would replace
    // it with the current time.
    fs::last_write_time(root_ / path, fs::file_time_type::clock::now() + std::chrono::seconds(++bump));
  }
  // A second of the running game, frame by frame.
  void RunOneSecond() { world_->Step(60); }
  // Paints the UI as it stands, without stepping a frame. The painter is new on each call, so text
  // from an earlier look cannot leak into the result.
  std::string OnScreen() {
    TextPainter painter;
    UiSystem::Of(runtime()).Paint(painter);
    return painter.text;
  }

  fs::path root_;
  std::unique_ptr<testing::TestWorld> world_;
  // Points at the system held by the runtime, so it is valid only as long as world_ is.
  ContentWatch* watch_ = nullptr;
};

// Instance ids tell a rebuild from an edit in place: a rebuilt object has the same name but a new
// id, while the object marked to outlive loads keeps its id.
TEST_F(ContentWatchTest, SavedSceneRebuildsTheRunningSceneAndKeepsTheSurvivors) {
  GameObject& service = world_->Create("Service");
  Object::DontDestroyOnLoad(service);
  const auto serviceId = service.instanceId();
  // Ids are copied as values, because the object itself is gone after the rebuild and has to be
  // found again by name.
  const auto cubeId = GameObject::Find("Cube")->instanceId();

  Write("scenes/arena.json", Scene(3));
  RunOneSecond();
  GameObject* cube = GameObject::Find("Cube");
  ASSERT_NE(cube, nullptr);
  EXPECT_FLOAT_EQ(cube->transform().position().x, 3.0f);
  EXPECT_NE(cube->instanceId(), cubeId) << "the scene was rebuilt";
  GameObject* kept = GameObject::Find("Service");
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->instanceId(), serviceId);
  EXPECT_EQ(watch_->error(), "");
}

// The scene file is not touched here. The height goes from 2 to 5 only because the scene refers to
// the saved template.
TEST_F(ContentWatchTest, SavedTemplateRebuildsTheSceneWithIt) {
  Write("templates/pillar.json", Pillar(5));
  RunOneSecond();
  GameObject* pillar = GameObject::Find("Pillar");
  ASSERT_NE(pillar, nullptr);
  EXPECT_FLOAT_EQ(pillar->transform().localScale().y, 5.0f);
}

// The opposite of the scene tests: the cube keeps its id, and the material keeps its address, so
// code already holding the pointer sees the new colour.
TEST_F(ContentWatchTest, SavedAssetChangesInPlaceWithoutARebuild) {
  Material* paint = runtime().content().Asset<Material>("assets/paint.json");
  ASSERT_NE(paint, nullptr);
  const auto cubeId = GameObject::Find("Cube")->instanceId();
  Write("assets/paint.json", Paint(0.25f));
  RunOneSecond();
  EXPECT_EQ(runtime().content().Asset<Material>("assets/paint.json"), paint);
  EXPECT_FLOAT_EQ(paint->color.r, 0.25f);
  EXPECT_EQ(GameObject::Find("Cube")->instanceId(), cubeId);
}

TEST_F(ContentWatchTest, BrokenFileKeepsTheLastGoodContentAndShowsItsErrorUntilFixed) {
  Material* paint = runtime().content().Asset<Material>("assets/paint.json");
  ASSERT_NE(paint, nullptr);
  const auto cubeId = GameObject::Find("Cube")->instanceId();
  struct Case {
    const char* file;
    std::string broken;
    const char* errorNames;
  };
  // The cases build on each other, as no file is repaired between them. They cover an unknown key,
  // JSON cut off midway, a value of the wrong type and an unknown asset field. After the loop the
  // scene, the template and the asset are all broken at once.
  const Case cases[] = {
      {"scenes/arena.json", R"({ "objects": [ { "name": "Cube", "colour": 1 } ] })", "'colour'"},
      {"scenes/arena.json", R"({ "objects": [ )", "scenes/arena.json"},
      {"templates/pillar.json", R"({ "name": "Pillar", "transform": { "scale": "tall" } })",
       "templates/pillar.json"},
      {"assets/paint.json", R"({ "type": "Material", "fields": { "colour": [0, 1, 0] } })",
       "'colour'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + std::string(" <- ") + c.broken);
    Write(c.file, c.broken);
    RunOneSecond();
    // Only a telling part of the message is looked for, so its other wording may change freely.
    EXPECT_NE(watch_->error().find(c.errorNames), std::string::npos) << watch_->error();
    EXPECT_NE(OnScreen().find(c.errorNames), std::string::npos) << OnScreen();
    ASSERT_NE(GameObject::Find("Cube"), nullptr);
    EXPECT_EQ(GameObject::Find("Cube")->instanceId(), cubeId) << "nothing rebuilt";
    // The broken asset holds green under a misspelt field; red still at 1 shows that the old
    // colour was left alone.
    EXPECT_FLOAT_EQ(paint->color.r, 1.0f);
    // Another second passes with no new save, so the message has to persist and not just flash up
    // when the failure is found.
    RunOneSecond();
    EXPECT_NE(OnScreen().find(c.errorNames), std::string::npos) << "still shown";
  }

  // Fixed, one file after the other: the line goes once the last broken file loads.
  Write("scenes/arena.json", Scene(4));
  // With the scene and template good again, the asset is the one file still broken, and the
  // message must now name it.
  Write("templates/pillar.json", Pillar(2));
  RunOneSecond();
  EXPECT_NE(OnScreen().find("assets/paint.json"), std::string::npos);
  Write("assets/paint.json", Paint(0.5f));
  RunOneSecond();
  EXPECT_EQ(watch_->error(), "");
  // The test scene has no text of its own, so an empty screen means the error line is gone.
  EXPECT_EQ(OnScreen(), "");
  EXPECT_FLOAT_EQ(GameObject::Find("Cube")->transform().position().x, 4.0f);
  EXPECT_FLOAT_EQ(paint->color.r, 0.5f);
}

// The floor's name is a parameter so that a test can rename the object a level's override refers
// to.
std::string Rig(float floorWidth, const char* floorName = "Floor") {
  return R"({ "objects": [ { "name": ")" + std::string(floorName) +
         R"(", "transform": { "scale": [)" + std::to_string(floorWidth) +
         R"(, 1, 20] } }, { "slot": true } ] })";
}

// Follows a dependency between scene files: the level extends one rig, so saving that rig must
// reload the level even though the level's own file is unchanged.
TEST_F(ContentWatchTest, SavedRigRebuildsTheLevelBuiltOnItUnlessTheLevelNoLongerLoads) {
  Write("scenes/rig.json", Rig(12));
  Write("scenes/other_rig.json", Rig(30));
  // Saved in the same gap between frames as the rigs, so the file it extends already exists when
  // the watch next looks.
  Write("scenes/arena.json", R"({ "extends": "scenes/rig.json",
    "overrides": { "Floor": { "transform": { "position": [0, -0.5, 0] } } },
    "objects": [ { "name": "Cube" } ] })");
  RunOneSecond();
  ASSERT_NE(GameObject::Find("Floor"), nullptr) << watch_->error();
  const auto floorId = GameObject::Find("Floor")->instanceId();

  // No scene extends this rig, so saving it must leave the floor's id alone.
  Write("scenes/other_rig.json", Rig(40));
  RunOneSecond();
  EXPECT_EQ(GameObject::Find("Floor")->instanceId(), floorId) << "a rig the level does not use";

  Write("scenes/rig.json", Rig(14));
  RunOneSecond();
  ASSERT_NE(GameObject::Find("Floor"), nullptr);
  EXPECT_NE(GameObject::Find("Floor")->instanceId(), floorId);
  EXPECT_FLOAT_EQ(GameObject::Find("Floor")->transform().localScale().x, 14.0f);
  EXPECT_EQ(watch_->error(), "");

  // The rig itself loads, but the level's override no longer finds its object: the level says
  // so and stays as it was.
  const auto rebuiltId = GameObject::Find("Floor")->instanceId();
  // With the object now called Ground, the override for Floor has no target. The error is expected
  // under the level's name although the rig was the file saved.
  Write("scenes/rig.json", Rig(16, "Ground"));
  RunOneSecond();
  EXPECT_NE(watch_->error().find("scenes/arena.json: object 'Floor'"), std::string::npos)
      << watch_->error();
  ASSERT_NE(GameObject::Find("Floor"), nullptr);
  EXPECT_EQ(GameObject::Find("Floor")->instanceId(), rebuiltId);
  // Bringing the name back in the rig is enough to clear the level's error; the level file needs
  // no new save.
  Write("scenes/rig.json", Rig(18));
  RunOneSecond();
  EXPECT_EQ(watch_->error(), "");
  EXPECT_FLOAT_EQ(GameObject::Find("Floor")->transform().localScale().x, 18.0f);
}

TEST_F(ContentWatchTest, UnchangedFilesCostNoReload) {
  RunOneSecond();
  RunOneSecond();
  // Still zero after the setup frames and two more seconds, so neither the first load nor repeated
  // polls over unchanged files count as reloads.
  EXPECT_EQ(watch_->reloads(), 0);
  Write("assets/paint.json", Paint(0.75f));
  // Fifteen frames make exactly a quarter second; the sixteenth is slack for where the poll falls.
  world_->Step(16);  // a poll every quarter second: within 16 frames of 1/60 s
  // Exactly one: a single save is counted once, here for an asset this test never asked for.
  EXPECT_EQ(watch_->reloads(), 1);
}

}  // namespace
}  // namespace velmora::engine
