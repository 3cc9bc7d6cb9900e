/*
 * Registers one small assembly of enums, records, classes and free functions, then looks those
 * types up by name or by C++ type and drives them through the registry: fields written from and
 * read into `Value`s, enums parsed and formatted, methods invoked, objects created and cast. Each
 * test starts from its own `TypeRegistry`, filled in `SetUp`. The call counter behind the static
 * methods is process-wide instead, so the test that reads it sets it to zero first. Registration
 * order is part of the contract, because several expected lists spell it out.
 */
#include "platform/registry/type_registry.h"

#include <gtest/gtest.h>

namespace velmora::platform {
namespace {

// The gap before `Wild` keeps value and position apart: a codec that stored the index would give 2
// where the tests expect 5.
enum class Mode { Slow = 0, Fast = 1, Wild = 5 };
// `AB` equals `A | B` and is declared after `C`, so the tests can tell exact-value formatting from
// splitting into bits, and order by value from order of declaration. The fixed underlying type is
// what makes the storage size 4 bytes.
enum class Flags : std::int32_t { None = 0, A = 1, B = 2, C = 4, AB = 3 };

struct Inner {
  int count = 0;
  std::string label;
};

// Holds a field for each kind of value that the round trip covers. `flag` must stay the first
// registered field and `inners` the last, because the order test checks both ends.
struct Record {
  bool flag = false;
  std::uint8_t small = 0;
  std::int32_t i32 = 0;
  std::uint32_t u32 = 0;
  std::int64_t i64 = 0;
  std::uint64_t u64 = 0;
  float f = 0;
  double d = 0;
  std::string text;
  Mode mode = Mode::Slow;
  Flags flags = Flags::None;
  glm::vec2 v2{0};
  glm::vec3 v3{0};
  glm::vec4 v4{0};
  glm::quat q{1, 0, 0, 0};
  Color colour;
  std::vector<int> numbers;
  Inner inner;
  std::vector<Inner> inners;
};

class IGreeter {
 public:
  virtual ~IGreeter() = default;
  virtual void Greet() = 0;
};

class Base {
 public:
  virtual ~Base() = default;
  int baseValue = 1;
  // Not registered as a field, so it must not appear in the field lists; the tests read it
  // directly to see that `Ping` ran.
  int calls = 0;
  void Ping() { ++calls; }
};

// A second base ahead of IGreeter makes the interface sit at an offset inside Derived.
class Padding {
 public:
  virtual ~Padding() = default;
  double pad[3] = {};
};

class Derived : public Base, public Padding, public IGreeter {
 public:
  int derivedValue = 2;
  int greeted = 0;
  std::string last;
  void Greet() override { ++greeted; }
  void Say(std::string s) { last = std::move(s); }
  void Add(int n) { derivedValue += n; }
  // The registry picks this description up from the class itself, which is why `RegisterTestTypes`
  // names `Derived` without chaining anything. `Base` and `IGreeter` are declared here but
  // `Padding` is not, although it is a C++ base too.
  static void Reflect(TypeBuilder<Derived>& t) {
    t.Base<Base>()
        .Implements<IGreeter>()
        .Field("derivedValue", &Derived::derivedValue)
        .Method("Greet", &Derived::Greet)
        .Method("Say", &Derived::Say)
        .Method("Add", &Derived::Add);
  }
};

class Abstract : public Base {
 public:
  virtual void Must() = 0;
};

// Lives outside the fixture, so its value carries over from one test to the next within a process.
int g_staticCalls = 0;
void StaticPing() {
  ++g_staticCalls;
}
void StaticAdd(int n) {
  g_staticCalls += n;
}

// Registers everything the tests look up. `BeginAssembly` yields an empty result for a name that
// is already registered, and the early return then makes a repeated call harmless. The order of
// the calls shows up in the results: `IGreeter` before `Derived`, and `Derived` before `Abstract`.
void RegisterTestTypes(TypeRegistry& r) {
  auto a = r.BeginAssembly("velmora.test");
  if (!a) return;
  a->Enum<Mode>("Mode")
      .Member("Slow", Mode::Slow)
      .Member("Fast", Mode::Fast)
      .Member("Wild", Mode::Wild);
  a->Enum<Flags>("Flags")
      .Flags()
      .Member("None", Flags::None)
      .Member("A", Flags::A)
      .Member("B", Flags::B)
      .Member("C", Flags::C)
      .Member("AB", Flags::AB);
  a->Type<Inner>("Inner").Field("count", &Inner::count).Field("label", &Inner::label);
  a->Type<Record>("Record")
      .Field("flag", &Record::flag)
      .Field("small", &Record::small)
      .Field("i32", &Record::i32)
      .Field("u32", &Record::u32)
      .Field("i64", &Record::i64)
      .Field("u64", &Record::u64)
      .Field("f", &Record::f)
      .Field("d", &Record::d)
      .Field("text", &Record::text)
      .Field("mode", &Record::mode)
      .Field("flags", &Record::flags)
      .Field("v2", &Record::v2)
      .Field("v3", &Record::v3)
      .Field("v4", &Record::v4)
      .Field("q", &Record::q)
      .Field("colour", &Record::colour)
      .Field("numbers", &Record::numbers)
      .Field("inner", &Record::inner)
      .Field("inners", &Record::inners);
  a->Interface<IGreeter>("IGreeter");
  a->Type<Base>("Base").Field("baseValue", &Base::baseValue).Method("Ping", &Base::Ping);
  a->Type<Derived>("Derived");
  a->Type<Abstract>("Abstract").Base<Base>();
  // Free functions are attached to a type here as static methods, so they can be invoked with a
  // null instance.
  a->Type<Padding>("Padding")
      .StaticMethod("StaticPing", &StaticPing)
      .StaticMethod("StaticAdd", &StaticAdd);
}

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterTestTypes(registry); }
  TypeRegistry registry;
};

TEST_F(RegistryTest, FieldsAreInDeclarationOrderWithBaseFieldsFirst) {
  const TypeInfo* derived = registry.Find("Derived");
  ASSERT_NE(derived, nullptr);
  std::vector<std::string> names;
  for (const FieldInfo& f : derived->Fields()) names.push_back(f.name);
  // `calls`, `greeted` and `last` are absent because they were never registered; the list follows
  // the registration, not the C++ layout.
  EXPECT_EQ(names, (std::vector<std::string>{"baseValue", "derivedValue"}));
  const TypeInfo* record = registry.Find<Record>();
  EXPECT_EQ(record->Fields().front().name, "flag");
  EXPECT_EQ(record->Fields().back().name, "inners");
  EXPECT_EQ(record->FindField("inner")->shape.kind, ValueKind::Record);
  // A list's shape carries the shape of its elements, which is what lets a bad element be reported
  // by its index.
  EXPECT_EQ(record->FindField("numbers")->shape.element->kind, ValueKind::Int32);
}

// The inputs sit where a narrower or signed type would lose them: 200 does not fit a signed byte,
// 4000000000 exceeds int32, -(2^40) needs more than 32 bits, 2^63 is one above the int64 maximum,
// and 1e-300 would become 0 as a float.
TEST_F(RegistryTest, EveryKindRoundTripsThroughValues) {
  Record in;
  in.flag = true;
  in.small = 200;
  in.i32 = -7;
  in.u32 = 4000000000u;
  in.i64 = -(1LL << 40);
  in.u64 = 1ULL << 63;
  in.f = 2.5f;
  in.d = 1e-300;
  in.text = "héllo";
  in.mode = Mode::Wild;
  in.flags = Flags::C;
  in.v2 = {1, 2};
  in.v3 = {1, 2, 3};
  in.v4 = {1, 2, 3, 4};
  in.q = glm::quat(0.5f, 0.5f, 0.5f, 0.5f);
  in.colour = {0.1f, 0.2f, 0.3f, 0.4f};
  in.numbers = {3, 1, 2};
  in.inner = {5, "five"};
  in.inners = {{1, "a"}, {2, "b"}};

  Value v = ValueCodec<Record>::Write(in, registry);
  const ValueRecord* rec = v.As<ValueRecord>();
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->type, registry.Find<Record>());
  // The enum travels with its number, 5, and not with its position in the member list, 2.
  EXPECT_EQ(rec->Find("mode")->As<EnumValue>()->value, 5);

  Record out;
  std::string error;
  ASSERT_TRUE(ValueCodec<Record>::Read(out, v, registry, error)) << error;
  EXPECT_EQ(out.flag, in.flag);
  EXPECT_EQ(out.small, in.small);
  EXPECT_EQ(out.i32, in.i32);
  EXPECT_EQ(out.u32, in.u32);
  EXPECT_EQ(out.i64, in.i64);
  EXPECT_EQ(out.u64, in.u64);
  EXPECT_EQ(out.f, in.f);
  EXPECT_EQ(out.d, in.d);
  EXPECT_EQ(out.text, in.text);
  EXPECT_EQ(out.mode, in.mode);
  EXPECT_EQ(out.flags, in.flags);
  EXPECT_EQ(out.v2, in.v2);
  EXPECT_EQ(out.v3, in.v3);
  EXPECT_EQ(out.v4, in.v4);
  EXPECT_EQ(out.q, in.q);
  EXPECT_EQ(out.colour, in.colour);
  EXPECT_EQ(out.numbers, in.numbers);
  EXPECT_EQ(out.inner.label, "five");
  ASSERT_EQ(out.inners.size(), 2u);
  EXPECT_EQ(out.inners[1].label, "b");
  // Writing the copy again and comparing whole values covers what the lines above leave out, such
  // as `inner.count` and the first element of `inners`.
  EXPECT_EQ(ValueCodec<Record>::Write(out, registry), v);
}

TEST_F(RegistryTest, WritesOfTheWrongKindFailAndLeaveTheFieldAlone) {
  const TypeInfo* type = registry.Find<Record>();
  Record r;
  // Both values differ from the default 0, so a failed write that reset the field would be noticed
  // as well as one that stored something.
  r.i32 = 42;
  r.small = 9;
  struct Case {
    const char* field;
    Value value;
    // A fragment searched for in the message, not the full text, so wording around it may change.
    const char* error;
  };
  // The numeric cases stand just past a limit or well beyond it: `small` is an unsigned byte, so
  // 256 and -1 are its nearest misses, while 2^40 cannot fit `i32`. The list and record cases
  // check that an error inside a nested value names the element or field at fault.
  const Case cases[] = {
      {"i32", Value("12"), "expected int32, got string"},
      {"i32", Value(std::int64_t{1} << 40), "out of range"},
      {"small", Value(std::int32_t{256}), "out of range"},
      {"small", Value(std::int32_t{-1}), "out of range"},
      {"i32", Value(1.5), "whole number"},
      {"flag", Value(std::int32_t{1}), "expected bool"},
      {"text", Value(true), "expected string"},
      {"mode", Value("Fats"), "'Fats' is not a member of Mode"},
      {"v3", Value(glm::vec2(1, 2)), "expected vector3"},
      {"numbers", Value(ValueList{Value("x")}), "element 0"},
      {"inner", Value(ValueRecord{nullptr, {{"cuont", Value(std::int32_t{1})}}}),
       "unknown field 'cuont'"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(type->FindField(c.field)->Set(&r, c.value, &error)) << c.field;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.field << ": " << error;
  }
  EXPECT_EQ(r.i32, 42);
  EXPECT_EQ(r.small, 9);
  // The refused record carried a 1 under a misspelled name, so a count of 0 shows that nothing of
  // it was applied.
  EXPECT_EQ(r.inner.count, 0);
}

// The counterpart of the failures above: the kind of number may differ as long as the value
// survives. The double 3.0 is accepted for `u64` because it is whole, whereas 1.5 was refused for
// `i32`.
TEST_F(RegistryTest, NumbersConvertWhenTheyFit) {
  const TypeInfo* type = registry.Find<Record>();
  Record r;
  ASSERT_TRUE(type->FindField("i32")->Set(&r, Value(std::int64_t{-5})));
  ASSERT_TRUE(type->FindField("f")->Set(&r, Value(std::int32_t{3})));
  ASSERT_TRUE(type->FindField("d")->Set(&r, Value(2.0f)));
  ASSERT_TRUE(type->FindField("u64")->Set(&r, Value(3.0)));
  EXPECT_EQ(r.i32, -5);
  EXPECT_EQ(r.f, 3.0f);
  EXPECT_EQ(r.d, 2.0);
  EXPECT_EQ(r.u64, 3u);
}

TEST_F(RegistryTest, EnumsByNameAndFlags) {
  const EnumInfo* flags = registry.FindEnum<Flags>();
  ASSERT_NE(flags, nullptr);
  EXPECT_TRUE(flags->IsFlags());
  EXPECT_EQ(flags->StorageSize(), 4u);
  std::int64_t v = 0;
  // A comma-separated list is combined bit by bit: A is 1 and C is 4, giving 5.
  ASSERT_TRUE(flags->Parse("A, C", v));
  EXPECT_EQ(v, 5);
  // No member has the value 5, so it is split into its single flags.
  EXPECT_EQ(flags->Format(5), "A, C");
  EXPECT_EQ(flags->Format(3), "AB");  // a member of that exact value wins
  // Names are case-sensitive, and a number written as text is not taken as a member.
  EXPECT_FALSE(flags->Parse("a", v));
  EXPECT_FALSE(flags->Parse("2", v));
  std::vector<std::string> ascending;
  for (const EnumMember& m : flags->MembersByValue()) ascending.push_back(m.name);
  // `AB` is 3 and so sorts between `B` and `C`, although it was registered last.
  EXPECT_EQ(ascending, (std::vector<std::string>{"None", "A", "B", "AB", "C"}));

  Record r;
  ASSERT_TRUE(registry.SetField(r, "flags", Value("A, B")));
  EXPECT_EQ(r.flags, Flags::AB);
  ASSERT_TRUE(registry.SetField(r, "mode", Value("Fast")));
  EXPECT_EQ(r.mode, Mode::Fast);
}

TEST_F(RegistryTest, MethodsByNameOnInstancesAndStatics) {
  Derived d;
  // The reference is to `Base`, yet the instance comes back described as `Derived`: the lookup
  // goes by the dynamic type. The pointer must be used together with that type, as the calls below
  // do.
  Instance inst = registry.InstanceOf(static_cast<Base&>(d));
  ASSERT_TRUE(inst);
  EXPECT_EQ(inst.type->Name(), "Derived");
  ASSERT_TRUE(inst.type->FindMethod("Ping")->Invoke(inst.pointer));  // inherited
  ASSERT_TRUE(inst.type->FindMethod("Greet")->Invoke(inst.pointer));
  ASSERT_TRUE(inst.type->FindMethod("Say")->Invoke(inst.pointer, Value("hi")));
  ASSERT_TRUE(inst.type->FindMethod("Add")->Invoke(inst.pointer, Value(std::int32_t{5})));
  EXPECT_EQ(d.calls, 1);
  EXPECT_EQ(d.greeted, 1);
  EXPECT_EQ(d.last, "hi");
  // The default 2 plus the 5 passed to `Add`.
  EXPECT_EQ(d.derivedValue, 7);

  std::string error;
  // A wrong argument kind and a missing argument are both reported by a false result, and neither
  // reaches the method.
  EXPECT_FALSE(inst.type->FindMethod("Add")->Invoke(inst.pointer, Value("x"), &error));
  EXPECT_FALSE(inst.type->FindMethod("Add")->Invoke(inst.pointer, &error));
  EXPECT_EQ(inst.type->FindMethod("Missing"), nullptr);

  const TypeInfo* padding = registry.Find("Padding");
  g_staticCalls = 0;
  ASSERT_TRUE(padding->FindMethod("StaticPing")->Invoke(nullptr));
  ASSERT_TRUE(padding->FindMethod("StaticAdd")->Invoke(nullptr, Value(std::int32_t{10})));
  EXPECT_TRUE(padding->FindMethod("StaticPing")->isStatic);
  // One from `StaticPing` and ten from `StaticAdd`.
  EXPECT_EQ(g_staticCalls, 11);
}

TEST_F(RegistryTest, HierarchyQueriesAndCastsToInterfacesAtAnOffset) {
  const TypeInfo* base = registry.Find("Base");
  const TypeInfo* derived = registry.Find("Derived");
  const TypeInfo* greeter = registry.Find("IGreeter");
  const TypeInfo* abstract = registry.Find("Abstract");
  EXPECT_TRUE(derived->IsA(*greeter));
  EXPECT_TRUE(derived->IsSubclassOf(*base));
  // An interface counts for `IsA` but not for `IsSubclassOf`, and the latter is strict: a type is
  // not its own subclass.
  EXPECT_FALSE(derived->IsSubclassOf(*greeter));
  EXPECT_FALSE(base->IsSubclassOf(*base));
  EXPECT_TRUE(greeter->IsInterface());
  EXPECT_TRUE(abstract->IsAbstract());
  EXPECT_FALSE(abstract->CanCreate());

  std::vector<const TypeInfo*> subs = registry.SubclassesOf(*base);
  EXPECT_EQ(subs, (std::vector<const TypeInfo*>{derived, abstract}));
  std::vector<const TypeInfo*> greeters = registry.ImplementersOf(*greeter);
  // The interface itself is listed ahead of its implementers, so callers that want concrete types
  // must filter it out.
  EXPECT_EQ(greeters, (std::vector<const TypeInfo*>{greeter, derived}));

  Derived d;
  void* asGreeter = derived->CastTo(&d, *greeter);
  EXPECT_EQ(asGreeter, static_cast<void*>(static_cast<IGreeter*>(&d)));
  // The differing address shows that the cast adjusts the pointer. Handing back `&d` unchanged
  // would make the `Greet` call below go through the wrong vtable.
  EXPECT_NE(asGreeter, static_cast<void*>(&d));
  static_cast<IGreeter*>(asGreeter)->Greet();
  EXPECT_EQ(d.greeted, 1);
  // The cast goes by the `TypeInfo` it is called on. `Base` declares no `IGreeter`, so the result
  // is null even though the object behind the pointer is a `Derived`.
  EXPECT_EQ(base->CastTo(static_cast<Base*>(&d), *greeter), nullptr);

  std::unique_ptr<IGreeter> made = derived->CreateAs<IGreeter>();
  ASSERT_NE(made, nullptr);
  made->Greet();
  EXPECT_EQ(static_cast<Derived*>(made.get())->greeted, 1);
}

TEST_F(RegistryTest, AssembliesAreExplicitAndRegisteredOnce) {
  RegisterTestTypes(registry);  // a second call must not register again
  EXPECT_EQ(registry.Assemblies(), (std::vector<std::string>{"velmora.test"}));
  auto more = registry.BeginAssembly("velmora.more");
  ASSERT_TRUE(more);
  // An open generic is registered as a type entry of its own, so `velmora.more` holds two types:
  // this definition and the closed one.
  const TypeInfo& generic = more->GenericDefinition("Service`1");
  struct Closed : Base {};
  more->Type<Closed>("Service<Closed>").Base<Base>().GenericOf(generic);
  EXPECT_EQ(registry.Find("Service<Closed>")->GenericDefinition(), &generic);
  EXPECT_TRUE(generic.IsGenericDefinition());
  EXPECT_EQ(registry.TypesIn("velmora.more").size(), 2u);
  // `Types` keeps registration order across assemblies, so the newest type is last.
  EXPECT_EQ(registry.Types().back()->Name(), "Service<Closed>");
  EXPECT_EQ(registry.Find("Nope"), nullptr);
}

}  // namespace
}  // namespace velmora::platform
