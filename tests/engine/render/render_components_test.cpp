/*
 * Builds small worlds of game objects, lets GatherFrame turn them into the plain data of a
 * RenderFrame, and checks that data, so no GL context is needed. The fixture's tests share the
 * pattern of create, step, gather and compare, often gathering into the same frame several times.
 * The content tests first write PNG and JSON files under a root directory and then open a world on
 * that root, because materials and scenes are looked up relative to it. The closing test steps
 * bursts inside a RenderSystem and reads their positions back without drawing.
 */
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/render/camera.h"
#include "engine/render/image.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/register_render_types.h"
#include "engine/render/render_frame.h"
#include "engine/render/render_system.h"
#include "engine/render/trail_renderer.h"
#include "engine/testing/bounded_call.h"
#include "engine/testing/test_world.h"

namespace velmora::engine {
namespace {

// GoogleTest constructs a new fixture for each test, so objects made in one test are gone before
// the next one gathers.
class RenderComponents : public ::testing::Test {
 protected:
  testing::TestWorld world_{{.registerTypes = {&RegisterRenderTypes}}};
  RenderFrame frame_;

  // Makes an object with both parts GatherFrame asks for, a mesh source and a renderer. The
  // renderer gets bare pointers, so the caller's materials must stay alive for as long as frames
  // are gathered from the object and read. The returned object belongs to the world.
  GameObject& Drawn(const char* name, PrimitiveType type, std::vector<Material*> materials) {
    GameObject& go = world_.Create(name);
    go.AddComponent<MeshFilter>().primitive = type;
    go.AddComponent<MeshRenderer>().materials = std::move(materials);
    return go;
  }
};

TEST_F(RenderComponents, GathersOnlyWhatIsEnabledOnActiveObjects) {
  Material red({1, 0, 0, 1});
  GameObject& shown = Drawn("Shown", PrimitiveType::Cube, {&red});
  shown.transform().SetPosition({1, 2, 3});
  GameObject& inactive = Drawn("Inactive", PrimitiveType::Cube, {&red});
  inactive.SetActive(false);
  Drawn("Disabled", PrimitiveType::Sphere, {&red}).GetComponent<MeshRenderer>()->SetEnabled(false);
  // PrimitiveType::None leaves the filter without a mesh, so an enabled renderer on an active
  // object still has nothing to draw.
  Drawn("No mesh", PrimitiveType::None, {&red});
  GameObject& parent = world_.Create("Parent");
  // This child stays active itself. It must drop out only because its parent is switched off
  // below.
  Drawn("Child of inactive", PrimitiveType::Cube, {&red})
      .transform()
      .SetParent(&parent.transform());
  parent.SetActive(false);
  GameObject& destroyed = Drawn("Destroyed", PrimitiveType::Cube, {&red});
  // The object has to be gone at once, since no step runs between this call and the gather.
  Object::DestroyImmediate(destroyed);
  world_.Create("Filter only").AddComponent<MeshFilter>().primitive = PrimitiveType::Cube;

  // Eight objects exist by now or have existed, and just "Shown" passes every condition: active
  // with its parents, alive, renderer enabled, and a filter that has a mesh.
  GatherFrame(frame_);
  ASSERT_EQ(frame_.meshes.size(), 1u);
  // glm matrices are stored by column, so model[3] is the translation, with 1 as its fourth
  // component.
  EXPECT_EQ(frame_.meshes[0].model[3], glm::vec4(1, 2, 3, 1)) << "the object's world matrix";
  // The comparison is by address, so PrimitiveMesh must hand out the same shared cube each time it
  // is asked.
  EXPECT_EQ(frame_.meshes[0].mesh, PrimitiveMesh(PrimitiveType::Cube).get());

  // Switching these two back on adds "Inactive" and the child to "Shown", which makes 3. A gather
  // that appended to the old contents would give 4, so this also proves that a reused frame is
  // refilled from the start.
  inactive.SetActive(true);
  parent.SetActive(true);
  GatherFrame(frame_);
  EXPECT_EQ(frame_.meshes.size(), 3u);
}

TEST_F(RenderComponents, MaterialSlotsFollowSubMeshesAndMissingOnesStayEmpty) {
  // The second argument makes the cut material unlit, which is how it is told from the body
  // material further down.
  Material body({0, 1, 0, 1}), cut({1, 1, 0.8f, 1}, true);
  Mesh twoSlots = MakeBox({1, 1, 1});
  twoSlots.submeshes.push_back(twoSlots.submeshes[0]);  // a second material slot
  GameObject& piece = world_.Create("Piece");
  // Each filter gets its own shared copy of the mesh. The two have equal contents but different
  // addresses, and the loop below relies on that to tell the items apart.
  piece.AddComponent<MeshFilter>().SetMesh(std::make_shared<const Mesh>(twoSlots));
  auto& renderer = piece.AddComponent<MeshRenderer>();
  renderer.materials = {&body, &cut, &body};  // one more than the mesh has: ignored
  GameObject& short_ = world_.Create("Short");
  short_.AddComponent<MeshFilter>().SetMesh(std::make_shared<const Mesh>(twoSlots));
  short_.AddComponent<MeshRenderer>().materials = {&body};

  GatherFrame(frame_);
  ASSERT_EQ(frame_.meshes.size(), 2u);
  // The materials of all items lie in one flat array, and an item owns materialCount entries from
  // firstMaterial on. The count follows the mesh, not the renderer: three materials are cut to 2,
  // and a single one is filled up to 2 with a null entry. Without that filler the second slot of
  // "Short" would read a neighbour's material.
  for (const auto& item : frame_.meshes) {
    ASSERT_EQ(item.materialCount, 2u);
    const RenderMaterial* first = frame_.materials[item.firstMaterial];
    const RenderMaterial* second = frame_.materials[item.firstMaterial + 1];
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->color, glm::vec4(0, 1, 0, 1));
    // The order of the gathered items is not assumed; the mesh address says which object this one
    // came from.
    if (item.mesh == piece.GetComponent<MeshFilter>()->mesh()) {
      ASSERT_NE(second, nullptr);
      EXPECT_TRUE(second->unlit);
    } else {
      EXPECT_EQ(second, nullptr) << "drawn magenta by the renderer";
    }
  }
  // Back to the primitive when the run-time mesh is cleared.
  piece.GetComponent<MeshFilter>()->primitive = PrimitiveType::Sphere;
  // The sphere was chosen while the run-time mesh was still set, so after the clear the filter
  // must use the primitive as it is now, not one remembered from earlier.
  piece.GetComponent<MeshFilter>()->SetMesh(nullptr);
  EXPECT_EQ(piece.GetComponent<MeshFilter>()->mesh(), PrimitiveMesh(PrimitiveType::Sphere).get());
}

// Camera::main() is asked again right after each change, with no step in between. It therefore has
// to follow depth, the enabled flag and the activity of the object immediately, and return null
// once no camera qualifies.
TEST_F(RenderComponents, TheMainCameraIsTheDeepestEnabledOne) {
  GatherFrame(frame_);
  EXPECT_FALSE(frame_.hasCamera);
  auto& a = world_.Create("A").AddComponent<Camera>();
  auto& b = world_.Create("B").AddComponent<Camera>();
  b.transform().SetPosition({0, 5, 0});
  EXPECT_EQ(Camera::main(), &a) << "the first enabled wins a tie";
  b.depth = 1;
  EXPECT_EQ(Camera::main(), &b);
  GatherFrame(frame_);
  EXPECT_TRUE(frame_.hasCamera);
  // Only b was moved to height 5, so the position shows which of the two cameras the frame was
  // built from.
  EXPECT_EQ(frame_.camera.position, glm::vec3(0, 5, 0));
  b.SetEnabled(false);
  EXPECT_EQ(Camera::main(), &a);
  a.gameObject().SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(RenderComponents, TheLightShinesAlongItsObjectsForwardAxis) {
  GameObject& sun = world_.Create("Sun");
  // Forward is +z. A pitch of 90 degrees turns it to -y, so the y component of the light's
  // direction becomes -1, up to the rounding of the rotation, hence the small tolerance below.
  sun.transform().SetEulerAngles({90, 0, 0});  // pitched straight down
  auto& light = sun.AddComponent<Light>();
  light.intensity = 0.5f;
  GatherFrame(frame_);
  EXPECT_NEAR(frame_.light.direction.y, -1.0f, 1e-5);
  EXPECT_FLOAT_EQ(frame_.light.intensity, 0.5f);
}

TEST_F(RenderComponents, TrailsGrowWhileEmittingAndFadeAwayAfterwards) {
  GameObject& blade = world_.Create("Blade");
  auto& trail = blade.AddComponent<TrailRenderer>();
  // Points live for 0.5 s, and a new one needs a move of at least 0.1. The loop moves 0.2 per
  // frame, twice that distance, so each frame may lay a point, and 30 frames fill the trail to
  // about its full length without many points expiring.
  trail.time = 0.5f;
  trail.minVertexDistance = 0.1f;
  for (int i = 0; i < 30; ++i) {  // half a second moving 0.2 m a frame
    blade.transform().SetPosition({0.2f * i, 0, 0});
    world_.Step();
  }
  GatherFrame(frame_);
  ASSERT_EQ(frame_.ribbons.size(), 1u);
  const auto& ribbon = frame_.ribbons[0];
  EXPECT_TRUE(ribbon.fade);
  // The newest point comes first in the ribbon. Exact equality is sound here because the last pass
  // of the loop computed the same product, 0.2f * 29.
  EXPECT_EQ(frame_.points[ribbon.firstPoint], glm::vec3(0.2f * 29, 0, 0))
      << "the head is the blade";
  // The range around 30 leaves room for the oldest points, whose age is right at the limit, and
  // for one extra point at the head.
  EXPECT_GE(ribbon.pointCount, 25u);
  EXPECT_LE(ribbon.pointCount, 31u);

  // Resting: tiny moves add no points.
  const std::size_t before = trail.pointCount();
  blade.transform().SetPosition({0.2f * 29 + 0.01f, 0, 0});
  world_.Step();
  // At most, not equal: the same step also ages the tail, so old points may disappear while none
  // is added.
  EXPECT_LE(trail.pointCount(), before) << "a move shorter than minVertexDistance adds no point";

  trail.emitting = false;
  // After 0.25 s the youngest points are still within their 0.5 s. The next 0.3 s bring the total
  // to 0.55 s, past the lifetime of the last point laid, so the trail must be empty by then.
  world_.StepSeconds(0.25);
  EXPECT_GT(trail.pointCount(), 0u);
  world_.StepSeconds(0.3);
  EXPECT_EQ(trail.pointCount(), 0u);
  GatherFrame(frame_);
  // A trail without points gives no ribbon at all, rather than one with a count of zero.
  EXPECT_TRUE(frame_.ribbons.empty());
}

TEST_F(RenderComponents, LinesAreInWorldOrLocalSpace) {
  GameObject& go = world_.Create("Aim");
  go.transform().SetPosition({10, 0, 0});
  auto& line = go.AddComponent<LineRenderer>();
  // The count comes first, as it makes room for the indexes 0 and 1 set next.
  line.SetPositionCount(2);
  line.SetPosition(0, {0, 0, 0});
  line.SetPosition(1, {0, 0, 5});
  GatherFrame(frame_);
  ASSERT_EQ(frame_.ribbons.size(), 1u);
  // The object stands at x = 10, yet the point is unchanged, so positions count as world space by
  // default.
  EXPECT_EQ(frame_.points[1], glm::vec3(0, 0, 5));
  line.useWorldSpace = false;
  GatherFrame(frame_);
  // The same stored point is now taken relative to the object: (0, 0, 5) plus (10, 0, 0) gives
  // (10, 0, 5). The switch needs no new SetPosition, as the conversion happens while gathering.
  EXPECT_EQ(frame_.points[1], glm::vec3(10, 0, 5));
  EXPECT_FALSE(frame_.ribbons[0].fade);
  line.SetPositionCount(1);  // one point is no line
  GatherFrame(frame_);
  EXPECT_TRUE(frame_.ribbons.empty());
}

TEST_F(RenderComponents, ParticlesBurstStreamAndDie) {
  GameObject& go = world_.Create("Sparks");
  go.transform().SetPosition({0, 1, 0});
  auto& sparks = go.AddComponent<ParticleSystem>();
  sparks.burstCount = 10;
  sparks.startLifetime = 0.5f;
  sparks.Play();
  // Play releases the burst at once, before any step has run.
  EXPECT_EQ(sparks.particleCount(), 10u);
  // The wait is just longer than the lifetime of 0.5 s, so the whole burst has died.
  world_.StepSeconds(0.55);
  EXPECT_EQ(sparks.particleCount(), 0u);
  EXPECT_FALSE(sparks.isPlaying()) << "a burst without loop ends by itself";

  // The second run isolates the stream. With no burst and a lifetime of 10 s nothing dies early,
  // so 100 per second for 1 s gives about 100 particles; the slack of 3 covers rounding of the
  // rate to whole frames.
  sparks.loop = true;
  sparks.emissionRate = 100;
  sparks.burstCount = 0;
  sparks.startLifetime = 10;
  sparks.Play();
  world_.StepSeconds(1.0);
  EXPECT_NEAR(static_cast<double>(sparks.particleCount()), 100.0, 3.0);
  sparks.Stop();
  // Equality half a second later holds only because the lifetime of 10 s is far from over. It
  // shows both that emission has ended and that the living particles were kept.
  const std::size_t alive = sparks.particleCount();
  world_.StepSeconds(0.5);
  EXPECT_EQ(sparks.particleCount(), alive) << "stopping lets living particles finish";
  GatherFrame(frame_);
  EXPECT_EQ(frame_.particles.size(), alive);
  for (const auto& p : frame_.particles) EXPECT_LT(p.position.y, 1.0f + 10.0f);
  sparks.Clear();
  EXPECT_EQ(sparks.particleCount(), 0u);
  // The cap applies to direct emission too. Clearing first means all 5 places are free, so 50
  // requested particles become exactly 5.
  sparks.maxParticles = 5;
  sparks.Emit(50);
  EXPECT_EQ(sparks.particleCount(), 5u);
}

// Particles must not draw from the random sequence that game code uses, or adding an effect would
// change how a game plays out. The test draws three values after a seed, seeds again, runs an
// effect through emission and steps, and expects the same three values in the same order. One draw
// by the particles would shift them all.
TEST_F(RenderComponents, EffectsDoNotShiftTheGamesRandomNumbers) {
  Random::InitState(7);
  const float expected[] = {Random::value(), Random::value(), Random::value()};
  Random::InitState(7);
  auto& sparks = world_.Create("Sparks").AddComponent<ParticleSystem>();
  sparks.Emit(20);
  world_.Step(3);
  for (float e : expected) EXPECT_EQ(Random::value(), e);
}

TEST(RenderContent, MaterialsReadTheirTextureOnceAndReportAMissingOne) {
  const std::filesystem::path root =
      std::filesystem::path(VELMORA_BINARY_DIR) / "render_texture_test";
  std::filesystem::create_directories(root / "textures");
  Image checker;
  checker.width = checker.height = 4;
  // 4 by 4 pixels with 4 bytes each make 64 bytes.
  checker.rgba.assign(64, 200);
  ASSERT_TRUE(checker.WritePng((root / "textures/checker.png").string()));
  // The texture names below are relative and resolve against this content root.
  testing::TestWorld world({.contentRoot = root, .registerTypes = {&RegisterRenderTypes}});
  Material textured({1, 1, 1, 1});
  textured.texture = "textures/checker.png";
  const Image* first = textured.render().texture;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->width, 4);
  EXPECT_EQ(textured.render().texture, first) << "read once, then kept";
  Material broken({1, 1, 1, 1});
  broken.texture = "textures/none.png";
  EXPECT_EQ(broken.render().texture, nullptr);
  // The second request must not try again and report again: the single error counted below covers
  // both calls, so a missing texture does not fill the log once per frame.
  EXPECT_EQ(broken.render().texture, nullptr);
  EXPECT_EQ(world.log().messages(LogType::Error).size(), 1u);
  EXPECT_TRUE(world.log().Contains(LogType::Error, "textures/none.png"));
}

TEST(RenderContent, ScenesDeclareRenderComponentsAndMaterials) {
  const std::filesystem::path root =
      std::filesystem::path(VELMORA_BINARY_DIR) / "render_content_test";
  std::filesystem::create_directories(root / "scenes");
  std::filesystem::create_directories(root / "materials");
  // Each stream is a temporary that closes at the end of its statement, so the files are complete
  // before the world reads them. The order of the scenes here gives the indexes used below: 0 is
  // the arena, 1 the bad one.
  std::ofstream(root / "build.json") << R"({ "scenes": ["scenes/arena.json", "scenes/bad.json"] })";
  std::ofstream(root / "materials/player.json")
      << R"({ "type": "Material", "fields": { "color": "#2F6FDB" } })";
  std::ofstream(root / "scenes/arena.json") << R"({ "name": "Arena", "objects": [
    { "id": "cam", "name": "Camera", "transform": { "position": [0, 10, -10], "rotation": [45, 0, 0] },
      "components": [ { "type": "Camera", "fields": { "fieldOfView": 45, "backgroundColor": "#101820" } } ] },
    { "id": "sun", "name": "Sun", "components": [ { "type": "Light", "fields": { "shadowStrength": 0.5 } } ] },
    { "id": "p", "name": "Player", "components": [
        { "type": "MeshFilter", "fields": { "primitive": "Cylinder" } },
        { "type": "MeshRenderer", "fields": { "materials": [ { "asset": "materials/player.json" } ] } },
        { "type": "TrailRenderer", "fields": { "emitting": false, "time": 0.2 } },
        { "type": "ParticleSystem", "fields": { "burstCount": 4 } } ] } ] })";
  // "Cubee" names no primitive. An unknown enum name must fail the load rather than fall back to a
  // default.
  std::ofstream(root / "scenes/bad.json") << R"({ "name": "Bad", "objects": [
    { "id": "x", "name": "X", "components": [ { "type": "MeshFilter", "fields": { "primitive": "Cubee" } } ] } ] })";
  testing::TestWorld world({.contentRoot = root, .registerTypes = {&RegisterRenderTypes}});
  const platform::Result<void> loaded = world.LoadScene(0);
  ASSERT_TRUE(loaded) << loaded.error();
  RenderFrame frame;
  GatherFrame(frame);
  ASSERT_EQ(frame.meshes.size(), 1u);
  ASSERT_NE(frame.materials[0], nullptr);
  // The hex digits map straight to a fraction of 255, with no colour space conversion: DB is 219,
  // which gives about 0.859.
  EXPECT_NEAR(frame.materials[0]->color.b, 0xDB / 255.0f, 1e-4);
  EXPECT_FLOAT_EQ(frame.camera.fieldOfView, 45);
  EXPECT_NEAR(frame.camera.clearColor.r, 0x10 / 255.0f, 1e-4);
  EXPECT_FLOAT_EQ(frame.light.shadowStrength, 0.5f);
  EXPECT_FALSE(GameObject::Find("Player")->GetComponent<TrailRenderer>()->emitting);

  const platform::Result<void> failed = world.LoadScene(1);
  ASSERT_FALSE(failed);
  // The error must name the field, so that whoever wrote the scene can find the mistake.
  EXPECT_NE(failed.error().find("primitive"), std::string::npos) << failed.error();
}

// A texture's file is read by the checked read: a FIFO in its place used to hold the load in its
// open for ever.
TEST(Image, APictureReadsBackAndAFifoInItsPlaceIsNotWaitedOn) {
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "image_special";
  // A FIFO left over from an earlier run would make mkfifo fail, so the directory starts empty.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // Two pixels of four bytes: opaque red, then opaque blue. Differing colours reveal swapped
  // channels or pixels.
  Image image{2, 1, {255, 0, 0, 255, 0, 0, 255, 255}};
  ASSERT_TRUE(image.WritePng((dir / "two.png").string()));
  const Image read = Image::ReadPng((dir / "two.png").string());
  ASSERT_EQ(read.width, 2);
  EXPECT_EQ(read.rgba, image.rgba);
  ASSERT_EQ(::mkfifo((dir / "fifo.png").c_str(), 0600), 0);
  // Nothing here opens the writing end, so a plain blocking open would never return. The time
  // limit turns such a hang into a failed test. A refused file comes back as an empty image.
  const auto call = testing::CallWithin(std::chrono::seconds(10), [&] {
    return Image::ReadPng((dir / "fifo.png").string()).Empty() ? "empty" : "read";
  });
  ASSERT_TRUE(call.finished) << "still reading after 10 s";
  EXPECT_EQ(call.result, "empty");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace velmora::engine

namespace velmora::engine {
namespace {

// The feedback bursts fly by their shape: a shockwave is one even ring racing out along the
// ground, confetti hangs in the air long after a plain burst of the same speed has fallen.
TEST(BurstShapes, ARingSpreadsEvenlyOnTheGroundAndConfettiDriftsDown) {
  testing::TestWorld world{{.registerTypes = {&RegisterRenderTypes}}};
  auto& render = world.runtime().AddSystem<RenderSystem>(true);  // never drawn: no GL needed
  const glm::vec3 at{2, 0.2f, -1};
  // At speed 8 for 0.25 s the front must stand 2 from the centre. The narrow tolerances mean that
  // the ring neither slows down nor falls on the way.
  render.EmitBurst(
      {.position = at, .count = 48, .speed = 8, .lifetime = 1, .shape = BurstShape::Ring});
  world.StepSeconds(0.25);
  const std::vector<glm::vec3> ring = render.BurstPositions();
  ASSERT_EQ(ring.size(), 48u);
  glm::vec2 centre{0};
  for (const glm::vec3& p : ring) {
    EXPECT_NEAR(p.y, at.y, 1e-4f) << "along the ground";
    EXPECT_NEAR(glm::length(glm::vec2(p.x - at.x, p.z - at.z)), 2.0f, 0.05f) << "one front";
    // Adding each position divided by 48 yields their mean. Directions spread evenly cancel out,
    // leaving the burst's own position, while a gap or bunching on one side would pull the mean
    // off it.
    centre += glm::vec2(p.x, p.z) / 48.0f;
  }
  EXPECT_LT(glm::length(centre - glm::vec2(at.x, at.z)), 0.1f) << "evenly round";
  // The ring was emitted without naming an owner, so it belongs to owner 0. It has to go, as the
  // count below splits the list by index.
  render.StopBursts(0);

  render.EmitBurst(
      {.position = at, .count = 40, .speed = 6, .lifetime = 3, .shape = BurstShape::Confetti});
  render.EmitBurst({.owner = 1, .position = at, .count = 40, .speed = 6, .lifetime = 3});
  world.StepSeconds(1.2);
  int confettiUp = 0, burstUp = 0, index = 0;
  // Positions come in order of emission, so the first 40 are confetti and the rest the plain
  // burst. That split holds only while nothing has died: 1.2 s have passed of a lifetime of 3 s.
  for (const glm::vec3& p : render.BurstPositions())
    (index++ < 40 ? confettiUp : burstUp) += p.y > at.y;
  EXPECT_GE(confettiUp, 30) << "confetti is still in the air";
  EXPECT_LE(burstUp, 10) << "a burst has fallen";
}

}  // namespace
}  // namespace velmora::engine
