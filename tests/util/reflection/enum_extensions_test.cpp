#include "util/reflection/enum_extensions.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "platform/errors/errors.h"

namespace velmora {
namespace {

enum class Abc : std::int32_t { None = 0, A = 1, B = 2, AB = 3, C = 4 };
constexpr Abc operator|(Abc l, Abc r) {
  return static_cast<Abc>(static_cast<std::int32_t>(l) | static_cast<std::int32_t>(r));
}
// No zero member; a negative member; a member with the top bit.
enum class Odd : std::int32_t { Minus = -1, One = 1, Four = 4, Top = INT_MIN };
// A member beyond 32 bits.
enum class Wide : std::int64_t { Small = 1, Huge = 1LL << 40 };

class EnumExtensionsTest : public testing::Test {
 protected:
  void SetUp() override {
    auto assembly = registry_.BeginAssembly("test.enums");
    // Declared out of value order: the walk must follow ascending values.
    assembly->Enum<Abc>("Abc")
        .Flags()
        .Member("None", Abc::None)
        .Member("C", Abc::C)
        .Member("A", Abc::A)
        .Member("B", Abc::B)
        .Member("AB", Abc::AB);
    assembly->Enum<Odd>("Odd")
        .Member("Minus", Odd::Minus)
        .Member("One", Odd::One)
        .Member("Four", Odd::Four)
        .Member("Top", Odd::Top);
    assembly->Enum<Wide>("Wide").Member("Small", Wide::Small).Member("Huge", Wide::Huge);
  }

  template <class E>
  std::vector<E> Flags(E value) {
    return EnumExtensions::GetFlags(value, registry_);
  }
  template <class E>
  std::vector<E> Individual(E value) {
    return EnumExtensions::GetIndividualFlags(value, registry_);
  }

  platform::TypeRegistry registry_;
};

using Abcs = std::vector<Abc>;

TEST_F(EnumExtensionsTest, GetFlagsPrefersCompositeMembers) {
  EXPECT_EQ(Flags(Abc::A | Abc::B), Abcs{Abc::AB});
  EXPECT_EQ(Flags(Abc::A | Abc::B | Abc::C), (Abcs{Abc::AB, Abc::C}));
  EXPECT_EQ(Flags(Abc::A | Abc::C), (Abcs{Abc::A, Abc::C}));
  EXPECT_EQ(Flags(Abc::None), Abcs{Abc::None});
  EXPECT_EQ(Flags(static_cast<Abc>(8)), Abcs{});      // a bit no member covers
  EXPECT_EQ(Flags(static_cast<Abc>(8 | 1)), Abcs{});  // partly covered is not enough
}

TEST_F(EnumExtensionsTest, GetIndividualFlagsUsesSingleBitMembersOnly) {
  EXPECT_EQ(Individual(Abc::A | Abc::B), (Abcs{Abc::A, Abc::B}));
  EXPECT_EQ(Individual(Abc::AB | Abc::C), (Abcs{Abc::A, Abc::B, Abc::C}));
  EXPECT_EQ(Individual(Abc::None), Abcs{});  // the zero member is not a single bit
}

TEST_F(EnumExtensionsTest, NegativeTopBitAndMissingZeroMembers) {
  using Odds = std::vector<Odd>;
  // Without a zero member first, 0 yields nothing.
  EXPECT_EQ(Flags(static_cast<Odd>(0)), Odds{});
  // The walk from the largest member takes Four and One; Top (the smallest) takes the sign bit.
  EXPECT_EQ(Flags(static_cast<Odd>(INT_MIN | 5)), (Odds{Odd::Top, Odd::One, Odd::Four}));
  // For -1, Four and One take their bits first, so Minus no longer fits and bits stay uncovered.
  EXPECT_EQ(Flags(Odd::Minus), Odds{});
  // Negative members are never single bits; the top bit is negative too.
  EXPECT_EQ(Individual(static_cast<Odd>(5)), (Odds{Odd::One, Odd::Four}));
  EXPECT_EQ(Individual(static_cast<Odd>(INT_MIN | 5)), Odds{});
}

TEST_F(EnumExtensionsTest, MembersBeyond32BitsOverflow) {
  EXPECT_THROW((void)Flags(Wide::Small), platform::OverflowError);
  EXPECT_THROW((void)Individual(Wide::Small), platform::OverflowError);
}

TEST_F(EnumExtensionsTest, FlagsToStringNamesSetSingleBits) {
  EXPECT_EQ(EnumExtensions::FlagsToString(Abc::A | Abc::C, registry_), "A, C");
  EXPECT_EQ(EnumExtensions::FlagsToString(Abc::AB, registry_), "A, B");
  EXPECT_EQ(EnumExtensions::FlagsToString(Abc::C, registry_), "C");
  EXPECT_EQ(EnumExtensions::FlagsToString(Abc::None, registry_), "");
  // The sign bit alone is a single bit too; -1 is not.
  EXPECT_EQ(EnumExtensions::FlagsToString(static_cast<Odd>(-1), registry_), "Top, One, Four");
}

TEST_F(EnumExtensionsTest, ToEnumTakesExactNamesOnly) {
  EXPECT_EQ(EnumExtensions::ToEnum("B", Abc::None, registry_), Abc::B);
  EXPECT_EQ(EnumExtensions::ToEnum("AB", Abc::None, registry_), Abc::AB);
  for (const char* text : {"b", "2", "", " B", "A, B"}) {
    EXPECT_EQ(EnumExtensions::ToEnum(text, Abc::C, registry_), Abc::C) << "'" << text << "'";
  }
}

enum class Unregistered : std::int32_t { X = 1 };

// Asking about an enumeration the registry does not know is a programmer error in every build, not
// a quiet empty answer that hides a missing registration.
TEST_F(EnumExtensionsTest, AnUnregisteredEnumerationStopsWithItsMessage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH((void)EnumExtensions::FlagsToString(Unregistered::X, registry_),
               "assertion failed: .*\\(EnumExtensions: the enumeration is not registered\\)");
  EXPECT_DEATH((void)EnumExtensions::GetFlags(Unregistered::X, registry_),
               "assertion failed: .*\\(EnumExtensions: the enumeration is not registered\\)");
  EXPECT_DEATH((void)EnumExtensions::ToEnum("X", Unregistered::X, registry_),
               "assertion failed: .*\\(EnumExtensions: the enumeration is not registered\\)");
}

}  // namespace
}  // namespace velmora
