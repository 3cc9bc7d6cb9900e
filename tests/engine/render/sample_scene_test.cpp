// Renders the sample scene headless and checks that the picture shows what the scene puts where.

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/packages/cameras/camera_brain.h"
#include "engine/packages/cameras/virtual_camera.h"
#include "engine/packages/feedback/feedback_player.h"
#include "engine/packages/joystick/fixed_joystick.h"
#include "engine/packages/links/package_links.h"
#include "engine/render/camera.h"
#include "engine/render/gl_context.h"
#include "engine/render/palette.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_system.h"
#include "engine/render/trail_renderer.h"
#include "engine/runtime.h"
#include "engine/screen.h"
#include "engine/transform.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "engine/window/presentation.h"
#include "engine/window/screenshot.h"
#include "platform/registry/type_registry.h"
#include "samples/sample_scene.h"

namespace velmora::engine {
namespace {

// The GL context and Screen both get this size, so a projected point can be used directly as a
// pixel of the captured image.
constexpr int kWidth = 270, kHeight = 480;

// Lighting scales a colour; compare hues: both normalised to their brightest channel.
bool SameHue(glm::u8vec4 pixel, Color expected, float tolerance = 0.22f) {
  const glm::vec3 p(pixel.r, pixel.g, pixel.b);
  const glm::vec3 e(expected.r, expected.g, expected.b);
  // Dividing by the brightest channel removes brightness: a pixel (100, 50, 50) and a colour (0.8,
  // 0.4, 0.4) both become (1, 0.5, 0.5), at distance 0. The expected colour must not be black, as
  // em would be 0. For the pixel, the early return below keeps pm from being 0.
  const float pm = std::max({p.x, p.y, p.z}), em = std::max({e.x, e.y, e.z});
  if (pm < 20) return false;  // black says nothing about hue
  return glm::distance(p / pm, e / em) < tolerance;
}

std::string Describe(glm::u8vec4 p) {
  std::string out = "(";
  // Written to a stream directly, 8-bit channels would appear as characters; to_string gives
  // numbers.
  out += std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) + ")";
  return out;
}

// Runs the whole sample scene with its presentation in an offscreen context. The registry is
// declared before the runtime, which holds a pointer to it, and so outlives it.
class SampleSceneRender : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);  // never a real display, even when DISPLAY is set
    RegisterSampleTypes(registry_);
    RuntimeOptions options;
    options.registry = &registry_;
    runtime_ = std::make_unique<Runtime>(options);
    GlContext::Made context = GlContext::CreateOffscreen(kWidth, kHeight);
    if (!context) GTEST_SKIP() << "no offscreen GL: " << context.error();
    context_ = std::move(context).value();
    Screen::SetSize(kWidth, kHeight);
    const platform::Result<void> attached =
        AttachPresentation(*runtime_, true, presentation_, &links_);
    ASSERT_TRUE(attached.ok()) << attached.error();
    ASSERT_TRUE(presentation_.warning.empty()) << presentation_.warning;
    scene_ = BuildSampleScene(*runtime_);
  }
  void TearDown() override {
    // GoogleTest calls TearDown after a skip or a failed SetUp too, so the presentation may never
    // have been attached. The order matters: the runtime shuts down while its presentation is
    // still there, and the context goes last, since GL objects can be deleted only while it
    // exists.
    if (runtime_) runtime_->Shutdown();
    ReleasePresentation(presentation_, &links_);
    runtime_.reset();
    context_.reset();
    // The screen size is global and would otherwise leak into later tests of the same binary.
    Screen::SetSize(Screen::kDefaultWidth, Screen::kDefaultHeight);
  }

  // Runs whole frames, so objects move and effects age, then captures the picture. Positions must
  // be read after this call to match the image.
  Image Render(int frames) {
    for (int i = 0; i < frames; ++i) runtime_->Frame();
    return presentation_.render->Capture();
  }
  glm::u8vec4 At(const Image& image, Vector3 world) const {
    // Projects with the main camera as it stands now, so the image has to come from the latest
    // frame. The point must be in view and not hidden by something nearer.
    const Vector3 s = Camera::main()->WorldToScreenPoint(world);
    return image.At(static_cast<int>(s.x), static_cast<int>(s.y));
  }

  platform::TypeRegistry registry_;
  std::unique_ptr<Runtime> runtime_;
  std::unique_ptr<GlContext> context_;
  PackageLinks links_;
  Presentation presentation_;
  SampleScene scene_;
};

TEST_F(SampleSceneRender, ShowsEachKindOfObjectInItsOwnColourWhereTheScenePutsIt) {
  const Image image = Render(20);
  ASSERT_EQ(image.width, kWidth);
  ASSERT_EQ(image.height, kHeight);
  ASSERT_TRUE(image.WritePng(std::string(VELMORA_BINARY_DIR) + "/sample_scene_test.png"));

  struct Probe {
    const char* what;
    Vector3 world;
    Color colour;
  } probes[] = {
      {"player's head", {0, 1.72f, -2.5f}, palette::kPlayer},
      {"enemy's head", {-2.4f, 1.78f, 0.6f}, palette::kEnemy},
      {"target's top", {-2.2f, 1.0f, 4.2f}, palette::kTarget},
      {"bumper's top", {0.2f, 0.5f, 5.6f}, palette::kBumper},
      {"floor", {-1.0f, 0.0f, -4.5f}, palette::kFloor},
  };
  for (const Probe& p : probes) {
    const glm::u8vec4 pixel = At(image, p.world);
    EXPECT_TRUE(SameHue(pixel, p.colour)) << p.what << " is " << Describe(pixel);
  }
  // The blade has flown on: look at where it is now, on its top.
  const Vector3 blade = scene_.blade->transform().position() + Vector3(0.45f, 0.15f, 0);
  EXPECT_TRUE(SameHue(At(image, blade), palette::kBlade))
      << "blade is " << Describe(At(image, blade));

  // Not blank: many colours across the picture.
  std::set<unsigned> colours;
  for (int y = 0; y < kHeight; y += 3)
    for (int x = 0; x < kWidth; x += 3) {
      const glm::u8vec4 p = image.At(x, y);
      // Keeping the top 5 bits of each channel merges shades that differ by less than a step of 8,
      // so faint gradients do not pass as many colours. Orange (255, 128, 0) becomes 31, 16, 0 and
      // packs to 32256.
      colours.insert((p.r >> 3) << 10 | (p.g >> 3) << 5 | (p.b >> 3));
    }
  EXPECT_GT(colours.size(), 80u);
}

TEST_F(SampleSceneRender, CutFacesAndTrailsStandOutFromTheFloor) {
  const Image image = Render(20);
  // Somewhere on the lower half's cut face the unlit cut colour shows.
  int cutPixels = 0;
  // The search covers a square of 51 by 51 pixels around the lower half, as the exact place of the
  // cut face on screen is not fixed. Its colour can be compared almost exactly because it is
  // unlit.
  const Vector3 c = Camera::main()->WorldToScreenPoint(scene_.cutLower->transform().position());
  for (int dy = -25; dy <= 25; ++dy)
    for (int dx = -25; dx <= 25; ++dx) {
      const glm::u8vec4 p = image.At(static_cast<int>(c.x) + dx, static_cast<int>(c.y) + dy);
      if (std::abs(p.r - 255) < 12 && std::abs(p.g - 227) < 12 && std::abs(p.b - 194) < 14)
        ++cutPixels;
    }
  EXPECT_GT(cutPixels, 20);

  // The trail behind the blade: the same spot turns from trail colour to floor when it is hidden.
  auto* trail = scene_.blade->GetComponent<TrailRenderer>();
  std::vector<Vector3> points;
  trail->Points(points);
  ASSERT_GT(points.size(), 6u);
  // At least 7 points exist, so this is index 2 or higher, away from the start of the list and
  // well before its end.
  const Vector3 mid = points[points.size() / 3];
  const glm::u8vec4 withTrail = At(image, mid);
  trail->SetEnabled(false);
  // Draws again without running a frame. Blade, camera and floor stay put, so hiding the trail is
  // the only change between the two pictures.
  presentation_.render->Render(*runtime_);
  const glm::u8vec4 without = At(presentation_.render->Capture(), mid);
  // Red plus green minus twice blue measures yellowness: any grey gives 0 whatever its brightness,
  // while (200, 200, 100) gives 200. The trail must raise it by more than 20 over the bare floor.
  EXPECT_GT(withTrail.r + withTrail.g - 2 * withTrail.b, without.r + without.g - 2 * without.b + 20)
      << Describe(withTrail) << " over floor " << Describe(without);
}

TEST_F(SampleSceneRender, DrawsTheUserInterfaceOverTheScene) {
  const Image image = Render(5);
  // The joystick's ring: a pale outline around a darker disc, where its layout says.
  const auto* stick = scene_.joystick->GetComponent<FixedJoystick>();
  const glm::vec2 centre = stick->CenterPixels();
  const float radius = stick->RadiusPixels();
  const glm::u8vec4 ring =
      image.At(static_cast<int>(centre.x), static_cast<int>(centre.y + radius - 1));
  const glm::u8vec4 outside =
      image.At(static_cast<int>(centre.x), static_cast<int>(centre.y + radius + 8));
  EXPECT_GT(ring.r + ring.g + ring.b, outside.r + outside.g + outside.b)
      << Describe(ring) << " vs " << Describe(outside);
  // Its knob is pushed up and right, as the stick points.
  const glm::vec2 d = stick->Direction();
  // The stick's direction has y pointing up while rows run downwards, hence the minus for y but
  // not for x.
  const glm::u8vec4 knob = image.At(static_cast<int>(centre.x + d.x * radius),
                                    static_cast<int>(centre.y - d.y * radius));
  EXPECT_GT(knob.r, 200) << Describe(knob);

  // The button is its colour; the combo text has white letters in its box.
  const UiRect button = scene_.button->GetComponent<RectTransform>()->ScreenRect();
  const glm::u8vec4 corner =
      image.At(static_cast<int>(button.x + 6), static_cast<int>(button.y + button.height - 6));
  EXPECT_TRUE(SameHue(corner, palette::kPlayer)) << Describe(corner);
  const UiRect combo = scene_.comboText->GetComponent<RectTransform>()->ScreenRect();
  int white = 0;
  for (int y = static_cast<int>(combo.y); y < combo.y + combo.height; ++y)
    for (int x = static_cast<int>(combo.x); x < combo.x + combo.width; ++x) {
      const glm::u8vec4 p = image.At(x, y);
      if (p.r > 240 && p.g > 240 && p.b > 240) ++white;
    }
  EXPECT_GT(white, 150);
}

TEST_F(SampleSceneRender, FeedbackBurstsAndTheCameraBrainReachTheRenderer) {
  GameObject& effects = GameObject::Create("Hit Feedback");
  auto& feedback = effects.AddComponent<FeedbackPlayer>();
  ParticleFeedback burst;
  burst.count = 25;
  burst.lifetime = 0.3f;
  feedback.particles.push_back(burst);
  feedback.Play();
  // The burst is in the render system as soon as Play returns, before any frame.
  EXPECT_EQ(presentation_.render->burstParticleCount(), 25u);
  Render(1);
  std::size_t own = 0;  // the scene's own sparks draw too
  // The renderer counts all particles it drew, so the living ones of the scene's systems have to
  // be added to the 25 of the burst.
  for (const ParticleSystem* p : ParticleSystem::Enabled()) own += p->particleCount();
  EXPECT_EQ(presentation_.render->renderer().stats().particles, static_cast<int>(25 + own));
  Render(30);  // half a second: the burst is over
  EXPECT_EQ(presentation_.render->burstParticleCount(), 0u);
  feedback.Play();
  // No frame runs between Play and Stop, so the zero below comes from Stop and not from the burst
  // ageing out.
  feedback.Stop();
  EXPECT_EQ(presentation_.render->burstParticleCount(), 0u)
      << "stopping a player drops its particles";

  // A brain on the camera with a live virtual camera sets the lens.
  auto& brain = Camera::main()->gameObject().AddComponent<CameraBrain>();
  // With no blend time the brain cuts to the virtual camera at once, so two frames are enough to
  // see its exact lens and position.
  brain.blendTime = 0;
  GameObject& vcamObject = GameObject::Create("Victory Cam");
  vcamObject.transform().SetPosition({0, 6, -6});
  vcamObject.AddComponent<VirtualCamera>().fieldOfView = 30;
  Render(2);
  EXPECT_FLOAT_EQ(presentation_.render->frame().camera.fieldOfView, 30);
  EXPECT_NEAR(presentation_.render->frame().camera.position.y, 6, 1e-4)
      << "the brain moved the camera";
}

// RunScreenshot creates its own context, so this test uses no fixture. Its return code tells the
// cases apart: 0 for a written picture, 1 for a failed write, 2 for no GL.
TEST(Screenshot, WritesTheFinalFrameAsAPng) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  platform::TypeRegistry registry;
  RegisterSampleTypes(registry);
  RuntimeOptions options;
  options.registry = &registry;
  Runtime runtime(options);
  BuildSampleScene(runtime);
  const std::string path = std::string(VELMORA_BINARY_DIR) + "/screenshot_test.png";
  // A picture left by an earlier run would otherwise pass for this one.
  std::filesystem::remove(path);
  // The scene is built by hand above, so firstScene is -1 instead of the index of a scene to load.
  const int code = RunScreenshot(
      runtime, {.path = path, .frames = 3, .width = 180, .height = 320, .firstScene = -1});
  if (code == 2) GTEST_SKIP() << "no offscreen GL";
  ASSERT_EQ(code, 0);
  const Image image = Image::ReadPng(path);
  ASSERT_EQ(image.width, 180);
  ASSERT_EQ(image.height, 320);
  // Row 20 is near the top of the picture and row 300 near the bottom; an evenly filled image
  // would make them equal.
  EXPECT_NE(image.At(90, 20), image.At(90, 300)) << "sky above, floor below";
  EXPECT_EQ(runtime.frameCount(), 3u);
  EXPECT_TRUE(runtime.allObjects().empty()) << "the run ends with the quit path";
}

TEST(Screenshot, AnUnwritablePathIsAFailureNotASilentSuccess) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  platform::TypeRegistry registry;
  RegisterSampleTypes(registry);
  RuntimeOptions options;
  options.registry = &registry;
  Runtime runtime(options);
  BuildSampleScene(runtime);
  // The capture must exist before the run, or the error it reports would be missed.
  LogCapture log;
  const int code = RunScreenshot(
      runtime,
      {.path = "/nonexistent/dir/x.png", .frames = 1, .width = 64, .height = 64, .firstScene = -1});
  if (code == 2) GTEST_SKIP() << "no offscreen GL";
  EXPECT_EQ(code, 1);
  EXPECT_TRUE(log.Contains(LogType::Error, "could not write '/nonexistent/dir/x.png'"));
  EXPECT_FALSE(std::filesystem::exists("/nonexistent/dir/x.png.part"));
}

}  // namespace
}  // namespace velmora::engine
