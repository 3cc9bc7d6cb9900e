// Targets and the level: hits and cuts, both ways of making pieces, the combo and its display,
// victory, and the next-level cycle.

#include <filesystem>
#include <fstream>
#include <set>

#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/random.h"

#include "engine/packages/cameras/virtual_camera.h"
#include "engine/packages/squash_stretch/squash_and_stretch.h"
#include "engine/packages/time_scale/time_scale_manager.h"
#include "engine/physics/mesh_collider.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/combo_view.h"
#include "game/mesh_cut.h"
#include "game/level_chapters.h"
#include "game/scene_resetter.h"
#include "game/sliced_object.h"
#include "game_test_support.h"

namespace velmora::game {
namespace {

using test::GameWorld;

// Handed to each Slice call whose exact push does not matter; the values are nonzero so that
// knocked-back targets and thrown pieces visibly move.
const SliceImpactData kImpact{10, 0.5f, 4, 3};

// The log is declared after the world, so it subscribes once the world exists and unsubscribes
// before the world is torn down.
class TargetTest : public ::testing::Test {
 protected:
  GameWorld game;
  test::FeedbackLog effects;
};

// With three hits, the first two calls knock the target back, the third cuts it, and a fourth in
// the same step must do nothing. The cut itself takes effect inside the Slice call, while the old
// object is removed later.
TEST_F(TargetTest, SeveralHitTargetIsKnockedBackThenCutOnceAndReplaced) {
  Sliceable& target = game.Target("Crate", {0, 1, 0}, 3);
  // Target() makes a kinematic body, which a push would not move; the knockback needs a dynamic
  // one.
  target.rigidbody->SetIsKinematic(false);
  engine::Material cutFace(engine::Color{1, 1, 0, 1});
  target.slicedMaterial = &cutFace;
  target.slicedFeedbacks = &test::MakeFeedback(game.world, "sliced");
  int sliced = 0;
  bool existedWhenRaised = false;
  engine::Handle<engine::GameObject> handle(&target.gameObject());
  // The listener notes the state at the moment of the event: the target is still alive and its
  // mesh filter is the sole one in the world. Sliced is therefore raised before the pieces are
  // made, and listeners can still read the target.
  target.Sliced.Add([&](Sliceable* s) {
    ++sliced;
    existedWhenRaised =
        handle && s == &target && engine::FindObjectsOfType<engine::MeshFilter>().size() == 1;
  });
  game.world.Step();
  target.Slice({0, 1, -1}, {1, 0, 0}, kImpact);
  game.world.Step();
  EXPECT_TRUE(game.world.log().Contains(engine::LogType::Log, "Knockback"));
  // The hit point is at z = -1 and the target at z = 0, so away from the hit means towards +z.
  EXPECT_GT(target.rigidbody->velocity().z, 0.1f);  // pushed away from the hit
  target.Slice({0, 1, -1}, {1, 0, 0}, kImpact);
  EXPECT_EQ(sliced, 0);
  target.Slice({0, 1, 0}, {1, 0, 0}, kImpact);
  target.Slice({0, 1, 0}, {1, 0, 0}, kImpact);  // a second contact of the same step
  EXPECT_EQ(sliced, 1);
  EXPECT_TRUE(existedWhenRaised);
  EXPECT_EQ(effects.plays("sliced"), 1);
  game.world.Step();
  EXPECT_FALSE(handle);  // destroyed at the end of the frame
  auto pieces = engine::FindObjectsOfType<engine::MeshCollider>();
  // Two halves and no more: a repeated cut by the fourth call would have left extra mesh colliders
  // here.
  ASSERT_EQ(pieces.size(), 2u);
  for (auto* piece : pieces) {
    EXPECT_TRUE(piece->convex());
    EXPECT_NE(piece->GetComponent<engine::Rigidbody>(), nullptr);
    EXPECT_NE(piece->GetComponent<engine::SquashAndStretch>(), nullptr);
    // The look is a child, so stretching it leaves the collider alone.
    engine::MeshFilter* look = CuttableMeshOf(piece->gameObject());
    ASSERT_NE(look, nullptr);
    EXPECT_NE(&look->gameObject(), &piece->gameObject());
    const auto& materials = look->GetComponent<engine::MeshRenderer>()->materials;
    ASSERT_EQ(materials.size(), 2u);
    // The second material slot belongs to the cut surface and must point to the very material set
    // on the target, not to a copy.
    EXPECT_EQ(materials[1], &cutFace);
    EXPECT_TRUE(piece->GetComponent<engine::SquashAndStretch>()->target == &look->transform());
  }
}

// A count of zero behaves like one: the first hit cuts without a knockback. isSliced is already
// true when Slice returns, so no step is needed after it.
TEST_F(TargetTest, ZeroHitsCutsOnTheFirstHit) {
  Sliceable& target = game.Target("Vase", {0, 1, 0}, 0);
  game.world.Step();
  target.Slice({0, 1, 0}, {0, 1, 0}, kImpact);
  EXPECT_TRUE(target.isSliced());
  EXPECT_FALSE(game.world.log().Contains(engine::LogType::Log, "Knockback"));
}

// The mesh to cut sits on a child, placed by its parent at (5, 1.5, 0) and stretched to twice its
// height. The halves must appear at the child's pose, not at the target's root.
TEST_F(TargetTest, RuntimeCutOfAChildPlacesBothHalvesThereAndTakesTheWholeTarget) {
  Sliceable& target = game.Target("Statue", {5, 0, 0});
  engine::GameObject& child = game.world.Create("Statue Mesh");
  child.transform().SetParent(&target.transform(), false);
  child.transform().SetLocalPosition({0, 1.5f, 0});
  child.transform().SetLocalScale({1, 2, 1});
  child.AddComponent<engine::MeshFilter>().primitive = engine::PrimitiveType::Cube;
  // Takes the cube away from the root, so the child's mesh is the one left to cut.
  target.GetComponent<engine::MeshFilter>()->primitive = engine::PrimitiveType::None;
  target.sliceTarget = &child;
  engine::Handle<engine::GameObject> childHandle(&child);
  game.world.Step();
  // A level cut at y = 1.8, which is 0.3 above the middle of the box. No step runs before the
  // positions are checked, so the halves are seen where they were placed.
  target.Slice({5, 1.8f, 0}, {0, 1, 0}, {0, 0, 1, 0});
  auto pieces = engine::FindObjectsOfType<engine::MeshCollider>();
  ASSERT_EQ(pieces.size(), 2u);
  for (auto* piece : pieces) {
    EXPECT_NEAR(glm::distance(piece->transform().position(), engine::Vector3(5, 1.5f, 0)), 0,
                0.05f);
    EXPECT_NEAR(piece->transform().localScale().y, 2, 1e-5);
  }
  // The cut is at y = 1.8 in a box spanning 0.5..2.5: the halves hold 0.7 and 1.3 of its height.
  const auto* upper = CuttableMeshOf(pieces[0]->gameObject())->mesh();
  const auto* lower = CuttableMeshOf(pieces[1]->gameObject())->mesh();
  // SignedVolume measures the mesh before scaling, hence the factor of 2. In mesh space the cut is
  // at 0.3 / 2 = 0.15, so the upper half is 0.5 - 0.15 = 0.35 high, and 0.35 * 2 = 0.7. The half
  // on the side the normal points to comes first in the search.
  EXPECT_NEAR(engine::SignedVolume(*upper) * 2, 0.7, 1e-3);
  EXPECT_NEAR(engine::SignedVolume(*lower) * 2, 1.3, 1e-3);
  game.world.Step();
  // The child goes together with its parent, so the uncut original does not remain beside the
  // halves.
  EXPECT_FALSE(childHandle);
}

// The plane at y = 10 passes far above a box spanning 0.5 to 1.5, so there are no halves to make.
// Sliced is still raised once, and the object stays in the scene.
TEST_F(TargetTest, RuntimeCutThatMissesLeavesTheTargetWholeButCounted) {
  Sliceable& target = game.Target("Pillar", {0, 1, 0});
  int sliced = 0;
  target.Sliced.Add([&](Sliceable*) { ++sliced; });
  engine::Handle<engine::GameObject> handle(&target.gameObject());
  game.world.Step();
  target.Slice({0, 10, 0}, {0, 1, 0}, kImpact);
  game.world.Step();
  EXPECT_EQ(sliced, 1);
  EXPECT_TRUE(handle);
}

// The other way of making pieces: slicedPrefab is cloned at the target's position, rotation and
// scale, then its pieces are detached and thrown.
TEST_F(TargetTest, PreCutReplacementTakesTheTargetsPoseAndScaleAndThrowsItsPieces) {
  // The pre-cut model: a root with two pieces, each with a body.
  engine::GameObject& model = game.world.Create("Pre-cut");
  model.AddComponent<SlicedObject>();
  for (float x : {-0.25f, 0.25f}) {
    engine::GameObject& piece = game.world.Create("Piece");
    piece.transform().SetParent(&model.transform(), false);
    piece.transform().SetLocalPosition({x, 0, 0});
    piece.AddComponent<engine::BoxCollider>().SetSize({0.5f, 1, 1});
    piece.AddComponent<engine::Rigidbody>().SetUseGravity(false);
  }
  model.transform().SetPosition({0, 100, 0});  // stands in for a template, out of the way
  Sliceable& target = game.Target("Barrel", {3, 1, 2});
  target.transform().SetEulerAngles({0, 90, 0});
  target.transform().SetLocalScale({2, 2, 2});
  // Target() switches runtime cutting on, so it must be switched off for the pre-cut model to be
  // used.
  target.useRuntimeSlicing = false;
  target.slicedPrefab = model.GetComponent<SlicedObject>();
  game.world.Step();
  target.Slice({3, 1, 1}, {1, 0, 0}, kImpact);
  game.world.StepSeconds(0.1);
  engine::GameObject* copy = engine::GameObject::Find("Pre-cut (Clone)");
  ASSERT_NE(copy, nullptr);
  EXPECT_NEAR(glm::distance(copy->transform().position(), engine::Vector3(3, 1, 2)), 0, 1e-4);
  EXPECT_NEAR(copy->transform().eulerAngles().y, 90, 1e-3);
  EXPECT_EQ(copy->transform().localScale(), engine::Vector3(2));
  EXPECT_EQ(copy->transform().childCount(), 0u);  // the pieces were detached
  int moving = 0;
  // The clone has no children left, so its pieces are looked for among all bodies. The model's own
  // two pieces hang at y = 100 and are kept out by the height test, leaving the two thrown ones.
  for (auto* body : engine::FindObjectsOfType<engine::Rigidbody>())
    if (body->transform().position().y < 50) {
      moving += glm::length(body->velocity()) > 0.01f;
    }
  EXPECT_EQ(moving, 2);
}

// ---- The level ----

class LevelTest : public ::testing::Test {
 protected:
  GameWorld game;
  test::FeedbackLog effects;
  // Members are built in the order they are declared. MakePlayer needs the joystick and the blade
  // to exist, so these three lines must keep their order.
  engine::FixedJoystick* stick = &game.Joystick();
  Slicer* blade = &game.Blade({0, 1, 8});
  GameWorld::Player player = game.MakePlayer({0, 0, 0});
  std::vector<Sliceable*> targets;
  ComboView* view = nullptr;
  engine::Text* text = nullptr;
  engine::GameObject* container = nullptr;
  std::vector<engine::GameObject*> words;
  Gameloop* loop = nullptr;
  engine::GameObject* screen = nullptr;
  engine::VirtualCamera* victoryCam = nullptr;
  engine::Button* next = nullptr;

  // Sets up a whole level in the order the loop needs: targets first, because it collects them
  // when it starts, then the combo view and the victory parts. Both the view and the loop are
  // filled in while inactive, and the closing step lets them start. Targets stand 3 apart at z =
  // 20, clear of the blade and the player.
  void Build(int count, bool alwaysHideButton = false) {
    for (int i = 0; i < count; ++i)
      targets.push_back(&game.Target("Target " + std::to_string(i), {i * 3.0f, 1, 20}));
    engine::GameObject& v = game.world.Create("Combo View");
    container = &game.world.Create("Combo Container");
    text = &game.world.Create("Combo Text").AddComponent<engine::Text>();
    text->transform().SetParent(&container->transform(), false);
    // The index in words follows this order: words[0] belongs to 10, words[1] to 2 and words[2] to
    // 5. The view has to cope with thresholds that are not sorted.
    for (int threshold : {10, 2, 5}) {  // out of order on purpose
      words.push_back(&game.world.Create("Word " + std::to_string(threshold)));
    }
    v.SetActive(false);
    view = &v.AddComponent<ComboView>();
    view->container = container;
    view->comboText = text;
    view->comboTextObjects = {{10, words[0]}, {2, words[1]}, {5, words[2]}};
    v.SetActive(true);
    screen = &game.world.Create("Victory Screen");
    victoryCam = &game.world.Create("Victory Cam").AddComponent<engine::VirtualCamera>();
    next = &game.world.Create("Next Level").AddComponent<engine::Button>();
    engine::GameObject& l = game.world.Create("Gameloop");
    l.SetActive(false);
    loop = &l.AddComponent<Gameloop>();
    loop->victoryScreen = screen;
    loop->victoryCam = victoryCam;
    loop->comboView = view;
    loop->victoryFeedbacks = &test::MakeFeedback(game.world, "victory");
    loop->nextLevelButton = next;
    loop->alwaysHideNextLevelButton = alwaysHideButton;
    l.SetActive(true);
    game.world.Step();
  }
  // Cuts target i level through its middle. The targets take one hit, so one call is enough, and
  // the loop hears of it before the call returns; tests can check the combo without a step.
  void Cut(int i) { targets[i]->Slice(targets[i]->transform().position(), {0, 1, 0}, kImpact); }
};

// GameEnded and the time scale outlive a scene, so a level must reset what the last one left. Both
// begin with stale values here, and starting the loop has to clear the flag and bring the target
// time scale back to 1.
TEST_F(LevelTest, StartHidesTheVictoryPiecesAndCountsEveryActiveTarget) {
  Gameloop::GameEnded = true;  // left over from an earlier level
  engine::Time::SetTimeScale(0.2f);
  auto& manager = game.world.Create("Time").AddComponent<engine::TimeScaleManager>();
  manager.SetTimeScaleImmediate(0.2f);
  // Placed before Build so that it is there when the loop gathers its targets. Counting it would
  // give 4 instead of 3, and the level would wait for a target nobody can hit.
  game.Target("Inactive", {0, 1, 40}).gameObject().SetActive(false);
  Build(3);
  EXPECT_EQ(loop->targets().size(), 3u);
  EXPECT_FALSE(Gameloop::GameEnded);
  EXPECT_FALSE(screen->activeSelf());
  EXPECT_FALSE(victoryCam->gameObject().activeSelf());
  EXPECT_FALSE(next->gameObject().activeSelf());
  EXPECT_FALSE(container->activeSelf());
  EXPECT_FLOAT_EQ(manager.TargetTimeScale(), 1);
}

// The cuts fall at 0, 0.5 and 1.0 seconds, and one of the four targets is left over so that
// victory does not interfere.
TEST_F(LevelTest, ComboCountsCutsHalfASecondApartAndEndsASecondAfterTheLast) {
  Build(4);
  Cut(0);
  EXPECT_EQ(loop->currentCombo(), 1);
  EXPECT_FALSE(container->activeSelf());  // one cut shows no combo
  game.world.StepSeconds(0.5);
  Cut(1);
  EXPECT_TRUE(container->activeSelf());
  game.world.StepSeconds(0.5);
  Cut(2);
  EXPECT_EQ(loop->currentCombo(), 3);
  EXPECT_EQ(text->text, "COMBO: 3");
  // Now 1.9 seconds after the first cut but 0.9 after the third: the combo survives because each
  // cut restarts the wait.
  game.world.StepSeconds(0.9);  // measured from the latest cut
  EXPECT_EQ(loop->currentCombo(), 3);
  // Brings the time since the last cut to 1.05 seconds, just past the limit of one second. The
  // count drops to 0, the container hides and the text is rewritten too.
  game.world.StepSeconds(0.15);
  EXPECT_EQ(loop->currentCombo(), 0);
  EXPECT_FALSE(container->activeSelf());
  EXPECT_EQ(text->text, "COMBO: 0");
}

// The 1.2 seconds between the cuts exceed the one-second wait, so the second cut opens a new combo
// with 1 and does not make it 2.
TEST_F(LevelTest, CutsMoreThanTheIntervalApartStartAgainAtOne) {
  Build(3);
  Cut(0);
  game.world.StepSeconds(1.2);
  Cut(1);
  EXPECT_EQ(loop->currentCombo(), 1);
}

// Calls the view directly, without cuts. A threshold counts as reached on equality, so 5 shows the
// word for 5 and hides the one for 2 that 4 had shown. At 12 all three are reached and the word
// for 10 alone remains.
TEST_F(LevelTest, ThresholdObjectsShowOnlyTheHighestReached) {
  Build(1);
  struct Row {
    int combo;
    bool w10, w2, w5;
  };
  for (Row r : {Row{1, false, false, false}, Row{4, false, true, false}, Row{5, false, false, true},
                Row{12, true, false, false}}) {
    view->SetCombo(r.combo);
    EXPECT_EQ(words[0]->activeSelf(), r.w10) << r.combo;
    EXPECT_EQ(words[1]->activeSelf(), r.w2) << r.combo;
    EXPECT_EQ(words[2]->activeSelf(), r.w5) << r.combo;
  }
}

// Follows the end of a level from the winning cut to the delayed camera. The blade is in the
// player's hand and a finger is held down throughout, so the win interrupts a charge in progress.
TEST_F(LevelTest, LastCutWinsThrowsWhatThePlayerHoldsAndShowsTheCameraHalfASecondLater) {
  Build(2);
  GameWorld::Give(*blade, *player.catcher);
  engine::Touch::InjectDown(1, {270, 100});
  game.world.StepSeconds(2.0);
  Cut(0);
  EXPECT_FALSE(Gameloop::GameEnded);
  // Less than the combo's one second, so the winning cut makes the combo 2. The finger has then
  // been down for 2.0 + 0.3 = 2.3 seconds.
  game.world.StepSeconds(0.3);
  Cut(1);
  EXPECT_EQ(loop->currentCombo(), 2);  // the winning cut still counts
  EXPECT_TRUE(Gameloop::GameEnded);
  EXPECT_TRUE(screen->activeSelf());
  EXPECT_EQ(effects.plays("victory"), 1);
  // The finger is still down at this point, so it is the win that throws the blade and not a
  // release. The force must lie within 1 of 50 * 0.575 = 28.75.
  EXPECT_TRUE(blade->launched());  // thrown at the charge reached
  EXPECT_NEAR(glm::length(blade->startForce()), 50 * 0.575f, 1.0f);
  EXPECT_FALSE(player.character->enabled());
  EXPECT_TRUE(player.animator->GetBool("Dance"));
  EXPECT_FALSE(victoryCam->gameObject().activeSelf());
  // Input is ignored and summons refused from now on.
  engine::Touch::InjectUp(1);
  // At 0.45 seconds after the win the camera and button are still to come; the further 0.1 below
  // makes 0.55 and passes the half second. The summon in between must not call the blade back.
  game.world.StepSeconds(0.45);
  player.character->Summon();
  EXPECT_FALSE(blade->returning);
  EXPECT_FALSE(next->gameObject().activeSelf());
  game.world.StepSeconds(0.1);
  EXPECT_TRUE(victoryCam->gameObject().activeSelf());
  EXPECT_TRUE(next->gameObject().activeSelf());
}

// alwaysHideNextLevelButton affects the button alone. The check waits 0.6 seconds, past the moment
// at which the button would otherwise appear with the camera.
TEST_F(LevelTest, AlwaysHiddenButtonStaysHiddenWhileTheCameraStillComesOn) {
  Build(1, true);
  Cut(0);
  game.world.StepSeconds(0.6);
  EXPECT_TRUE(victoryCam->gameObject().activeSelf());
  EXPECT_FALSE(next->gameObject().activeSelf());
}

// The barrel is sliceable, but its component of the type registered as "Exploder" keeps it out of
// the loop's targets. Cutting it neither adds to the combo nor ends the level.
TEST_F(LevelTest, AnExplodingPropIsNoTarget) {
  // A registered type named "Exploder" marks the prop, as the combat props register theirs.
  class Exploder : public engine::Behaviour {};
  // Registers the name in this world's registry just when nothing else has done so already.
  if (!game.world.registry().Find("Exploder")) {
    auto props = game.world.registry().BeginAssembly("test.props");
    props->Type<Exploder>("Exploder").Base<engine::Behaviour>();
  }
  Sliceable& barrel = game.Target("Barrel", {0, 1, 30});
  barrel.gameObject().AddComponent<Exploder>();
  // Runs after the barrel has its marker, since the loop decides what is a target when it starts.
  // One ordinary target remains, so the count must be 1.
  Build(1);
  EXPECT_EQ(loop->targets().size(), 1u);
  barrel.Slice(barrel.transform().position(), {0, 1, 0}, kImpact);
  EXPECT_EQ(loop->currentCombo(), 0);
  EXPECT_FALSE(Gameloop::GameEnded);
}

// ---- Next level ----

// A build of the loader and three levels, each holding a resetter; removed with the object.
class ResetterBuild {
 public:
  /// `chapters`: the chapter list's "chapters" array; empty: the build has no chapter list.
  /// `levels`: the level scenes after the loader.
  explicit ResetterBuild(const std::string& chapters = {},
                         std::vector<std::string> levels = {"a", "b", "c"}) {
    // The process id in the folder name keeps test processes running at the same time out of each
    // other's files. Whatever is already there under that name is removed before the build is
    // written.
    root_ = std::filesystem::temp_directory_path() /
            ("velmora_game_resetter_" + std::to_string(::getpid()));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "scenes");
    // The loader takes build index 0, so the named levels count from 1: "a" is 1, "b" is 2, "c" is
    // 3.
    levels.insert(levels.begin(), "loader");
    std::string list;
    for (const std::string& name : levels) {
      list += (list.empty() ? "\"scenes/" : ", \"scenes/") + name + ".json\"";
      // The stream is a temporary, so the file is written out and closed at the end of this
      // statement, before a world reads it.
      std::ofstream(root_ / "scenes" / (name + ".json"))
          << R"({"name": ")" << name << R"(", "objects": [{"name": "Resetter", "components":
              [{"type": "SceneResetter"}]}]})";
    }
    std::ofstream(root_ / "build.json") << R"({"scenes": [)" << list << "]}";
    if (!chapters.empty()) {
      std::filesystem::create_directories(root_ / "resources");
      std::ofstream(root_ / "resources" / "chapters.json")
          << R"({"type": "LevelChapters", "fields": {"chapters": )" << chapters << "}}";
    }
  }
  // Deletes the content folder. Tests declare the build before the world, so the world is
  // destroyed first and its content stays in place while it runs.
  ~ResetterBuild() { std::filesystem::remove_all(root_); }
  engine::testing::TestWorldOptions Options() const {
    // Starts from the game world's options to keep the game's types registered; without them the
    // scenes' SceneResetter could not be created.
    auto options = GameWorld::Options();
    options.contentRoot = root_;
    return options;
  }

 private:
  std::filesystem::path root_;
};

// ResetScene from the active scene, then the scene it loaded.
int Next(engine::testing::TestWorld& world) {
  // Each scene holds its own resetter, so it is looked up anew on each call. The step lets the
  // load take place before the build index is read.
  engine::FindObjectOfType<SceneResetter>()->ResetScene();
  world.Step();
  return world.runtime().activeScene().buildIndex();
}

// Three moves from the loader must visit 1, 2 and 3 in some order, hence the sort. The fourth
// starts a new cycle: it may be any level but not the loader, and the used list has been emptied
// and holds just that level.
TEST(SceneResetterTest, EveryLevelOnceInRandomOrderThenANewCycle) {
  ResetterBuild build;
  engine::testing::TestWorld world(build.Options());
  ASSERT_TRUE(world.LoadScene(0));
  // The list of used scenes is static and may hold entries from an earlier test.
  SceneResetter::ClearUsedScenes();
  std::vector<int> visited;
  for (int i = 0; i < 3; ++i) visited.push_back(Next(world));
  std::sort(visited.begin(), visited.end());
  EXPECT_EQ(visited, (std::vector<int>{1, 2, 3}));
  EXPECT_GE(Next(world), 1);
  EXPECT_EQ(SceneResetter::usedScenes().size(), 1u);
}

TEST(SceneResetterTest, TheLevelOpenedFirstCountsAsPlayed) {
  // The loader opens level 1 itself; before the mend it came back within the cycle for about
  // half of the seeds.
  ResetterBuild build;
  engine::testing::TestWorld world(build.Options());
  for (std::uint64_t seed = 1; seed <= 13; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    engine::Random::InitState(seed);
    SceneResetter::ClearUsedScenes();
    ASSERT_TRUE(world.LoadScene(1));
    // Level 1 was opened directly and not drawn, so the next two moves have to be 2 and 3. The
    // used list then holds three entries: the opened level and both drawn ones.
    std::vector<int> visited{Next(world), Next(world)};
    std::sort(visited.begin(), visited.end());
    EXPECT_EQ(visited, (std::vector<int>{2, 3}));
    EXPECT_EQ(SceneResetter::usedScenes().size(), 3u);
  }
}

// Chapters of the build a, b | c | d, e (build indices 1, 2 | 3 | 4, 5).
const char* const kThreeChapters = R"([{"name": "ONE", "levels": ["a", "b"]},
    {"name": "TWO", "idea": "the middle", "levels": ["c"]},
    {"name": "THREE", "levels": ["d", "e"]}])";

// Five moves from the loader must give 1 and 2 in either order, then 3, then 4 and 5 in either
// order. The openers are gathered over twelve seeds to show that the order inside a chapter really
// varies.
TEST(SceneResetterTest, ChaptersComeInOrderEachDrawnAtRandomThenANewCycleFromTheFirst) {
  ResetterBuild build(kThreeChapters, {"a", "b", "c", "d", "e"});
  engine::testing::TestWorld world(build.Options());
  std::set<int> firstOpeners, lastOpeners;
  for (std::uint64_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    engine::Random::InitState(seed);
    SceneResetter::ClearUsedScenes();
    ASSERT_TRUE(world.LoadScene(0));
    std::vector<int> order;
    for (int i = 0; i < 5; ++i) order.push_back(Next(world));
    // Splits the five moves by chapter: positions 0 and 1, position 2, positions 3 and 4. Each
    // pair is sorted on its own, so a level drawn in the wrong chapter still shows.
    std::vector<int> first(order.begin(), order.begin() + 2), last(order.begin() + 3, order.end());
    std::sort(first.begin(), first.end());
    std::sort(last.begin(), last.end());
    EXPECT_EQ(first, (std::vector<int>{1, 2}));
    EXPECT_EQ(order[2], 3);
    EXPECT_EQ(last, (std::vector<int>{4, 5}));
    firstOpeners.insert(order[0]);
    lastOpeners.insert(order[3]);
    // The sixth move, with all five levels used, opens the next cycle.
    const int again = Next(world);
    EXPECT_TRUE(again == 1 || again == 2) << "a new cycle starts with the first chapter: " << again;
  }
  EXPECT_EQ(firstOpeners.size(), 2u) << "each chapter's own order is drawn at random";
  EXPECT_EQ(lastOpeners.size(), 2u);
}

TEST(SceneResetterTest, ALevelOpenedInALaterChapterGoesOnFromThereThenBackForWhatWasLeft) {
  // The menu opened level c (chapter two): the next are chapter three's, then chapter one's,
  // which were never played, before any level comes twice.
  ResetterBuild build(kThreeChapters, {"a", "b", "c", "d", "e"});
  engine::testing::TestWorld world(build.Options());
  for (std::uint64_t seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    engine::Random::InitState(seed);
    SceneResetter::ClearUsedScenes();
    ASSERT_TRUE(world.LoadScene(3));
    std::vector<int> order;
    for (int i = 0; i < 4; ++i) order.push_back(Next(world));
    // The two halves are sorted separately so that the order of the chapters is still tested.
    // Moves 5, 4, 2, 1 become 4, 5, 1, 2 and pass, while 1, 4, 5, 2 become 1, 4, 2, 5 and fail.
    std::sort(order.begin(), order.begin() + 2);
    std::sort(order.begin() + 2, order.end());
    EXPECT_EQ(order, (std::vector<int>{4, 5, 1, 2}));
  }
}

// Build indices here are a = 1, b = 2, c = 3, d = 4. The list puts b before a, and its order
// decides: ONE is {2} and TWO is {1}. The unlisted c and d follow as {3, 4}, so no level of the
// build gets lost.
TEST(LevelChaptersTest, TheListOverABuildLeavesOutWhatIsMissingAndKeepsEveryLevelReachable) {
  const std::vector<std::string> build{"loader", "a", "b", "c", "d"};
  LevelChapters list;
  list.chapters = {{"ONE", "", {"b", "gone"}}, {"EMPTY HERE", "", {"gone too"}},
                   {"TWO", "x", {"a"}}};
  struct Case {
    const char* what;
    const LevelChapters* list;
    std::vector<std::string> names;
    std::vector<std::vector<int>> levels;
  } cases[] = {
      {"no list: one chapter of the whole build", nullptr, {"LEVELS"}, {{1, 2, 3, 4}}},
      {"a level of the list the build lacks is left out, a chapter left empty dropped, and the "
       "levels the list does not name come last",
       &list, {"ONE", "TWO", "MORE LEVELS"}, {{2}, {1}, {3, 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<ChapterInBuild> chapters = ChaptersInBuild(c.list, build);
    std::vector<std::string> names;
    std::vector<std::vector<int>> levels;
    for (const ChapterInBuild& chapter : chapters) {
      names.push_back(chapter.name);
      levels.push_back(chapter.levels);
    }
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(levels, c.levels);
  }
}

// Validate returns a message for the chapter at fault, or an empty string for a sound list.
// Messages number chapters from 1, and a level found twice is reported at its second place. An
// empty idea, the middle field, is accepted.
TEST(LevelChaptersTest, AListWithAnUnnamedOrEmptyChapterOrALevelTwiceIsRefused) {
  struct Case {
    std::vector<Chapter> chapters;
    const char* error;  // empty: sound
  } cases[] = {
      {{{"ONE", "", {"a"}}, {"TWO", "", {"b", "c"}}}, ""},
      {{{"", "", {"a"}}}, "chapter 1 has no name"},
      {{{"ONE", "", {"a"}}, {"TWO", "", {}}}, "chapter 2 ('TWO') has no level"},
      {{{"ONE", "", {"a", "b"}}, {"TWO", "", {"b"}}},
       "level 'b' is in more than one chapter (again in chapter 2)"},
  };
  for (const Case& c : cases) {
    LevelChapters list;
    list.chapters = c.chapters;
    EXPECT_EQ(list.Validate(), c.error);
  }
}

}  // namespace
}  // namespace velmora::game
