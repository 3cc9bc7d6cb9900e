// CPU cost of drawing a frame: a scene of 300 objects (meshes with one or two material slots, a
// few trails, lines and particle systems) and 20 UI elements (texts, images, buttons).
//   BM_GatherAndSubmit   gathering the render components and recording the draw calls
//   BM_UiLayoutAndPaint  laying out and painting the UI (into a painter that discards)
//   BM_FullFrameLlvmpipe the whole render step with GL on Mesa's software rasteriser, which runs
//                        the GPU's work on the CPU too: a ceiling, not the submission cost

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/game_object.h"
#include "engine/packages/links/package_links.h"
#include "engine/render/camera.h"
#include "engine/render/gl_context.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_frame.h"
#include "engine/render/render_system.h"
#include "engine/render/trail_renderer.h"
#include "engine/runtime.h"
#include "engine/screen.h"
#include "engine/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/register_ui_types.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_system.h"
#include "engine/window/presentation.h"
#include "platform/registry/type_registry.h"

namespace velmora::engine {
namespace {

// Each override only adds one to ops, so the UI benchmark pays for layout and the painter calls
// but draws no pixels. ops is never reset and runs on over all the frames given to one painter.
struct NullPainter final : UiPainter {
  int ops = 0;
  void FillRect(const UiRect&, Color, float) override { ++ops; }
  void Texture(const UiRect&, const Image&, glm::vec2, glm::vec2, Color) override { ++ops; }
  void FillPie(glm::vec2, float, float, float, Color) override { ++ops; }
  void Circle(glm::vec2, float, Color, bool, float) override { ++ops; }
  void Text(glm::vec2, float, Color, const char*, const char*) override { ++ops; }
};

// The scene shared by the three benchmarks. The constructor makes the runtime, then the GL
// context, then attaches the presentation, and only then builds the objects. If GL is not to be
// had it stops early with ok() false, and callers must check that before they touch
// presentation().
class BenchScene {
 public:
  BenchScene() {
    // The final 0 keeps a driver already set in the environment. It has to be set before the
    // context is created below.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    RegisterUiTypes(registry_);
    RuntimeOptions options;
    options.registry = &registry_;
    runtime_ = std::make_unique<Runtime>(options);
    if (GlContext::Made context = GlContext::CreateOffscreen(540, 960))
      context_ = std::move(context).value();
    Screen::SetSize(540, 960);
    // Tested in this order, so nothing is attached without a context. Returning here leaves ok_
    // false and the scene empty.
    if (!context_ || !AttachPresentation(*runtime_, true, presentation_, &links_).ok()) return;
    Build();
    runtime_->Frame();  // uploads the meshes once
    ok_ = true;
  }
  ~BenchScene() {
    // Runs in the destructor's body, before any member is destroyed, so the GL context, the
    // registry and the materials still exist while the runtime and the presentation are taken
    // down.
    runtime_->Shutdown();
    ReleasePresentation(presentation_, &links_);
  }
  bool ok() const { return ok_; }
  Runtime& runtime() { return *runtime_; }
  Presentation& presentation() { return presentation_; }

 private:
  void Build() {
    for (int i = 0; i < 6; ++i) {
      // From blue to orange: i = 0 gives (0, 0.5, 1) and i = 5 gives (1, 0.5, 0.25).
      materials_.push_back(std::make_unique<Material>(Color{0.2f * i, 0.5f, 1.0f - 0.15f * i, 1}));
    }
    GameObject& cam = GameObject::Create("Camera");
    cam.transform().SetPosition({0, 18, -14});
    cam.transform().LookAt(Vector3(0, 0, 0));
    cam.AddComponent<Camera>();
    GameObject::Create("Sun").AddComponent<Light>().gameObject().transform().SetEulerAngles(
        {50, -30, 0});
    const PrimitiveType kinds[] = {PrimitiveType::Cube, PrimitiveType::Sphere,
                                   PrimitiveType::Cylinder};
    for (int i = 0; i < 300; ++i) {
      GameObject& go = GameObject::Create("Object " + std::to_string(i));
      // A grid of 20 columns and 15 rows, 1 apart: object 0 is at x -10, z -7 and object 299 at x
      // 9, z 7.
      go.transform().SetPosition(
          {static_cast<float>(i % 20) - 10, 0.5f, static_cast<float>(i / 20) - 7});
      go.transform().SetLocalScale({0.6f, 0.6f, 0.6f});
      go.AddComponent<MeshFilter>().primitive = kinds[i % 3];
      auto& renderer = go.AddComponent<MeshRenderer>();
      // Two neighbouring materials, wrapping round: object 5 gets materials 5 and 0. The renderer
      // is given plain pointers; materials_ owns the materials.
      renderer.materials = {materials_[i % 6].get(), materials_[(i + 1) % 6].get()};
      // Of the 300 objects, 5 get a trail (0, 60, 120, 180, 240), 4 a line (0, 75, 150, 225) and 3
      // particles (0, 100, 200). Object 0 has all three.
      if (i % 60 == 0) go.AddComponent<TrailRenderer>();
      if (i % 75 == 0) {
        auto& line = go.AddComponent<LineRenderer>();
        line.positions = {{0, 0, 0}, {1, 0, 1}, {2, 0, 0}};
      }
      if (i % 100 == 0) {
        auto& sparks = go.AddComponent<ParticleSystem>();
        sparks.loop = true;
        sparks.emissionRate = 60;
        sparks.Play();
      }
    }
    GameObject& canvas = GameObject::Create("Canvas");
    canvas.AddComponent<Canvas>();
    for (int i = 0; i < 20; ++i) {
      GameObject& e = GameObject::Create("UI " + std::to_string(i));
      e.transform().SetParent(&canvas.transform());
      auto& rect = e.AddComponent<RectTransform>();
      // Both anchors are one point, moving down the canvas from y 1.0 for element 0 to 0.145 for
      // element 19.
      rect.anchorMin = rect.anchorMax = {0.5f, 1.0f - 0.045f * i};
      rect.sizeDelta = {600, 70};
      // Gives 7 texts, 7 filled images (fill from 0.05 to 0.95) and 6 buttons.
      if (i % 3 == 0) {
        auto& text = e.AddComponent<Text>();
        text.text =
            "Score <color=#FFD84D>" + std::to_string(i * 1234) + "</color> <link=\"x\">more</link>";
        text.alignment = TextAnchor::MiddleCenter;
      } else if (i % 3 == 1) {
        auto& image = e.AddComponent<UiImage>();
        image.type = ImageType::Filled;
        image.fillAmount = 0.05f * i;
      } else {
        e.AddComponent<UiImage>();
        e.AddComponent<Button>();
      }
    }
  }

  // The order of these members matters, as they are destroyed in reverse: the runtime holds a
  // pointer to the registry, so the registry must outlive it, and the presentation goes before the
  // context.
  platform::TypeRegistry registry_;
  std::unique_ptr<Runtime> runtime_;
  std::unique_ptr<GlContext> context_;
  PackageLinks links_;
  Presentation presentation_;
  std::vector<std::unique_ptr<Material>> materials_;
  bool ok_ = false;
};

BenchScene& Scene() {
  // Built on the first call, ahead of the caller's timed loop, and kept until the program ends, so
  // repeated runs of a benchmark don't pay for the setup again.
  static BenchScene scene;
  return scene;
}

void BM_GatherAndSubmit(benchmark::State& state) {
  BenchScene& scene = Scene();
  if (!scene.ok()) {
    state.SkipWithError("no offscreen GL");
    return;
  }
  Renderer& renderer = scene.presentation().render->renderer();
  // Kept outside the loop so that every iteration gathers into the same object; the mesh counter
  // reads what the last one left.
  RenderFrame frame;
  for (auto _ : state) {
    // Gathering comes first because BeginFrame needs the camera and light it finds. The size
    // matches the offscreen context.
    GatherFrame(frame);
    renderer.BeginFrame(540, 960, frame.camera, frame.light, true);
    SubmitFrame(frame, renderer);
    benchmark::DoNotOptimize(frame.meshes.data());
  }
  state.counters["meshes"] = static_cast<double>(frame.meshes.size());
}
BENCHMARK(BM_GatherAndSubmit)->Unit(benchmark::kMicrosecond);

void BM_UiLayoutAndPaint(benchmark::State& state) {
  BenchScene& scene = Scene();
  // Painting here needs no GL, but the UI system comes from the presentation, which is attached
  // only when there is a context.
  if (!scene.ok()) {
    state.SkipWithError("no offscreen GL");
    return;
  }
  NullPainter painter;
  for (auto _ : state) scene.presentation().ui->Paint(painter);
  // ops is the sum over the whole run, so it is divided by the iterations to give one frame's
  // calls.
  state.counters["ops/frame"] =
      static_cast<double>(painter.ops) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_UiLayoutAndPaint)->Unit(benchmark::kMicrosecond);

void BM_FullFrameLlvmpipe(benchmark::State& state) {
  BenchScene& scene = Scene();
  if (!scene.ok()) {
    state.SkipWithError("no offscreen GL");
    return;
  }
  for (auto _ : state) {
    scene.presentation().render->Render(scene.runtime());
    // The UI is rendered after the scene, and the capture comes last so that it holds both and its
    // cost counts in the frame.
    scene.presentation().ui->Render(scene.runtime());
    benchmark::DoNotOptimize(scene.presentation().render->Capture().rgba.data());
  }
}
BENCHMARK(BM_FullFrameLlvmpipe)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora::engine
