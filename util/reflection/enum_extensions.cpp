/*
 * Turns 32-bit enum values into lists of members or text, with the registry's ascending member
 * list as the basis. MemberValues produces the list that Flags splits a value against;
 * SingleBitMembers can thin that list first. FlagsToString works from the registry's members
 * directly. Both SingleBitMembers and Flags rely on the ascending order.
 */
#include "util/reflection/enum_extensions.h"

#include <algorithm>
#include <limits>

#include "platform/errors/errors.h"

namespace velmora::detail {

std::int32_t ToInt32(std::int64_t value) {
  if (value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    throw platform::OverflowError("Value was either too large or too small for an Int32.");
  }
  return static_cast<std::int32_t>(value);
}

std::vector<std::int32_t> MemberValues(const platform::EnumInfo* info) {
  std::vector<std::int32_t> values;
  if (info == nullptr) return values;
  for (const platform::EnumMember& member : info->MembersByValue()) {
    values.push_back(ToInt32(member.value));
  }
  return values;
}

std::vector<std::int32_t> Flags(std::int32_t value, const std::vector<std::int32_t>& values) {
  // Unsigned arithmetic: removing a mask's bits never overflows, whatever the sign bit does.
  auto bits = static_cast<std::uint32_t>(value);
  std::vector<std::int32_t> result;
  // Largest first: with members 1, 2, 3, 4 and value 7, 4 leaves 3, then 3 leaves 0, and the
  // reversed result is 3, 4.
  for (std::size_t i = values.size(); i-- > 0;) {
    const auto mask = static_cast<std::uint32_t>(values[i]);
    // A zero mask passes the test below for every value, so a leading zero member must not reach
    // it.
    if (i == 0 && mask == 0) break;
    if ((bits & mask) == mask) {
      result.push_back(values[i]);
      bits -= mask;
    }
  }
  if (bits != 0) return {};
  if (value != 0) {
    std::reverse(result.begin(), result.end());
    return result;
  }
  if (!values.empty() && values.front() == 0) return {values.front()};
  return {};
}

std::vector<std::int32_t> SingleBitMembers(const std::vector<std::int32_t>& values) {
  std::vector<std::int32_t> singles;
  std::int64_t flag = 1;  // 64 bits: doubling past 2^30 must not overflow
  for (const std::int32_t v : values) {
    if (v == 0) continue;
    while (flag < v) flag *= 2;
    if (flag == v) singles.push_back(v);
  }
  return singles;
}

std::string FlagsToString(std::int32_t value, const platform::EnumInfo* info) {
  std::string text;
  if (info == nullptr) return text;
  const char* separator = "";
  for (const platform::EnumMember& member : info->MembersByValue()) {
    const auto a = static_cast<std::uint32_t>(member.value);
    const auto v = static_cast<std::uint32_t>(value);
    if (a != 0 && (a & (a - 1)) == 0 && (v & a) == a) {
      text += separator;
      text += member.name;
      separator = ", ";
    }
  }
  return text;
}

}  // namespace velmora::detail
