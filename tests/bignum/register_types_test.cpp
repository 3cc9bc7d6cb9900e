/*
 * Shows that registration alone is enough to save and restore BigInt and BigValue: fields are read
 * and written, and hooks called, by name through the type's entry. BigInt travels as one text
 * field with a hook on either side, BigValue as two plain fields. Each test fills its own
 * registry.
 */
#include "bignum/register_types.h"

#include <string>

#include <gtest/gtest.h>

#include "bignum/big_int.h"
#include "bignum/big_value.h"
#include "platform/registry/type_registry.h"

namespace velmora {
namespace {

// Keeps the order in which the type lists its fields, so comparing the result also catches a
// reordering.
std::vector<std::string> FieldNames(const platform::TypeInfo& type) {
  std::vector<std::string> names;
  for (const platform::FieldInfo& f : type.Fields()) names.push_back(f.name);
  return names;
}

TEST(BignumTypesTest, BigIntTravelsThroughItsSaveStringByName) {
  platform::TypeRegistry registry;
  RegisterBignumTypes(registry);
  RegisterBignumTypes(registry);  // a second call changes nothing
  const platform::TypeInfo* type = registry.Find<BigInt>();
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->Name(), "BigInt");
  EXPECT_EQ(FieldNames(*type), std::vector<std::string>{"saveString"});

  BigInt saved(10);
  BigInt::Pow(saved, 40);
  // This hook brings saveString up to date before it is read; OnAfterDeserialize later rebuilds
  // the number once the text is set.
  ASSERT_TRUE(type->FindMethod("OnBeforeSerialize")->Invoke(&saved));
  const platform::Value text = type->FindField("saveString")->Get(&saved);

  BigInt loaded;
  ASSERT_TRUE(type->FindField("saveString")->Set(&loaded, text));
  ASSERT_TRUE(type->FindMethod("OnAfterDeserialize")->Invoke(&loaded));
  EXPECT_EQ(loaded, saved);
  EXPECT_EQ(loaded.ToString(), "1" + std::string(40, '0'));
}

TEST(BignumTypesTest, BigValueSavesItsTwoFields) {
  platform::TypeRegistry registry;
  RegisterBignumTypes(registry);
  const platform::TypeInfo* type = registry.Find("BigValue");
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(FieldNames(*type), (std::vector<std::string>{"coreValue", "coreExponent"}));

  const BigValue original = BigValue::FromCore(1.25, 6);
  BigValue copy;
  for (const platform::FieldInfo& f : type->Fields()) {
    ASSERT_TRUE(f.Set(&copy, f.Get(&original))) << f.name;
  }
  EXPECT_EQ(copy, original);
}

}  // namespace
}  // namespace velmora
