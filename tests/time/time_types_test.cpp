/*
 * Registers the time types in a fresh registry and checks that fields and an enum member can be
 * reached by their text names. Values set through the registry are read back from the objects
 * themselves, while UnbiasedTime is only looked up, without creating a clock.
 */
#include "time/time_types.h"

#include <gtest/gtest.h>

#include "platform/registry/type_registry.h"
#include "time/time_formatter.h"
#include "time/time_span_serializable.h"
#include "time/unbiased_time.h"

namespace velmora {
namespace {

// Content and saves name these fields; a rename would silently drop edited values.
TEST(TimeTypesTest, ContentKeysReachTheFields) {
  platform::TypeRegistry registry;
  RegisterTimeTypes(registry);
  RegisterTimeTypes(registry);  // idempotent

  TimeSpanSerializable span;
  // The value is passed as a 64-bit integer, and 15,000,000 ticks read back as 1.5 s.
  ASSERT_TRUE(registry.SetField(span, "ticks", platform::Value(std::int64_t{15'000'000})));
  EXPECT_FLOAT_EQ(span.Seconds(), 1.5f);

  TimeFormatter formatter;
  for (const char* field : {"formatDays", "formatHours", "formatSeconds"}) {
    ASSERT_TRUE(registry.SetField(formatter, field, platform::Value(std::string("x")))) << field;
  }
  EXPECT_EQ(formatter.formatDays + formatter.formatHours + formatter.formatSeconds, "xxx");

  const platform::TypeInfo* clock = registry.Find("UnbiasedTime");
  ASSERT_NE(clock, nullptr);
  EXPECT_NE(clock->FindField("maxRetry"), nullptr);
  const platform::EnumInfo* status = registry.FindEnum<TimeStatus>();
  ASSERT_NE(status, nullptr);
  const platform::EnumMember* success = status->FindByName("Success");
  ASSERT_NE(success, nullptr);
  // Pins the number as well as the name, so renumbering the enum fails here.
  EXPECT_EQ(success->value, 3);
}

}  // namespace
}  // namespace velmora
