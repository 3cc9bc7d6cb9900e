/*
 * Draws small hand-made scenes straight through the Renderer, without game objects or a runtime,
 * and judges the pixels that come back. Each test sets camera and light with BeginFrame, issues
 * its draws, closes with EndFrame and only then calls ReadPixels. Where a test needs the pixel of
 * a world point, it projects that point with WorldToScreen, which must get the same camera and
 * size as the frame. Without an offscreen GL context the tests are skipped, not failed.
 */
#include "engine/render/renderer.h"

#include <cstdlib>
#include <memory>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "engine/packages/mesh_slicer/mesh_slicer.h"
#include "engine/render/gl_context.h"

namespace velmora::engine {
namespace {

// The context has to exist before the renderer is initialized, since that needs GL. A skip or
// fatal failure in SetUp keeps the test body from running.
class OffscreenRender : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);  // never a real display, even when DISPLAY is set
    GlContext::Made context = GlContext::CreateOffscreen(kWidth, kHeight);
    if (!context) GTEST_SKIP() << "no offscreen GL: " << context.error();
    context_ = std::move(context).value();
    const platform::Result<void> started = renderer_.Initialize();
    ASSERT_TRUE(started) << started.error();
  }

  static constexpr int kWidth = 180, kHeight = 320;
  // Declared before the renderer on purpose: members are destroyed in reverse order, so the
  // renderer goes while its GL context still exists.
  std::unique_ptr<GlContext> context_;
  Renderer renderer_;
};

// A camera above the origin looking straight down, "up" on screen being +z (world forward).
CameraView TopDown() {
  CameraView camera;
  camera.position = {0, 20, 0};
  // The view direction is parallel to the y axis, so y cannot serve as the up vector; +z takes its
  // place.
  camera.rotation = glm::quatLookAtLH(glm::vec3(0, -1, 0), glm::vec3(0, 0, 1));
  camera.fieldOfView = 40;
  return camera;
}

// Each channel may be off by at most 69, and alpha is ignored. A green of 200 therefore still
// matches when shading takes it down to 131, but not at 130.
bool Near(glm::u8vec4 pixel, int r, int g, int b) {
  // Lighting scales colours: compare hues by which channel dominates, with some slack.
  return std::abs(pixel.r - r) < 70 && std::abs(pixel.g - g) < 70 && std::abs(pixel.b - b) < 70;
}

TEST_F(OffscreenRender, DrawsObjectsWhereTheCameraSeesThem) {
  const Mesh floor = MakeBox({20, 0.2f, 20});
  const Mesh cube = MakeBox({2, 2, 2});
  const RenderMaterial green{{0.2f, 0.8f, 0.3f, 1}}, red{{0.9f, 0.1f, 0.1f, 1}}, blue{{0.1f, 0.2f, 0.9f, 1}};
  const RenderMaterial* floorMaterials[] = {&green};
  const RenderMaterial* redMaterials[] = {&red};
  const RenderMaterial* blueMaterials[] = {&blue};

  DirectionalLight light;
  light.direction = {0, -1, 0};
  renderer_.BeginFrame(kWidth, kHeight, TopDown(), light, true);
  // Lowering the box of height 0.2 by 0.1 puts its top at y = 0. The cubes are 2 high and raised
  // by 1, so they stand on the floor with their tops at y = 2, the height probed below.
  renderer_.DrawMesh(floor, glm::translate(glm::mat4(1), {0, -0.1f, 0}), floorMaterials);
  renderer_.DrawMesh(cube, glm::translate(glm::mat4(1), {3, 1, 0}), redMaterials);   // right of centre
  renderer_.DrawMesh(cube, glm::translate(glm::mat4(1), {0, 1, 4}), blueMaterials);  // towards screen top
  const glm::vec3 trail[] = {{-3, 0.5f, -3}, {-2, 0.5f, -2}, {-1, 0.5f, -3}};
  renderer_.DrawRibbon(trail, {1, 1, 0, 1}, 0.5f, false);
  renderer_.EndFrame();
  Image image = renderer_.ReadPixels();
  ASSERT_EQ(image.width, kWidth);
  ASSERT_EQ(image.height, kHeight);
  ASSERT_TRUE(image.WritePng(std::string(VELMORA_BINARY_DIR) + "/renderer_test.png"));

  const CameraView camera = TopDown();
  auto pixelAt = [&](glm::vec3 world) {
    glm::vec3 s = WorldToScreen(camera, kWidth, kHeight, world);
    return image.At(static_cast<int>(s.x), static_cast<int>(s.y));
  };
  // World right is screen right, world forward is screen up: the frame conventions hold end to end.
  const glm::vec3 redOnScreen = WorldToScreen(camera, kWidth, kHeight, {3, 2, 0});
  EXPECT_GT(redOnScreen.x, kWidth / 2.0f);
  const glm::vec3 blueOnScreen = WorldToScreen(camera, kWidth, kHeight, {0, 2, 4});
  // Screen y grows downwards, so the upper half has the smaller values.
  EXPECT_LT(blueOnScreen.y, kHeight / 2.0f);
  EXPECT_TRUE(Near(pixelAt({3, 2, 0}), 230, 25, 25)) << "red cube";
  EXPECT_TRUE(Near(pixelAt({0, 2, 4}), 25, 50, 230)) << "blue cube";
  // This spot is clear of both cubes and the ribbon.
  EXPECT_TRUE(Near(pixelAt({-4, 0, 6}), 50, 200, 75)) << "floor";
  EXPECT_TRUE(Near(pixelAt({-2, 0.5f, -2}), 255, 255, 0)) << "ribbon";
  // The ribbon is not counted as a mesh draw.
  EXPECT_EQ(renderer_.stats().meshDraws, 3);
}

TEST_F(OffscreenRender, ShadowsDarkenTheFloorBehindAnObject) {
  const Mesh floor = MakeBox({20, 0.2f, 20});
  const Mesh pillar = MakeBox({1, 6, 1});
  const RenderMaterial white{{0.9f, 0.9f, 0.9f, 1}};
  const RenderMaterial* materials[] = {&white};
  DirectionalLight light;
  // At 45 degrees a pillar 6 high throws its shadow to about x = 6.5, so (3, 0, 0) lies well
  // inside it. From a camera 20 up, the pillar hides the floor only to about x = 0.7.
  light.direction = glm::normalize(glm::vec3(1, -1, 0));  // light travels to +x: shadow falls to +x
  light.shadowStrength = 1.0f;
  light.ambient = 0.3f;
  renderer_.BeginFrame(kWidth, kHeight, TopDown(), light, true);
  renderer_.DrawMesh(floor, glm::translate(glm::mat4(1), {0, -0.1f, 0}), materials);
  renderer_.DrawMesh(pillar, glm::translate(glm::mat4(1), {0, 3, 0}), materials);
  renderer_.EndFrame();
  Image image = renderer_.ReadPixels();
  const CameraView camera = TopDown();
  auto brightness = [&](glm::vec3 world) {
    glm::vec3 s = WorldToScreen(camera, kWidth, kHeight, world);
    glm::u8vec4 p = image.At(static_cast<int>(s.x), static_cast<int>(s.y));
    return p.r + p.g + p.b;
  };
  // The two points mirror each other around the camera's axis, so their brightness differs by the
  // shadow alone. Ambient light keeps the shadow from being black, hence a ratio.
  EXPECT_LT(brightness({3, 0, 0}), brightness({-3, 0, 0}) * 0.7);
}

TEST_F(OffscreenRender, CutFacesTakeTheirOwnMaterialSlot) {
  Mesh cube = MakeBox({4, 4, 4});
  MeshSlicer slicer;
  Mesh upper, lower;
  // The plane lies at y = 0 with its normal up, so the lower half is closed by a cap that faces
  // the camera.
  ASSERT_TRUE(slicer.Slice(cube, {{0, 0, 0}, {0, 1, 0}}, {}, upper, lower));
  const RenderMaterial grey{{0.5f, 0.5f, 0.5f, 1}}, cut{{1.0f, 0.5f, 0.0f, 1}, nullptr, true};
  const RenderMaterial* materials[] = {&grey, &cut};
  renderer_.BeginFrame(kWidth, kHeight, TopDown(), DirectionalLight{}, true);
  // The lower half seen from above shows its cap, unlit orange.
  renderer_.DrawMesh(lower, glm::mat4(1), materials);
  renderer_.EndFrame();
  Image image = renderer_.ReadPixels();
  // The middle pixel looks along the camera's axis onto the cap. Being unlit, it keeps its colour:
  // 0.5 becomes 128. The grey of the first slot would miss red by 127 and fail.
  EXPECT_TRUE(Near(image.At(kWidth / 2, kHeight / 2), 255, 128, 0));
}

}  // namespace
}  // namespace velmora::engine
