/*
 * Exercises the UtilityExtensions helpers on live objects: finding or adding components,
 * destroying children, parenting, copying, visibility, turning towards a target and layer masks.
 * The fixture's tests create objects in world_, call a helper, then read the outcome back from the
 * objects or through Handles. Deferred destruction only takes effect at the end of a frame, so
 * tests that use it look once before world_.Step() and once after. The component types at the top
 * reach the world through Options() when the fixture is built. g_disabled is shared state outside
 * the fixture; the test that sets it also clears it.
 */
#include "util/objects/utility_extensions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/behaviour.h"
#include "engine/testing/test_world.h"
#include "util/objects/object_extensions.h"

namespace velmora {
namespace {

using engine::GameObject;
using engine::Handle;
using engine::Transform;
using engine::Vector3;

struct Marker : engine::Behaviour {
  int id = 0;  // a content field, so that copies carry it
  static void Reflect(platform::TypeBuilder<Marker>& type) {
    type.Base<engine::Behaviour>().Field("id", &Marker::id);
  }
};

// Receives "OnChildrenDestroyed" (by registry name).
struct Receiver : engine::Behaviour {
  // One count per delivery, so a test can tell a single message from none or from one per child.
  int calls = 0;
  void OnChildrenDestroyed() { ++calls; }
  static void Reflect(platform::TypeBuilder<Receiver>& type) {
    // The string is what connects the message to the method. Under another name the method would
    // not be reached and calls would stay 0.
    type.Base<engine::Behaviour>().Method("OnChildrenDestroyed", &Receiver::OnChildrenDestroyed);
  }
};

// Records the order in which objects are deactivated.
std::vector<std::string>* g_disabled = nullptr;
// Appends the object's name each time it is disabled. While g_disabled is null nothing is
// recorded, so objects disabled in other tests leave no trace.
struct DisableRecorder : engine::Behaviour {
 protected:
  void OnDisable() override {
    if (g_disabled) g_disabled->push_back(gameObject().name());
  }
};

void RegisterTestTypes(platform::TypeRegistry& registry) {
  auto assembly = registry.BeginAssembly("test.objects");
  // Without an assembly there is nothing to add the types to, so the function returns with none of
  // them registered.
  if (!assembly) return;
  assembly->Type<Marker>("Marker");
  assembly->Type<Receiver>("Receiver");
  // The base is given here because this type has no Reflect of its own; Marker and Receiver name
  // theirs there.
  assembly->Type<DisableRecorder>("DisableRecorder").Base<engine::Behaviour>();
}

// An absolute tolerance for each component, since positions that went through rotation and scaling
// carry float rounding.
constexpr float kTolerance = 1e-4f;

// Compares axis by axis, so a failure names the component that is off. It is reported at these
// lines, not at the caller's.
void ExpectNear(Vector3 actual, Vector3 expected) {
  EXPECT_NEAR(actual.x, expected.x, kTolerance);
  EXPECT_NEAR(actual.y, expected.y, kTolerance);
  EXPECT_NEAR(actual.z, expected.z, kTolerance);
}

class UtilityExtensionsTest : public testing::Test {
 protected:
  UtilityExtensionsTest() : world_(Options()) {}

  // Static because it runs while world_ is being initialized, before the fixture has finished
  // construction.
  static engine::testing::TestWorldOptions Options() {
    engine::testing::TestWorldOptions options;
    options.registerTypes = {&RegisterTestTypes};
    return options;
  }

  // A parent moved, turned and scaled, so that "on the parent's origin" means something.
  GameObject& MovedParent() {
    GameObject& parent = world_.Create("Parent");
    parent.transform().SetPosition({5, -2, 7});
    parent.transform().SetRotation(engine::Euler(10, 70, -30));
    // The scale differs on each axis, so an offset that skips the parent's scale or mixes up axes
    // lands in a visibly wrong place.
    parent.transform().SetLocalScale({2, 3, 0.5f});
    return parent;
  }

  // GoogleTest builds a new fixture for each test, so no objects carry over from one test to the
  // next. The tests hold references and Handles into this world and free nothing themselves.
  engine::testing::TestWorld world_;
};

TEST_F(UtilityExtensionsTest, GetOrCreateComponentAddsOnlyWhenMissing) {
  GameObject& go = world_.Create();
  Marker& created = UtilityExtensions::GetOrCreateComponent<Marker>(go);
  // This call starts from the component instead of the object. It has to reach the same object and
  // find the Marker that is already there.
  Marker& again = UtilityExtensions::GetOrCreateComponent<Marker>(created);
  EXPECT_EQ(&created, &again);
  // The size check catches a second Marker that was added while the first one was returned.
  EXPECT_EQ(go.GetComponents<Marker>().size(), 1u);
}

TEST_F(UtilityExtensionsTest, GetComponentSmartUsesTheCacheWhileItLives) {
  GameObject& a = world_.Create("A");
  GameObject& b = world_.Create("B");
  Marker& onA = a.AddComponent<Marker>();
  Marker& onB = b.AddComponent<Marker>();
  Handle<Marker> cache(onA);
  // A live cached component comes back unchanged, even for another object: no look-up happens.
  EXPECT_EQ(UtilityExtensions::GetComponentSmart(b, cache, false), &onA);
  // Once it is destroyed, the object is searched again.
  engine::Object::DestroyImmediate(onA);
  // The handle still names the destroyed Marker but no longer resolves, so b is searched and the
  // find is written back into the cache.
  EXPECT_EQ(UtilityExtensions::GetComponentSmart(b, cache, false), &onB);
  EXPECT_EQ(cache.Get(), &onB);
  // Nothing on the object: null unless asked to create.
  Handle<Receiver> none;
  EXPECT_EQ(UtilityExtensions::GetComponentSmart(a, none, false), nullptr);
  // Given a component, the helper works on that component's object: the new Receiver goes onto b,
  // not a, and the handle is filled for later calls.
  Receiver* made = UtilityExtensions::GetComponentSmart(onB, none, true);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(&made->gameObject(), &b);
  EXPECT_EQ(none.Get(), made);
}

TEST_F(UtilityExtensionsTest, ComponentsOfDirectChildrenOnlyInChildOrder) {
  GameObject& root = world_.Create("Root");
  std::vector<Marker*> expected;
  for (int i = 0; i < 4; ++i) {
    GameObject& child = world_.Create("Child" + std::to_string(i));
    child.transform().SetParent(&root.transform());
    // Child1 has no Marker, but the object below it does. A search that went deeper, or fell back
    // on descendants, would return that one.
    if (i != 1) {
      expected.push_back(&child.AddComponent<Marker>());
      expected.back()->id = i;
    }
    GameObject& grandchild = world_.Create("Grandchild");
    grandchild.transform().SetParent(&child.transform());
    grandchild.AddComponent<Marker>();
  }
  // Pointers are compared, so both identity and order count: the Markers of Child0, Child2 and
  // Child3, out of seven in the whole tree.
  EXPECT_EQ(UtilityExtensions::GetComponentsInImmediateChildren<Marker>(root.transform()),
            expected);
}

TEST_F(UtilityExtensionsTest, DestroyChildrenDeactivatesLastFirstThenDestroysAtFrameEnd) {
  std::vector<std::string> disabled;
  g_disabled = &disabled;
  GameObject& grandparent = world_.Create("Grandparent");
  // A Receiver on the grandparent as well as on the parent shows how far up the message travels.
  Receiver& above = grandparent.AddComponent<Receiver>();
  GameObject& parent = world_.Create("Parent");
  parent.transform().SetParent(&grandparent.transform());
  Receiver& self = parent.AddComponent<Receiver>();
  // Handles rather than references, because a Handle can still be asked after its object is
  // destroyed, while using a dangling reference is undefined.
  std::vector<Handle<GameObject>> children;
  for (const char* name : {"First", "Second", "Third"}) {
    GameObject& child = world_.Create(name);
    child.transform().SetParent(&parent.transform());
    child.AddComponent<DisableRecorder>();
    children.emplace_back(child);
  }

  // The component only points out the object; it is that object's children that are destroyed.
  UtilityExtensions::DestroyChildren(&self);
  EXPECT_EQ(disabled, (std::vector<std::string>{"Third", "Second", "First"}));
  for (const auto& child : children) {
    ASSERT_TRUE(child);                 // deferred: still there until the frame ends ...
    EXPECT_FALSE(child->activeSelf());  // ... but hidden at once
  }
  // Three children but one message: it is sent once per call, not once per child.
  EXPECT_EQ(self.calls, 1);
  EXPECT_EQ(above.calls, 1);  // sent upwards
  // Finishing the frame carries out the pending destruction. Before this step the Handles still
  // resolve.
  world_.Step();
  for (const auto& child : children) EXPECT_FALSE(child);
  EXPECT_EQ(parent.transform().childCount(), 0u);
  // The vector is a local of this test, while world_ lives until the fixture is torn down. A
  // recorder disabled after that point would otherwise write through a dangling pointer.
  g_disabled = nullptr;
}

TEST_F(UtilityExtensionsTest, DestroyChildrenImmediateAndWithoutChildren) {
  GameObject& parent = world_.Create("Parent");
  Receiver& receiver = parent.AddComponent<Receiver>();
  std::vector<Handle<GameObject>> children;
  for (int i = 0; i < 3; ++i) {
    GameObject& child = world_.Create();
    child.transform().SetParent(&parent.transform());
    children.emplace_back(child);
  }
  // With true there is no waiting for the frame's end: the Handles are empty on the next line
  // without a Step().
  UtilityExtensions::DestroyChildren(&receiver, true);
  for (const auto& child : children) EXPECT_FALSE(child);
  EXPECT_EQ(receiver.calls, 1);
  // No children left: only the message goes out.
  UtilityExtensions::DestroyChildren(&receiver);
  EXPECT_EQ(receiver.calls, 2);
}

TEST_F(UtilityExtensionsTest, DestroyChildrenOfAMissingComponentDoesNothing) {
  GameObject& parent = world_.Create("Parent");
  Receiver& receiver = parent.AddComponent<Receiver>();
  GameObject& child = world_.Create("Child");
  child.transform().SetParent(&parent.transform());
  Marker& gone = parent.AddComponent<Marker>();
  Handle<engine::Component> missing(gone);
  // Only the Marker goes; its object, the Receiver and the child stay. The handle now refers to a
  // component that once existed, which is a different case from a plain null.
  engine::Object::DestroyImmediate(gone);
  UtilityExtensions::DestroyChildren(missing);
  UtilityExtensions::DestroyChildren(nullptr);
  EXPECT_TRUE(child.activeSelf());
  EXPECT_EQ(parent.transform().childCount(), 1u);
  // No message goes out here, unlike for a living component whose object merely has no children.
  // Without a component there is no object to send from.
  EXPECT_EQ(receiver.calls, 0);
}

TEST_F(UtilityExtensionsTest, SetParentPutsTheObjectOnTheParentsOrigin) {
  GameObject& parent = MovedParent();
  GameObject& go = world_.Create("Far");
  // Position, rotation and scale all start away from the expected result, so a value that was left
  // unchanged fails the checks.
  go.transform().SetPosition({100, 50, -30});
  go.transform().SetRotation(engine::Euler(45, 0, 90));
  go.transform().SetLocalScale({4, 4, 4});
  GameObject& child = world_.Create("Child");
  child.transform().SetParent(&go.transform());
  child.SetLayer(3);

  UtilityExtensions::SetParent(go, &parent.transform(), 9);
  EXPECT_EQ(go.transform().parent(), &parent.transform());
  ExpectNear(go.transform().position(), parent.transform().position());
  EXPECT_NEAR(engine::Angle(go.transform().rotation(), parent.transform().rotation()), 0, 0.01f);
  // A local scale of one means the object takes on the parent's scale instead of keeping its own
  // 4.
  ExpectNear(go.transform().localScale(), {1, 1, 1});
  EXPECT_EQ(go.layer(), 9);
  EXPECT_EQ(child.layer(), 3);  // the object alone

  const Vector3 local{1, 2, 3};
  // The overload for a Transform also moves the child from its old parent to the new one. The last
  // argument is a position in the new parent's space.
  UtilityExtensions::SetParent(child.transform(), &parent.transform(), 4, local);
  ExpectNear(child.transform().localPosition(), local);
  // The parent's scale applies to the offset too: {1, 2, 3} becomes {2, 6, 1.5} before it is
  // turned and moved.
  ExpectNear(child.transform().position(), parent.transform().TransformPoint(local));
}

TEST_F(UtilityExtensionsTest, InstantiateCopiesThenParents) {
  GameObject& parent = MovedParent();
  parent.SetLayer(6);
  GameObject& original = world_.Create("Original");
  original.transform().SetPosition({-9, 9, 9});
  // 42 differs from the default of 0, so a copy that lost its field values would show.
  original.AddComponent<Marker>().id = 42;

  GameObject& copy = UtilityExtensions::Instantiate(original, &parent.transform(), 2);
  EXPECT_NE(&copy, &original);
  EXPECT_EQ(copy.GetComponent<Marker>()->id, 42);
  EXPECT_EQ(copy.layer(), 2);
  ExpectNear(copy.transform().position(), parent.transform().position());

  GameObject* delivered = nullptr;
  // Copying a component copies its whole object. The return value is the Marker on the copy, and
  // the new object comes back through the second argument.
  Marker& copied = UtilityExtensions::Instantiate(*original.GetComponent<Marker>(), delivered,
                                                  &parent.transform(), 1, Vector3{0, 1, 0});
  ASSERT_NE(delivered, nullptr);
  EXPECT_EQ(&copied.gameObject(), delivered);
  ExpectNear(delivered->transform().localPosition(), {0, 1, 0});

  // No layer is passed for this copy, and the component only says where it goes: parent transform
  // and layer both come from its object.
  Marker& holder = parent.AddComponent<Marker>();
  GameObject& smart = UtilityExtensions::InstantiateSmart(original, holder, Vector3{2, 0, 0});
  EXPECT_EQ(smart.transform().parent(), &parent.transform());
  EXPECT_EQ(smart.layer(), 6);  // the layer of the parent component's object
  ExpectNear(smart.transform().localPosition(), {2, 0, 0});
  // The template itself is untouched.
  EXPECT_EQ(original.transform().parent(), nullptr);
  ExpectNear(original.transform().position(), {-9, 9, 9});
}

TEST_F(UtilityExtensionsTest, ResetTransform) {
  Transform& t = world_.Create().transform();
  t.SetLocalPosition({1, 2, 3});
  t.SetLocalRotation(engine::Euler(30, 40, 50));
  t.SetLocalScale({2, 2, 2});
  UtilityExtensions::ResetTransform(t);
  ExpectNear(t.localPosition(), {0, 0, 0});
  EXPECT_NEAR(engine::Angle(t.localRotation(), engine::IdentityRotation()), 0, 0.01f);
  ExpectNear(t.localScale(), {1, 1, 1});
  const engine::Quaternion turn = engine::Euler(0, 90, 0);
  // Explicit values replace the defaults of zero, identity and one checked above. All three are
  // local, relative to the parent.
  UtilityExtensions::ResetTransform(t, {4, 5, 6}, turn, {7, 8, 9});
  ExpectNear(t.localPosition(), {4, 5, 6});
  EXPECT_NEAR(engine::Angle(t.localRotation(), turn), 0, 0.01f);
  ExpectNear(t.localScale(), {7, 8, 9});
}

TEST_F(UtilityExtensionsTest, DestroyDeferredOrImmediate) {
  Handle<GameObject> later(world_.Create());
  Handle<GameObject> now(world_.Create());
  // The flag alone picks the timing: false leaves the object alive until Step(), true removes it
  // before the call returns.
  UtilityExtensions::Destroy(*later, false);
  UtilityExtensions::Destroy(*now, true);
  EXPECT_TRUE(later);
  EXPECT_FALSE(now);
  world_.Step();
  EXPECT_FALSE(later);
}

TEST_F(UtilityExtensionsTest, VisibilityFollowsOwnFlagAndHierarchy) {
  GameObject& parent = world_.Create("Parent");
  GameObject& child = world_.Create("Child");
  child.transform().SetParent(&parent.transform());
  Marker& marker = child.AddComponent<Marker>();
  // Hiding the parent leaves the child's own flag set. IsVisibleLocal reads just that flag, while
  // IsVisible also depends on the ancestors, so the two differ here.
  UtilityExtensions::Hide(parent);
  EXPECT_TRUE(UtilityExtensions::IsVisibleLocal(marker));
  EXPECT_FALSE(UtilityExtensions::IsVisible(marker));
  UtilityExtensions::Show(parent);
  EXPECT_TRUE(UtilityExtensions::IsVisible(marker));
  UtilityExtensions::Hide(marker);
  EXPECT_FALSE(child.activeSelf());
  UtilityExtensions::Show(marker, true);
  EXPECT_TRUE(child.activeSelf());
  // The same flag is changed through ObjectExtensions and read through UtilityExtensions, so both
  // must agree on the object's own state.
  ObjectExtensions::SetActive(marker, false);
  EXPECT_FALSE(UtilityExtensions::IsVisibleLocal(marker));
}

TEST_F(UtilityExtensionsTest, LookAtHorizontalTurnsAboutTheVerticalOnly) {
  Transform& t = world_.Create("Looker").transform();
  t.SetPosition({1, 2, 3});
  Transform& target = world_.Create("Target").transform();
  target.SetPosition({4, 10, 7});  // high above: the height is ignored
  UtilityExtensions::LookAtHorizontal(t, target);
  // The offset {3, 8, 4} loses its height and becomes {3, 0, 4}. Its length is 5, which gives
  // {0.6, 0, 0.8}.
  ExpectNear(t.forward(), {0.6f, 0, 0.8f});
  ExpectNear(t.up(), {0, 1, 0});
  // Straight above gives no direction: the facing stays.
  UtilityExtensions::LookAtHorizontal(t, Vector3{1, 50, 3});
  ExpectNear(t.forward(), {0.6f, 0, 0.8f});
}

TEST_F(UtilityExtensionsTest, LookAt2DPointsUpAxisTowardsTheTarget) {
  Transform& t = world_.Create().transform();
  t.SetPosition({1, 1, 5});
  // A start tilted about all three axes shows that the whole rotation is replaced, not just the
  // turn about z.
  t.SetRotation(engine::Euler(20, 30, 40));
  // Straight above in y: the identity rotation.
  UtilityExtensions::LookAt2D(t, {1, 9, -100});
  EXPECT_NEAR(engine::Angle(t.rotation(), engine::IdentityRotation()), 0, 0.01f);
  // To the right: up becomes +x, forward stays +z.
  UtilityExtensions::LookAt2D(t, {4, 1, 0});
  // The offset in x and y is {3, 0}; the difference in z plays no part.
  ExpectNear(t.up(), {1, 0, 0});
  ExpectNear(t.forward(), {0, 0, 1});
  // Down and left.
  UtilityExtensions::LookAt2D(t, {0, 0, 0});
  // The offset {-1, -1} has length 1.41421356, so each component is -1 / 1.41421356.
  ExpectNear(t.up(), {-0.70710678f, -0.70710678f, 0});
  ExpectNear(t.forward(), {0, 0, 1});
}

TEST(UtilityExtensionsLayerTest, IsInLayerMask) {
  const struct {
    std::uint32_t mask;
    int layer;
    bool expected;
  } rows[] = {
      {0xFFFFFFFFu, 31, false},  // the sign bit never tests true
      {1u << 31, 31, false},    {1u << 5, 5, true},   {1u << 5, 37, true},  // layer 37 tests bit 5
      {1u << 5, 4, false},      {1u << 30, 30, true}, {0xFFFFFFFFu, 0, true}, {0, 0, false},
      {1u << 1, -31, true},  // -31 AND 31 = 1
  };
  // The rows fit a signed 32-bit test in which the masked bit must be greater than 0. For layer 31
  // that bit is the sign bit, so the result is negative and the test fails. Layers outside 0 to 31
  // keep only their low five bits: 37 AND 31 = 5.
  for (const auto& row : rows) {
    // std::hex stays in force on the stream, so std::dec is needed before the layer is printed.
    EXPECT_EQ(UtilityExtensions::IsInLayerMask(engine::LayerMask(row.mask), row.layer),
              row.expected)
        << std::hex << row.mask << " layer " << std::dec << row.layer;
  }
}

TEST_F(UtilityExtensionsTest, IsInLayerMaskOfAnObjectUsesItsLayer) {
  GameObject& go = world_.Create();
  go.SetLayer(8);
  // The layer comes from the object: 8 selects bit 8, which the first mask has and the second
  // lacks.
  EXPECT_TRUE(UtilityExtensions::IsInLayerMask(engine::LayerMask(1u << 8), go));
  EXPECT_FALSE(UtilityExtensions::IsInLayerMask(engine::LayerMask(1u << 9), go));
}

}  // namespace
}  // namespace velmora
