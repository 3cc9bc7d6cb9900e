/*
 * Checks type and method lookups against a small type registry that the test fixture fills by
 * hand. The fixture registers the types below in three assemblies before every test, and the
 * queries walk that registry, so the expected lists depend on registration order as well as on the
 * C++ inheritance. Query results are lazy sequences, which the tests turn into names or vectors
 * before comparing. The last test builds a registry of its own, because it needs one that starts
 * without the options class.
 */
#include "util/reflection/reflection_utilities.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

using platform::TypeInfo;
using platform::TypeRegistry;

// A small hierarchy spread over three assemblies:
//   IShape <- IRound (interface chain); Shape (abstract, IShape) <- Circle (IRound) <- Ring;
//   Shape <- Square; Box`1 (open generic) <- Box<int> <- IntBox <- SpecialIntBox.
struct IShape {
  virtual ~IShape() = default;
};
struct IRound : IShape {};
struct Shape : IShape {
  virtual void Area() = 0;
};
// IShape is inherited twice here, through Shape and through IRound, without virtual inheritance. A
// direct conversion from Circle to IShape would therefore be ambiguous.
struct Circle : Shape, IRound {
  void Area() override {}
};
struct Ring : Circle {};
struct Square : Shape {
  void Area() override {}
};
template <class T>
struct Box {
  T value{};
};
struct IntBox : Box<int> {};
struct SpecialIntBox : IntBox {};

// Global because the registered methods are static and have no object to record a call in. A test
// must reset it before counting.
int g_calls = 0;
// Covers the cases of a lookup by name: unique static methods, with and without a parameter, an
// overloaded pair and a non-static method.
struct DebugOptions {
  static void Clear() { ++g_calls; }
  static void Grant(int amount) { g_calls += amount; }
  static void Twice() {}
  static void Twice(int) {}
  void Instance() {}
};
struct DerivedOptions : DebugOptions {};

// Enumerates the sequence anew on every call, so calling it again on the same sequence shows types
// registered in between.
std::vector<std::string> Names(const ReflectionUtilities::TypeSequence& sequence) {
  std::vector<std::string> names;
  for (const TypeInfo* type : sequence) names.push_back(type->Name());
  return names;
}

class ReflectionUtilitiesTest : public testing::Test {
 protected:
  // The order of assemblies, and of types within each, is what the tests expect back. Square comes
  // before Ring here, so it also does in the results.
  void SetUp() override {
    auto core = registry_.BeginAssembly("test.Core");
    core->Interface<IShape>("IShape");
    core->Interface<IRound>("IRound").Implements<IShape>();
    core->Type<Shape>("Shape").Implements<IShape>();
    core->Type<Circle>("Circle").Base<Shape>().Implements<IRound>();
    auto game = registry_.BeginAssembly("test.game");
    game->Type<Square>("Square").Base<Shape>();
    game->Type<Ring>("Ring").Base<Circle>();
    // The open generic has no C++ type of its own, so it is registered by name, and first, because
    // Box<int> needs the reference to link to it.
    const TypeInfo& box = game->GenericDefinition("Box`1");
    game->Type<Box<int>>("Box<int>").GenericOf(box);
    game->Type<IntBox>("IntBox").Base<Box<int>>();
    game->Type<SpecialIntBox>("SpecialIntBox").Base<IntBox>();
    auto lower = registry_.BeginAssembly("test.core.extra");
    // Twice needs the casts, since the address of an overloaded function is ambiguous without a
    // target type.
    lower->Type<DebugOptions>("DebugOptions")
        .StaticMethod("Clear", &DebugOptions::Clear)
        .StaticMethod("Grant", &DebugOptions::Grant)
        .StaticMethod("Twice", static_cast<void (*)()>(&DebugOptions::Twice))
        .StaticMethod("Twice", static_cast<void (*)(int)>(&DebugOptions::Twice))
        .Method("Instance", &DebugOptions::Instance);
    lower->Type<DerivedOptions>("DerivedOptions").Base<DebugOptions>();
  }

  // The name must be registered, because the lookup result is dereferenced at once.
  const TypeInfo& Type(std::string_view name) const { return *registry_.Find(name); }

  TypeRegistry registry_;
};

TEST_F(ReflectionUtilitiesTest, SubclassesAtAnyDepthInAssemblyOrder) {
  // Assembly order outranks depth: Circle is in test.Core, while Square and Ring follow from
  // test.game. Shape itself is not listed.
  EXPECT_EQ(Names(ReflectionUtilities::GetAllSubclasses(Type("Shape"))),
            (std::vector<std::string>{"Circle", "Square", "Ring"}));
  EXPECT_EQ(Names(ReflectionUtilities::GetAllSubclasses<Circle>(registry_)),
            (std::vector<std::string>{"Ring"}));
  // Interfaces are not in the class chain.
  EXPECT_TRUE(Names(ReflectionUtilities::GetAllSubclasses(Type("IShape"))).empty());
  // Only the assemblies given, in the order given.
  EXPECT_EQ(Names(ReflectionUtilities::GetAllSubclasses(
                std::vector<std::string>{"test.game", "test.Core"}, Type("Shape"))),
            (std::vector<std::string>{"Square", "Ring", "Circle"}));
}

TEST_F(ReflectionUtilitiesTest, OpenGenericMatchesDirectSubclassesOfItsClosedForms) {
  // SpecialIntBox is left out because its direct base is IntBox, which is not a closed form of
  // Box`1.
  EXPECT_EQ(Names(ReflectionUtilities::GetAllSubclasses(Type("Box`1"))),
            (std::vector<std::string>{"IntBox"}));
  // A closed form as the base is a generic type too, and matches nothing.
  EXPECT_TRUE(Names(ReflectionUtilities::GetAllSubclasses(Type("Box<int>"))).empty());
}

TEST_F(ReflectionUtilitiesTest, SequencesAreEvaluatedOnEveryEnumeration) {
  const auto subclasses = ReflectionUtilities::GetAllSubclasses(Type("Shape"));
  const auto assemblies = ReflectionUtilities::GetAssembliesByName("late", registry_);
  EXPECT_EQ(Names(subclasses).size(), 3u);
  EXPECT_TRUE(assemblies.ToVector().empty());
  struct Triangle : Shape {
    void Area() override {}
  };
  // Both sequences were created before this registration, yet must include it. Triangle comes last
  // because its assembly was begun last.
  registry_.BeginAssembly("test.late")->Type<Triangle>("Triangle").Base<Shape>();
  EXPECT_EQ(Names(subclasses).back(), "Triangle");
  EXPECT_EQ(assemblies.ToVector(), (std::vector<std::string>{"test.late"}));
}

TEST_F(ReflectionUtilitiesTest, TypesWithInterfaceIncludeInterfacesAndAbstractClasses) {
  EXPECT_EQ(Names(ReflectionUtilities::GetTypesWithInterface<IShape>(registry_)),
            (std::vector<std::string>{"IShape", "IRound", "Shape", "Circle", "Square", "Ring"}));
  // Shape and Square implement IShape but not IRound; Ring qualifies through its base Circle.
  EXPECT_EQ(Names(ReflectionUtilities::GetTypesWithInterface(Type("IRound"))),
            (std::vector<std::string>{"IRound", "Circle", "Ring"}));
}

TEST_F(ReflectionUtilitiesTest, AssembliesByCaseSensitiveSubstring) {
  EXPECT_EQ(ReflectionUtilities::GetAssembliesByName("Core", registry_).ToVector(),
            (std::vector<std::string>{"test.Core"}));
  EXPECT_EQ(ReflectionUtilities::GetAssembliesByName("core", registry_).ToVector(),
            (std::vector<std::string>{"test.core.extra"}));
  EXPECT_EQ(ReflectionUtilities::GetAssembliesByName("test.", registry_).ToVector().size(), 3u);
}

TEST_F(ReflectionUtilitiesTest, StaticMethodsOfAClassByQualifiedName) {
  const auto find = [&](std::string_view type, std::string_view method) {
    return ReflectionUtilities::GetStaticMethod(type, method, registry_);
  };
  const platform::MethodInfo* clear = find("DebugOptions, test.core.extra", "Clear");
  ASSERT_NE(clear, nullptr);
  g_calls = 0;
  // A static method needs no instance, hence the null argument. The counter going from 0 to 1
  // proves that Clear itself ran.
  EXPECT_TRUE(clear->Invoke(nullptr));
  EXPECT_EQ(g_calls, 1);
  EXPECT_NE(find("DebugOptions, test.core.extra", "Grant"), nullptr);

  EXPECT_EQ(find("DebugOptions, test.core.extra", "clear"), nullptr);     // case-sensitive
  EXPECT_EQ(find("DebugOptions, test.core.extra", "Instance"), nullptr);  // not static
  EXPECT_EQ(find("DebugOptions, test.core.extra", "Missing"), nullptr);
  EXPECT_EQ(find("DebugOptions, test.game", "Clear"), nullptr);  // other module
  EXPECT_EQ(find("NoSuchOptions, test.core.extra", "Clear"), nullptr);
  EXPECT_EQ(find("DerivedOptions, test.core.extra", "Clear"), nullptr);  // inherited statics
  EXPECT_THROW((void)find("DebugOptions, test.core.extra", "Twice"), AmbiguousMatchError);
}

struct NeverRegistered {};

TEST_F(ReflectionUtilitiesTest, AnUnregisteredBaseOrInterfaceStopsWithItsMessage) {
  // In this style the child process runs the test again from the start, including SetUp, instead
  // of continuing from a bare fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH((void)ReflectionUtilities::GetAllSubclasses<NeverRegistered>(registry_),
               "assertion failed: .*\\(GetAllSubclasses: the base type is not registered\\)");
  EXPECT_DEATH(
      (void)ReflectionUtilities::GetTypesWithInterface<NeverRegistered>(registry_),
      "assertion failed: .*\\(GetTypesWithInterface: the interface type is not registered\\)");
}

struct ConsoleOptions {
  static void Refill() {}
};

TEST(ReflectionUtilitiesDebugOptionsTest, FindsTheConsoleOptionsOfTheGameModule) {
  TypeRegistry registry;
  // Without the console's options class in the build there is nothing to find.
  EXPECT_EQ(ReflectionUtilities::GetStaticMethodFromDebugOptions("Refill", registry), nullptr);
  const std::string_view qualified = ReflectionUtilities::kDebugOptionsTypeName;
  // Keeps the part before the comma, the type name without its assembly. The C++ name
  // ConsoleOptions plays no part in the lookup, only the registered name does.
  const std::string name(qualified.substr(0, qualified.find(',')));
  registry.BeginAssembly("velmora.game")
      ->Type<ConsoleOptions>(name)
      .StaticMethod("Refill", &ConsoleOptions::Refill);
  const platform::MethodInfo* refill =
      ReflectionUtilities::GetStaticMethodFromDebugOptions("Refill", registry);
  ASSERT_NE(refill, nullptr);
  EXPECT_EQ(refill->name, "Refill");
  EXPECT_EQ(ReflectionUtilities::GetStaticMethodFromDebugOptions("Other", registry), nullptr);
}

}  // namespace
}  // namespace velmora
