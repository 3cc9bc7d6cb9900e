/*
 * Checks the event helpers and the values they pass around: curves, lazy listeners, the two
 * handler components, typed events and annotations. Most tests let listeners append text to one
 * list and then compare the whole list, so the order of calls is tested along with their number
 * and arguments. Tests of reflection and persistent calls share a fixture whose world has the util
 * types and Tally registered, since those calls find their methods by name.
 */
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "engine/testing/test_world.h"
#include "util/events/annotations.h"
#include "util/events/boolean_event_handler.h"
#include "util/events/event_extensions.h"
#include "util/events/postion_event_handler.h"
#include "util/events/scaled_curve.h"
#include "util/events/typed_events.h"
#include "util/register_util_types.h"

namespace velmora {
namespace {

using engine::Vector3;

// The default value at time t is scale * (1 - t), so scale 4 at 0.25 gives 4 * 0.75 = 3.
TEST(ScaledCurveTest, DefaultIsAFallingLineTimesScale) {
  ScaledCurve curve;
  EXPECT_FLOAT_EQ(curve.scale, 1);
  EXPECT_FLOAT_EQ(curve.Evaluate(0), 1);
  EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 0.5f);
  EXPECT_FLOAT_EQ(curve.Evaluate(1), 0);
  EXPECT_FLOAT_EQ(curve.EndTime(), 1);
  curve.scale = 4;
  EXPECT_FLOAT_EQ(curve.Evaluate(0.25f), 3);
}

// The arguments are the start value, the end time and the end value: 2 at time 0, 8 at time 3.
// With u as the fraction of the way, the curve is 2 + 6 * (3u^2 - 2u^3); u = 1/4 makes the bracket
// 3/16 - 2/64 = 5/32.
TEST(ScaledCurveTest, TwoKeysWithZeroTangents) {
  const ScaledCurve curve(2, 3, 8);
  EXPECT_FLOAT_EQ(curve.EndTime(), 3);
  EXPECT_FLOAT_EQ(curve.scale, 1);
  EXPECT_FLOAT_EQ(curve.Evaluate(0), 2);
  EXPECT_FLOAT_EQ(curve.Evaluate(3), 8);
  EXPECT_FLOAT_EQ(curve.Evaluate(1.5f), 5);
  // Flat at both ends (smoothstep), not a straight line: a quarter of the way is 2 + 6 * 5/32.
  EXPECT_FLOAT_EQ(curve.Evaluate(0.75f), 2.9375f);
}

// Each key is time, value and two tangents. Between the first two keys the slope is 1 at both ends
// and the value rises by 2 in 2, so the curve is a straight line there and gives 1 at time 1. The
// end time is that of the last key.
TEST(ScaledCurveTest, FromKeyframes) {
  const ScaledCurve curve({{0, 0, 1, 1}, {2, 2, 1, 1}, {5, 2, 0, 0}});
  EXPECT_FLOAT_EQ(curve.EndTime(), 5);
  EXPECT_FLOAT_EQ(curve.Evaluate(1), 1);
}

// Two members with the same parameters, so that either can listen to the same event. calls is
// borrowed and must outlive the listener.
struct Listener {
  std::vector<std::string>* calls;
  void OnTwo(int a, std::string b) { calls->push_back("two:" + std::to_string(a) + b); }
  void OnOther(int a, std::string) { calls->push_back("other:" + std::to_string(a)); }
};

// Each event gets the same registration three times and must then call it once. Callables are told
// apart by owner and name, member functions by owner and member.
TEST(EventExtensionsTest, LazyListenerIsRegisteredOnce) {
  std::vector<std::string> calls;
  engine::ContentEvent<> none;
  engine::ContentEvent<int> one;
  engine::ContentEvent<int, std::string> two;
  Listener listener{&calls};
  for (int i = 0; i < 3; ++i) {
    EventExtensions::AddLazyListener(none, &listener, "n", [&calls] { calls.push_back("none"); });
    // Each round makes a new lambda, so only the owner and the name "o" can show that it is the
    // same listener.
    EventExtensions::AddLazyListener(one, &listener, "o",
                                     [&calls](int v) { calls.push_back(std::to_string(v)); });
    EventExtensions::AddLazyListener(two, &listener, &Listener::OnTwo);
  }
  none.Invoke();
  one.Invoke(7);
  two.Invoke(1, "x");
  EXPECT_EQ(calls, (std::vector<std::string>{"none", "7", "two:1x"}));
  EXPECT_EQ(two.listenerCount(), 1u);
}

TEST(EventExtensionsTest, AListenerWithoutAnOwnerStopsWithItsMessage) {
  // The threadsafe style runs the test program afresh for the child instead of carrying on from a
  // bare fork, which is unreliable once other threads exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  engine::ContentEvent<> event;
  // The pattern is a regular expression matched against the child's stderr, hence the escaped
  // parentheses.
  EXPECT_DEATH(
      EventExtensions::AddLazyListener(event, nullptr, "n", [] {}),
      "assertion failed: .*\\(AddLazyListener: a listener needs an owner to be found again\\)");
}

TEST(EventExtensionsTest, OtherListenersStayAndTheLazyOneMovesLast) {
  std::vector<std::string> calls;
  engine::ContentEvent<int, std::string> event;
  Listener listener{&calls};
  EventExtensions::AddLazyListener(event, &listener, &Listener::OnTwo);
  EventExtensions::AddLazyListener(event, &listener, &Listener::OnOther);  // another member
  event.AddListener([&calls](int, std::string) { calls.push_back("plain"); });
  // Adding OnTwo again takes it out of its first place and appends it: OnTwo, OnOther, plain
  // becomes OnOther, plain, OnTwo. The other member of the same owner and the plain listener keep
  // their places.
  EventExtensions::AddLazyListener(event, &listener, &Listener::OnTwo);
  event.Invoke(3, "y");
  EXPECT_EQ(calls, (std::vector<std::string>{"other:3", "plain", "two:3y"}));
}

// Handle picks the event by its argument, while OnTrue and OnFalse raise theirs directly. They are
// called in the opposite order here, so a mix-up would show in the list.
TEST(BooleanEventHandlerTest, RaisesOneOfTwoEvents) {
  engine::testing::TestWorld world;
  auto& handler = world.Create().AddComponent<BooleanEventHandler>();
  std::vector<std::string> calls;
  handler.onTrue.AddListener([&calls] { calls.push_back("true"); });
  handler.onFalse.AddListener([&calls] { calls.push_back("false"); });
  handler.Handle(true);
  handler.Handle(false);
  handler.OnFalse();
  handler.OnTrue();
  EXPECT_EQ(calls, (std::vector<std::string>{"true", "false", "false", "true"}));
}

// A content-bound target for persistent calls.
struct Tally : engine::Behaviour {
  // Borrowed from the test and null until it is set; Add must not run before that.
  std::vector<std::string>* calls = nullptr;
  void Add(int amount) { calls->push_back("persistent " + std::to_string(amount)); }
  // Registering Add under its name is what lets a persistent call with method "Add" reach it.
  static void Reflect(platform::TypeBuilder<Tally>& type) {
    type.Base<engine::Behaviour>().Method("Add", &Tally::Add);
  }
};

// Tally gets an assembly of its own beside the util types. If the assembly cannot be begun, Tally
// stays unregistered.
void RegisterTestTypes(platform::TypeRegistry& registry) {
  RegisterUtilTypes(registry);
  auto assembly = registry.BeginAssembly("test.events");
  if (assembly) assembly->Type<Tally>("Tally");
}

class PostionEventHandlerTest : public testing::Test {
 protected:
  PostionEventHandlerTest() : world_(Options()) {}
  // Static because the constructor calls it to build world_, before any member of the fixture
  // exists.
  static engine::testing::TestWorldOptions Options() {
    engine::testing::TestWorldOptions options;
    options.registerTypes = {&RegisterTestTypes};
    return options;
  }
  engine::testing::TestWorld world_;
};

// The offset is added to the position, so (1, 2, 3) with (0, 1, 0) is raised as (1, 3, 3), ahead
// of the amount 5. A plain Vector3 carries no amount and raises only onPosition.
TEST_F(PostionEventHandlerTest, ScorePositionRaisesPositionThenAmount) {
  auto& handler = world_.Create().AddComponent<PostionEventHandler>();
  handler.offset = {0, 1, 0};
  std::vector<std::string> calls;
  handler.onPosition.AddListener([&calls](Vector3 p) {
    calls.push_back("position " + std::to_string(p.x) + " " + std::to_string(p.y) + " " +
                    std::to_string(p.z));
  });
  handler.onInt.AddListener(
      [&calls](int amount) { calls.push_back("int " + std::to_string(amount)); });
  handler.SetPosition(ScorePosition{{1, 2, 3}, 5});
  EXPECT_EQ(calls, (std::vector<std::string>{"position 1.000000 3.000000 3.000000", "int 5"}));
  calls.clear();
  handler.SetPosition(Vector3{0, 0, 0});
  EXPECT_EQ(calls, (std::vector<std::string>{"position 0.000000 1.000000 0.000000"}));
}

// A persistent call is stored in the event as data, a target and a method name, while a runtime
// listener is added in code. Both must receive the amount, the persistent one first.
TEST_F(PostionEventHandlerTest, PersistentCallsRunBeforeRuntimeListeners) {
  auto& handler = world_.Create().AddComponent<PostionEventHandler>();
  std::vector<std::string> calls;
  auto& tally = world_.Create("Tally").AddComponent<Tally>();
  tally.calls = &calls;
  engine::PersistentCall call;
  call.target = engine::Handle<engine::Object>(tally);
  call.method = "Add";
  // A dynamic call passes on the event's own argument, here the 9.
  call.dynamic = true;
  handler.onInt.calls.push_back(call);
  handler.onInt.AddListener(
      [&calls](int amount) { calls.push_back("runtime " + std::to_string(amount)); });
  handler.SetPosition(ScorePosition{{0, 0, 0}, 9});
  EXPECT_EQ(calls, (std::vector<std::string>{"persistent 9", "runtime 9"}));
}

// Calls SetPosition through the registry, with the argument wrapped in a Value and no direct use
// of the C++ method. The offset must still apply: (1, 2, 3) + (1, 1, 1) = (2, 3, 4).
TEST_F(PostionEventHandlerTest, HandlersAreCallableByName) {
  const platform::TypeInfo* type = world_.registry().Find("PostionEventHandler");
  ASSERT_NE(type, nullptr);
  auto& handler = world_.Create().AddComponent<PostionEventHandler>();
  handler.offset = {1, 1, 1};
  std::vector<Vector3> positions;
  handler.onPosition.AddListener([&positions](Vector3 p) { positions.push_back(p); });
  const platform::MethodInfo* set = type->FindMethod("SetPosition", true);
  ASSERT_NE(set, nullptr);
  EXPECT_TRUE(set->Invoke(&handler, platform::Value(Vector3{1, 2, 3})));
  ASSERT_EQ(positions.size(), 1u);
  EXPECT_EQ(positions[0], (Vector3{2, 3, 4}));
  EXPECT_NE(type->FindMethod("SetScorePosition", true), nullptr);
  const platform::TypeInfo* boolean = world_.registry().Find("BooleanEventHandler");
  ASSERT_NE(boolean, nullptr);
  EXPECT_NE(boolean->FindMethod("Handle", true), nullptr);
}

// Each typed event is exactly the engine's one-argument event of its type.
static_assert(std::is_base_of_v<engine::ContentEvent<std::int32_t>, IntEvent>);
static_assert(std::is_base_of_v<engine::ContentEvent<StringCases>, OnCaseChange>);
static_assert(std::is_base_of_v<engine::ContentEvent<BigValue>, ValueEvent>);
static_assert(std::is_base_of_v<engine::ContentEvent<ScorePosition>, ScorePositionEvent>);
// Equal size means that IntEvent adds no data of its own to the base event.
static_assert(sizeof(IntEvent) == sizeof(engine::ContentEvent<std::int32_t>));

TEST_F(PostionEventHandlerTest, TypedEventFieldsReadAsContentEvents) {
  // A typed event field has the content form of a ContentEvent.
  const platform::TypeInfo* type = world_.registry().Find("PostionEventHandler");
  ASSERT_NE(type, nullptr);
  const platform::FieldInfo* field = type->FindField("onInt");
  ASSERT_NE(field, nullptr);
  // The field is declared as IntEvent, yet must report the same kind of shape as the untyped base
  // event.
  EXPECT_EQ(field->shape.kind, platform::ValueCodec<engine::ContentEventBase>::Shape().kind);
  auto& handler = world_.Create().AddComponent<PostionEventHandler>();
  auto& tally = world_.Create().AddComponent<Tally>();
  std::vector<std::string> calls;
  tally.calls = &calls;
  engine::PersistentCall call;
  call.target = engine::Handle<engine::Object>(tally);
  call.method = "Add";
  call.dynamic = true;
  handler.onInt.calls.push_back(call);
  // Written and read back through the registry: the persistent call survives.
  PostionEventHandler copy;
  // Get turns the event into a value and Set builds the copy's event from it, so whatever the
  // content form leaves out would be missing in the copy.
  ASSERT_TRUE(field->Set(&copy, field->Get(&handler)));
  ASSERT_EQ(copy.onInt.calls.size(), 1u);
  // The copy's call still points at the Tally in the world, so raising the event on the copy
  // writes to that object's list.
  copy.onInt.Invoke(4);
  EXPECT_EQ(calls, (std::vector<std::string>{"persistent 4"}));
}

// A lone number sets the order and leaves the other fields at their defaults; the two-argument
// form takes the expanded flag first. The default group name ends in a space, which the comparison
// includes.
TEST(AnnotationsTest, CarryTheirData) {
  const SceneLinkAttribute link(3);
  EXPECT_EQ(link.groupName, "Scene Links ");
  EXPECT_EQ(link.order, 3);
  EXPECT_FALSE(link.Optional);
  EXPECT_FALSE(link.ErrorMessage.has_value());
  EXPECT_EQ(link.MessageType, InfoMessageType::Error);
  const SceneLinkAttribute expanded(true, 1);
  EXPECT_TRUE(expanded.expanded);
  EXPECT_EQ(ArrayActionAttribute("slots").propertyArrayName, "slots");
  // The enum is held as a run-time type, so it is compared with a type_index made from the same
  // typeid.
  EXPECT_EQ(EnumActionAttribute(typeid(StringCases)).enumType,
            std::type_index(typeid(StringCases)));
}

}  // namespace
}  // namespace velmora
