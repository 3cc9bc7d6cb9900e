#pragma once
// EnumExtensions: flag-enumeration helpers over the members the type registry knows (names and
// values). The enumeration must be registered; an unregistered one is a programmer error.
//
// Members are taken in the registry's member order (ascending by value) and converted to 32-bit
// signed integers; a member that does not fit makes GetFlags and GetIndividualFlags throw
// platform::OverflowError. Stateless; read-only lookups, any thread once registration is over.

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/errors/assert.h"
#include "platform/registry/type_registry.h"

namespace velmora {

namespace detail {
/// The members of E in ascending order, each as a 32-bit integer (OverflowError when one does
/// not fit); asserts that E is registered.
std::vector<std::int32_t> MemberValues(const platform::EnumInfo* info);
/// Shared walk of GetFlags and GetIndividualFlags: the members of `values` that make up `value`,
/// smallest first; empty when some bit of value is covered by none.
std::vector<std::int32_t> Flags(std::int32_t value, const std::vector<std::int32_t>& values);
/// The single-bit members among `values` (ascending): 1, 2, 4, ... as they occur.
std::vector<std::int32_t> SingleBitMembers(const std::vector<std::int32_t>& values);
/// Names of the single-bit members set in `value`, joined by ", ".
std::string FlagsToString(std::int32_t value, const platform::EnumInfo* info);
std::int32_t ToInt32(std::int64_t value);  // OverflowError when it does not fit

template <class E>
std::vector<E> ToEnums(const std::vector<std::int32_t>& values) {
  std::vector<E> out;
  out.reserve(values.size());
  for (const std::int32_t v : values) out.push_back(static_cast<E>(v));
  return out;
}
}  // namespace detail

class EnumExtensions {
 public:
  /// Names of the single-bit members set in `value`, joined by ", " ("A, C"); empty when none is
  /// set. E must have 32-bit signed storage.
  template <class E>
  static std::string FlagsToString(
      E value, const platform::TypeRegistry& registry = platform::TypeRegistry::Default()) {
    static_assert(std::is_enum_v<E> && std::is_same_v<std::underlying_type_t<E>, std::int32_t>,
                  "FlagsToString needs an enumeration with 32-bit signed storage");
    return detail::FlagsToString(static_cast<std::int32_t>(value), Info<E>(registry));
  }

  /// The members that together make up `value`, walking from the largest member down, so a
  /// composite member takes its bits before single bits do (A|B gives AB when AB = 3 is a member).
  /// Empty when `value` holds bits that no member covers. For 0: the zero member when the
  /// enumeration's first member is 0, else nothing.
  template <class E>
  static std::vector<E> GetFlags(
      E value, const platform::TypeRegistry& registry = platform::TypeRegistry::Default()) {
    const std::vector<std::int32_t> values = detail::MemberValues(Info<E>(registry));
    return detail::ToEnums<E>(detail::Flags(Int32(value), values));
  }

  /// The same, using only the single-bit members (A|B gives A, then B).
  template <class E>
  static std::vector<E> GetIndividualFlags(
      E value, const platform::TypeRegistry& registry = platform::TypeRegistry::Default()) {
    const std::vector<std::int32_t> values =
        detail::SingleBitMembers(detail::MemberValues(Info<E>(registry)));
    return detail::ToEnums<E>(detail::Flags(Int32(value), values));
  }

  /// The member named exactly `strEnumValue` (case-sensitive); `defaultValue` for an empty text,
  /// an unknown name or a number.
  template <class E>
  static E ToEnum(std::string_view strEnumValue, E defaultValue,
                  const platform::TypeRegistry& registry = platform::TypeRegistry::Default()) {
    if (strEnumValue.empty()) return defaultValue;
    const platform::EnumInfo* info = Info<E>(registry);
    const platform::EnumMember* member = info ? info->FindByName(strEnumValue) : nullptr;
    return member ? static_cast<E>(member->value) : defaultValue;
  }

 private:
  template <class E>
  static const platform::EnumInfo* Info(const platform::TypeRegistry& registry) {
    static_assert(std::is_enum_v<E>, "EnumExtensions works on enumerations");
    const platform::EnumInfo* info = registry.FindEnum<E>();
    VELMORA_ASSERT(info != nullptr, "EnumExtensions: the enumeration is not registered");
    return info;
  }
  template <class E>
  static std::int32_t Int32(E value) {
    return detail::ToInt32(static_cast<std::int64_t>(value));
  }
};

}  // namespace velmora
