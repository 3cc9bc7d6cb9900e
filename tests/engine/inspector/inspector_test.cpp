// The inspector's model: fields by kind read and written back through the registry, picking by a
// ray from the camera, and a closed inspector that does no work.

#include "engine/inspector/inspector.h"

#include <gtest/gtest.h>

#include "engine/animation_curve.h"
#include "engine/inspector/picking.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/register_physics_types.h"
#include "engine/render/camera.h"
#include "engine/screen.h"
#include "engine/testing/test_world.h"
#include "engine/ui/register_ui_types.h"

namespace velmora::engine {
namespace {

enum class Mood { Calm, Angry };
// The values are single bits, so members combine with |: kSight | kHearing is 1 | 2 = 3, the
// number the edit table writes.
enum Senses : int { kNone = 0, kSight = 1, kHearing = 2 };

// The starting values differ from the edits in the test's table (speed 1.5 against 4.25, count 3
// against 7), so a write that changes nothing fails the test.
class Probe : public Behaviour {
 public:
  float speed = 1.5f;
  int count = 3;
  bool armed = true;
  Vector3 offset{1, 2, 3};
  Color tint{0.1f, 0.2f, 0.3f, 1};
  Mood mood = Mood::Calm;
  Senses senses = kSight;
  AnimationCurve ramp = AnimationCurve::Linear(0, 0, 1, 2);
  Handle<GameObject> target;
  // The strings given here are the names that find, WriteField and GetField use, so renaming one
  // means changing the table too.
  static void Reflect(platform::TypeBuilder<Probe>& t) {
    t.Base<Behaviour>()
        .Field("speed", &Probe::speed)
        .Field("count", &Probe::count)
        .Field("armed", &Probe::armed)
        .Field("offset", &Probe::offset)
        .Field("tint", &Probe::tint)
        .Field("mood", &Probe::mood)
        .Field("senses", &Probe::senses)
        .Field("ramp", &Probe::ramp)
        .Field("target", &Probe::target);
  }
};

void RegisterProbe(platform::TypeRegistry& registry) {
  RegisterUiTypes(registry);
  RegisterPhysicsTypes(registry);
  auto a = registry.BeginAssembly("tests.inspector");
  if (!a) return;
  a->Enum<Mood>("Mood").Member("Calm", Mood::Calm).Member("Angry", Mood::Angry);
  // Flags() sets this enum apart from Mood: the test expects FieldKind::Flags here and
  // FieldKind::Enum there.
  a->Enum<Senses>("Senses").Flags().Member("None", kNone).Member("Sight", kSight).Member(
      "Hearing", kHearing);
  a->Type<Probe>("Probe");
}

// GoogleTest builds a new fixture for each test, so objects and edits stay within one test's
// world.
class InspectorTest : public ::testing::Test {
 protected:
  testing::TestWorld world{{.registerTypes = {&RegisterProbe}}};
};

TEST_F(InspectorTest, EveryFieldKindReadsEditsAndReadsBack) {
  GameObject& other = world.Create("Other");
  Probe& probe = world.Create("Probe").AddComponent<Probe>();
  probe.target = &other;
  // Read once, before the edits. Later checks take kinds and the target reference from this list,
  // while edited values are fetched again with GetField.
  const std::vector<FieldView> fields = ReadFields(world.registry(), probe);
  // Returns a reference into fields. An unknown name records a failure and falls back to the first
  // field, so the test carries on; that fallback needs a non-empty list.
  auto find = [&](const std::string& name) -> const FieldView& {
    for (const FieldView& f : fields)
      if (f.field->name == name) return f;
    ADD_FAILURE() << "no field " << name;
    return fields.front();
  };
  struct Case {
    const char* field;
    FieldKind kind;
    platform::Value edit;
  };
  // An EnumValue pairs the enum's info with a plain number: 1 for mood is Angry, 3 for senses is
  // both bits.
  const platform::EnumInfo* mood = world.registry().FindEnum<Mood>();
  const platform::EnumInfo* senses = world.registry().FindEnum<Senses>();
  const Case cases[] = {
      {"speed", FieldKind::Number, platform::Value(4.25f)},
      {"count", FieldKind::Integer, platform::Value(std::int64_t{7})},
      {"armed", FieldKind::Bool, platform::Value(false)},
      {"offset", FieldKind::Vector, platform::Value(glm::vec3(4, 5, 6))},
      {"tint", FieldKind::Colour, platform::Value(platform::Color{1, 0, 0, 1})},
      {"mood", FieldKind::Enum, platform::Value(platform::EnumValue{mood, 1})},
      {"senses", FieldKind::Flags, platform::Value(platform::EnumValue{senses, 3})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(find(c.field).kind, c.kind) << FieldKindName(find(c.field).kind);
    const platform::Result<void> written = WriteField(world.registry(), probe, c.field, c.edit);
    ASSERT_TRUE(written) << written.error();
    const auto back = world.registry().GetField(probe, c.field);
    ASSERT_TRUE(back.has_value());
    double want = 0, got = 0;
    // Numbers are compared as doubles, so count, written as a 64-bit integer, may come back as
    // another numeric type. If either side does not convert, the whole values are compared.
    if (c.edit.ToDouble(want) && back->ToDouble(got))
      EXPECT_DOUBLE_EQ(got, want);
    else
      EXPECT_EQ(*back, c.edit) << platform::ToDebugString(*back);
  }
  // Reading the members directly shows that the writes reached the object itself, not just the
  // registry's view of it.
  EXPECT_FLOAT_EQ(probe.speed, 4.25f);
  EXPECT_EQ(probe.count, 7);
  EXPECT_EQ(probe.mood, Mood::Angry);
  EXPECT_EQ(probe.senses, kSight | kHearing);
  EXPECT_EQ(find("ramp").kind, FieldKind::Curve);
  EXPECT_EQ(find("target").kind, FieldKind::Reference);
  const auto* ref = find("target").value.As<platform::ObjectReference>();
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(DescribeReference(*ref), "Other");

  // A value of the wrong kind is refused and the field keeps its value.
  const platform::Result<void> refused =
      WriteField(world.registry(), probe, "count", platform::Value("many"));
  ASSERT_FALSE(refused);
  // 7 is the value left by the loop above, not the initial 3.
  EXPECT_EQ(probe.count, 7);
  EXPECT_FALSE(refused.error().empty());
}

TEST_F(InspectorTest, APickRayHitsTheObjectUnderThePointer) {
  // Sets the size that the pixel positions below depend on: the middle of 540 x 960 is (270, 480).
  Screen::SetSize(540, 960);
  GameObject& eye = world.Create("Camera");
  eye.transform().SetPosition({0, 0, -10});
  eye.AddComponent<Camera>();
  GameObject& left = world.Create("Left");
  left.transform().SetPosition({-3, 0, 0});
  left.AddComponent<BoxCollider>();
  GameObject& right = world.Create("Right");
  right.transform().SetPosition({3, 0, 0});
  right.AddComponent<BoxCollider>();
  world.Step(2);
  const Camera* camera = Camera::main();
  ASSERT_NE(camera, nullptr);
  // Projecting an object's centre to the screen and picking there must lead back to the same
  // object, which avoids pixel positions worked out by hand.
  for (GameObject* o : {&left, &right}) {
    const Vector3 screen = camera->WorldToScreenPoint(o->transform().position());
    EXPECT_EQ(Pick({screen.x, screen.y}), o) << o->name();
  }
  // The ray through the middle of the screen passes between the boxes at x = -3 and x = 3, so a
  // miss must give null rather than the nearest object.
  EXPECT_EQ(Pick({270, 480}), nullptr) << "between them: nothing";
}

TEST_F(InspectorTest, AClosedInspectorDoesNoWork) {
  Inspector& inspector = world.runtime().AddSystem<Inspector>(world.runtime());
  // Selecting while closed matters: the empty component list below then comes from the inspector
  // being closed, not from having nothing selected.
  inspector.Select(&world.Create("Probe"));
  world.Step(120);
  EXPECT_EQ(inspector.framesSampled(), 0u);
  EXPECT_EQ(inspector.graph().size(), 0u);
  EXPECT_TRUE(inspector.components().empty()) << "no field was read";
  inspector.SetOpen(true);
  world.Step(10);
  // Exactly 10, so none of the 120 frames stepped while closed are counted.
  EXPECT_EQ(inspector.framesSampled(), 10u);
  EXPECT_EQ(inspector.graph().size(), 10u);
  // The object is merely named "Probe" and gets no component here, so the list is filled by what a
  // new GameObject already has.
  EXPECT_FALSE(inspector.components().empty());
}

}  // namespace
}  // namespace velmora::engine
