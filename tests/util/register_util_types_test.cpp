/*
 * Checks that RegisterUtilTypes gives a registry the type, field and enum names that content
 * refers to, and that values can then be read through it. One test compares names with a table;
 * the other builds records by hand and lets ValueCodec fill the structs. Each starts from an empty
 * registry, so registration has to come before any lookup.
 */
#include "util/register_util_types.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/registry/type_registry.h"
#include "util/random/min_max_int.h"
#include "util/random/percentage.h"
#include "util/text/string_cases.h"

namespace velmora {
namespace {

std::vector<std::string> FieldNames(const platform::TypeInfo& type) {
  std::vector<std::string> names;
  for (const platform::FieldInfo& field : type.Fields()) names.push_back(field.name);
  return names;
}

TEST(RegisterUtilTypesTest, ContentKeysInDeclarationOrder) {
  platform::TypeRegistry registry;
  RegisterUtilTypes(registry);
  RegisterUtilTypes(registry);  // a second call changes nothing
  const struct {
    const char* type;
    std::vector<std::string> fields;
  } rows[] = {
      {"MinMaxFloat", {"min", "max"}},
      {"MinMaxInt", {"min", "max"}},
      {"Percentage", {"chance"}},
      {"ScaledCurve", {"scale", "curve"}},
      {"ScorePosition", {"position", "amount"}},
  };
  for (const auto& row : rows) {
    const platform::TypeInfo* type = registry.Find(row.type);
    // Stops the test here, since the pointer is dereferenced below.
    ASSERT_NE(type, nullptr) << row.type;
    EXPECT_EQ(type->Assembly(), "velmora.util");
    EXPECT_EQ(FieldNames(*type), row.fields) << row.type;
  }
  const platform::EnumInfo* cases = registry.FindEnum<StringCases>();
  ASSERT_NE(cases, nullptr);
  ASSERT_EQ(cases->Members().size(), 8u);
  // Pins the number as well as the name, so inserting a member ahead of it and shifting the values
  // fails here.
  EXPECT_EQ(cases->FindByName("aLtErNaTiNg")->value, 4);
}

TEST(RegisterUtilTypesTest, RangesReadFromContentValues) {
  platform::TypeRegistry registry;
  RegisterUtilTypes(registry);
  platform::ValueRecord record;
  // The keys must equal the field names checked in the test above.
  record.Add("min", platform::Value(std::int32_t{3}));
  record.Add("max", platform::Value(std::int32_t{9}));
  MinMaxInt range;
  std::string error;
  ASSERT_TRUE(
      platform::ValueCodec<MinMaxInt>::Read(range, platform::Value(record), registry, error))
      << error;
  EXPECT_EQ(range.min, 3);
  EXPECT_EQ(range.max, 9);
  Percentage chance;
  platform::ValueRecord percent;
  // 0.25 is exact in binary, so the expected 25 does not depend on rounding.
  percent.Add("chance", platform::Value(0.25f));
  ASSERT_TRUE(
      platform::ValueCodec<Percentage>::Read(chance, platform::Value(percent), registry, error))
      << error;
  EXPECT_EQ(chance.Percent(), 25);
}

}  // namespace
}  // namespace velmora
