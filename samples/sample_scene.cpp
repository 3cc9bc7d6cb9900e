/*
 * Builds the sample arena and its interface entirely in code. Small helpers create an object,
 * place it and attach its components; the builder calls them in sequence and keeps pointers to the
 * objects that callers may want to inspect. Materials come from a store that outlives the scene,
 * so renderers can hold plain pointers to them. After the build only the blade is driven from
 * here, by a behaviour that moves it on each update. Types must be registered before the scene is
 * built.
 */
#include "samples/sample_scene.h"

#include <cmath>
#include <memory>
#include <vector>

#include "engine/game_object.h"
#include "engine/packages/joystick/fixed_joystick.h"
#include "engine/packages/mesh_slicer/mesh_slicer.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/palette.h"
#include "engine/render/particle_system.h"
#include "engine/render/register_render_types.h"
#include "engine/render/trail_renderer.h"
#include "engine/runtime.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/register_ui_types.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_image.h"

namespace velmora::engine {
namespace {

// The blade circles the arena and spins, so that its trail shows.
class SampleOrbit : public Behaviour {
 public:
  Vector3 center{0, 0.5f, 1.0f};
  float radius = 2.5f;
  float degreesPerSecond = 140.0f;
  // Angle in degrees. The first update adds its step to 200, so the blade starts near x = -2.35, z
  // = 0.15, on the left of the circle.
  float phase = 200.0f;

 protected:
  void Update() override {
    // Scaling by the frame time keeps the speed independent of the frame rate: at 140 degrees a
    // second a circle takes about 2.6 seconds. The angle is never wrapped, which cosine and sine
    // accept.
    phase += degreesPerSecond * Time::deltaTime();
    const float a = phase * 3.14159265f / 180.0f;
    // The height stays at the centre's y because the offset lies in the XZ plane. At phase 180 the
    // cosine is -1 and the sine 0, giving (-2.5, 0.5, 1).
    transform().SetPosition(center + Vector3(std::cos(a) * radius, 0, std::sin(a) * radius));
    transform().Rotate({0, 720.0f * Time::deltaTime(), 0}, Space::World);
  }
};

// Materials made in code live as long as the process, as loaded assets do.
Material* MakeMaterial(Color color, bool unlit = false) {
  // Holding each material through a unique_ptr keeps returned pointers valid when the vector
  // grows, since only the owning pointers move. Every call adds a material, so building the scene
  // again does not reuse earlier ones.
  static std::vector<std::unique_ptr<Material>> materials;
  materials.push_back(std::make_unique<Material>(color, unlit));
  return materials.back().get();
}

// Sets no parent, and returns the object so that the caller can add components or keep its
// address. The renderer gets a borrowed material pointer, which several shapes may share.
GameObject& Shape(const char* name, PrimitiveType type, Vector3 position, Vector3 scale,
                  Material* material) {
  GameObject& go = GameObject::Create(name);
  go.transform().SetPosition(position);
  go.transform().SetLocalScale(scale);
  go.AddComponent<MeshFilter>().primitive = type;
  go.AddComponent<MeshRenderer>().materials = {material};
  return go;
}

GameObject& UiObject(const char* name, Transform& parent, glm::vec2 anchor, glm::vec2 position,
                     glm::vec2 size) {
  GameObject& go = GameObject::Create(name);
  go.transform().SetParent(&parent);
  auto& rect = go.AddComponent<RectTransform>();
  // Both anchors take the same point, leaving no span to stretch across, so sizeDelta gives the
  // size itself. Positions are offsets from that point: the callers use negative y at a top anchor
  // and positive y at a bottom one.
  rect.anchorMin = rect.anchorMax = anchor;
  rect.anchoredPosition = position;
  rect.sizeDelta = size;
  return go;
}

}  // namespace

// All three groups go into the same registry. SampleOrbit is not among them; the scene adds it
// directly by its C++ type.
void RegisterSampleTypes(platform::TypeRegistry& registry) {
  RegisterRenderTypes(registry);
  RegisterJoystickTypes(registry);
  RegisterUiTypes(registry);
}

// The runtime argument is not used, because GameObject::Create takes none. The intended runtime
// must therefore already be the one in which new objects are created.
SampleScene BuildSampleScene(Runtime&) {
  SampleScene scene;
  Material* floor = MakeMaterial(palette::kFloor);
  Material* player = MakeMaterial(palette::kPlayer);
  Material* blade = MakeMaterial(palette::kBlade);
  Material* target = MakeMaterial(palette::kTarget);
  Material* enemy = MakeMaterial(palette::kEnemy);
  Material* bumper = MakeMaterial(palette::kBumper);
  Material* wall = MakeMaterial(palette::kWall);
  Material* cut = MakeMaterial(palette::kCutFace, true);

  GameObject& cameraObject = GameObject::Create("Main Camera");
  cameraObject.transform().SetPosition({0, 14, -8.5f});
  // Aiming comes after positioning because the direction depends on where the camera stands.
  cameraObject.transform().LookAt(Vector3(0, 0, 1.6f));
  cameraObject.AddComponent<Camera>().fieldOfView = 50;

  GameObject& sun = GameObject::Create("Sun");
  sun.transform().SetEulerAngles({55, -35, 0});
  auto& light = sun.AddComponent<Light>();
  light.shadowStrength = 0.75f;
  light.shadowRadius = 14;

  Shape("Floor", PrimitiveType::Plane, {0, 0, 0}, {0.8f, 1, 1.6f}, floor);
  // Heights put each base on the floor at y = 0: cubes are centred at half their y scale (0.4 for
  // 0.8), cylinders at their full y scale (0.6 for 0.6).
  Shape("Wall Left", PrimitiveType::Cube, {-4.1f, 0.4f, 0}, {0.2f, 0.8f, 15}, wall);
  Shape("Wall Right", PrimitiveType::Cube, {4.1f, 0.4f, 0}, {0.2f, 0.8f, 15}, wall);
  Shape("Wall Back", PrimitiveType::Cube, {0, 0.4f, 7.4f}, {8.4f, 0.8f, 0.2f}, wall);

  scene.player =
      &Shape("Player", PrimitiveType::Cylinder, {0, 0.6f, -2.5f}, {0.8f, 0.6f, 0.8f}, player);
  Shape("Player Head", PrimitiveType::Sphere, {0, 1.45f, -2.5f}, {0.6f, 0.6f, 0.6f}, player);

  scene.blade = &Shape("Slicer", PrimitiveType::Torus, {0, 0.5f, 1}, {1.1f, 1.1f, 1.1f}, blade);
  // The position given above is the orbit's centre; the first update moves the blade out onto the
  // circle.
  scene.blade->AddComponent<SampleOrbit>();
  auto& trail = scene.blade->AddComponent<TrailRenderer>();
  trail.color = palette::kTrail;
  trail.width = 0.45f;
  // At 140 degrees a second, 0.45 seconds of trail covers about 63 degrees of the circle.
  trail.time = 0.45f;

  scene.target =
      &Shape("Target", PrimitiveType::Cube, {-2.2f, 0.5f, 4.2f}, {0.9f, 1.0f, 0.9f}, target);
  Shape("Target 2", PrimitiveType::Cylinder, {2.3f, 0.55f, 4.6f}, {0.8f, 0.55f, 0.8f}, target);

  // A target cut by a slanted plane: both halves keep the body material and show the cut face.
  MeshSlicer slicer;
  Mesh upper, lower;
  const Mesh whole = MakeBox({1.0f, 1.0f, 1.0f});
  // When the slice fails, no halves are created and both cut pointers in the result stay null, so
  // users of the scene must allow for that.
  if (slicer.Slice(whole, {{0, 0.05f, 0}, {0.45f, 1, -0.3f}}, {}, upper, lower)) {
    auto piece = [&](const char* name, Mesh mesh, Vector3 position, Vector3 euler) {
      GameObject& go = GameObject::Create(name);
      go.transform().SetPosition(position);
      go.transform().SetEulerAngles(euler);
      // The mesh arrives by value and is moved into shared, read-only ownership, which avoids
      // copying its geometry again.
      go.AddComponent<MeshFilter>().SetMesh(std::make_shared<const Mesh>(std::move(mesh)));
      go.AddComponent<MeshRenderer>().materials = {target, cut};
      return &go;
    };
    // The halves are set apart and the upper one is tipped, so their cut faces do not hide each
    // other.
    scene.cutLower = piece("Target Cut (lower)", std::move(lower), {1.6f, 0.5f, 1.6f}, {0, 20, 0});
    scene.cutUpper =
        piece("Target Cut (upper)", std::move(upper), {2.05f, 0.75f, 1.25f}, {-25, 20, 35});
  }
  auto& sparks = GameObject::Create("Sparks");
  sparks.transform().SetPosition({1.4f, 1.3f, 1.1f});
  auto& particles = sparks.AddComponent<ParticleSystem>();
  particles.loop = true;
  particles.emissionRate = 60;
  particles.startSpeed = 2.5f;
  particles.startSize = 0.22f;
  particles.color = {1.0f, 0.75f, 0.15f, 1.0f};
  particles.Play();

  scene.enemy =
      &Shape("Enemy", PrimitiveType::Cube, {-2.4f, 0.55f, 0.6f}, {0.9f, 1.1f, 0.9f}, enemy);
  Shape("Enemy Head", PrimitiveType::Sphere, {-2.4f, 1.45f, 0.6f}, {0.7f, 0.7f, 0.7f}, enemy);
  scene.bumper =
      &Shape("Bumper", PrimitiveType::Cylinder, {0.2f, 0.25f, 5.6f}, {1.3f, 0.25f, 1.3f}, bumper);
  Shape("Bumper 2", PrimitiveType::Cylinder, {-3.2f, 0.25f, 6.3f}, {0.9f, 0.25f, 0.9f}, bumper);

  auto& aim = scene.player->AddComponent<LineRenderer>();
  // These are world positions, not offsets from the player: the line starts at z = -1.9, just
  // ahead of the player's centre at z = -2.5.
  aim.positions = {{0, 0.1f, -1.9f}, {0, 0.1f, 0.4f}};
  aim.width = 0.12f;
  aim.color = {1, 1, 1, 0.7f};

  // The user interface.
  GameObject& canvasObject = GameObject::Create("Canvas");
  canvasObject.AddComponent<Canvas>();
  Transform& root = canvasObject.transform();

  GameObject& combo = UiObject("Combo", root, {0.5f, 1}, {0, -230}, {900, 140});
  auto& comboText = combo.AddComponent<Text>();
  comboText.text = "COMBO: 3";
  comboText.fontSize = 110;
  comboText.alignment = TextAnchor::MiddleCenter;
  comboText.color = {1, 1, 1, 1};
  scene.comboText = &combo;

  GameObject& gaugeBack = UiObject("Gauge", root, {0.5f, 1}, {0, -360}, {600, 36});
  gaugeBack.AddComponent<UiImage>().color = {0, 0, 0, 0.35f};
  GameObject& gaugeFill =
      UiObject("Gauge Fill", gaugeBack.transform(), {0.5f, 0.5f}, {0, 0}, {600, 36});
  auto& fill = gaugeFill.AddComponent<UiImage>();
  fill.color = palette::kBlade;
  fill.type = ImageType::Filled;
  // The fill has the same 600 by 36 rectangle as its back; showing 65 percent of it leaves the
  // rest of the back visible.
  fill.fillAmount = 0.65f;
  fill.raycastTarget = false;

  GameObject& link = UiObject("Terms", root, {0.5f, 0}, {0, 120}, {1000, 70});
  auto& linkText = link.AddComponent<Text>();
  // Unlike the button's label, this text keeps its default raycast setting, since the link has to
  // receive taps.
  linkText.text =
      "Tap to read the <color=#FFD84D><link=\"https://velmora.example/terms\">terms</link></color>";
  linkText.fontSize = 44;
  linkText.alignment = TextAnchor::MiddleCenter;
  scene.linkText = &link;

  GameObject& button = UiObject("Next Level", root, {1, 1}, {-170, -90}, {280, 110});
  auto& buttonImage = button.AddComponent<UiImage>();
  buttonImage.color = palette::kPlayer;
  buttonImage.cornerRadius = 24;
  button.AddComponent<Button>();
  GameObject& label = UiObject("Label", button.transform(), {0.5f, 0.5f}, {0, 0}, {280, 110});
  auto& labelText = label.AddComponent<Text>();
  labelText.text = "NEXT";
  labelText.fontSize = 54;
  labelText.alignment = TextAnchor::MiddleCenter;
  // The label covers the whole button, so it must let pointer hits through to the button beneath.
  labelText.raycastTarget = false;
  scene.button = &button;

  GameObject& toggle = UiObject("Haptics", root, {0, 1}, {110, -90}, {110, 110});
  toggle.AddComponent<UiImage>().color = {1, 1, 1, 0.85f};
  GameObject& check = UiObject("Check", toggle.transform(), {0.5f, 0.5f}, {0, 0}, {70, 70});
  auto& checkImage = check.AddComponent<UiImage>();
  checkImage.color = palette::kTarget;
  checkImage.raycastTarget = false;
  auto& toggleComponent = toggle.AddComponent<Toggle>();
  // Assigned before the state is set, so the toggle already knows its check image when it turns
  // on.
  toggleComponent.graphic = &checkImage;
  toggleComponent.SetIsOnWithoutNotify(true);

  GameObject& joystick = GameObject::Create("Joystick");
  auto& stick = joystick.AddComponent<FixedJoystick>();
  // This input has length 0.75 and holds the stick off centre without a touch.
  stick.SetExternalInput({0.6f, 0.45f});
  scene.joystick = &joystick;
  return scene;
}

}  // namespace velmora::engine
