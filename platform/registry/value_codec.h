#pragma once
// How a C++ field type becomes a Value and back.
//
// `ValueCodec<T>` is specialised for every supported field type. Built in: bool, uint8, int32,
// uint32, int64, uint64, float, double, std::string, registered enumerations, glm::vec2/3/4,
// glm::quat, Color, std::vector<T> of any supported T, and registered record types (any other
// class type; registration is checked when the field is read or written). The engine adds codecs
// for its handles (references to objects, components, templates and assets).
//
// A specialisation provides:
//   static ValueShape Shape();                                   // kind, C++ type, element shape
//   static Value Write(const T& in, const TypeRegistry& registry);
//   static bool Read(T& out, const Value& in, const TypeRegistry& registry, std::string& error);
// Read leaves `out` unchanged and sets a one-phrase `error` ("expected float, got string") on a
// value of the wrong kind. Numeric kinds convert when the value fits (an int32 field accepts an
// int64 or a double holding a whole number in range; float accepts any number).

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/registry/value.h"

namespace velmora::platform {

class TypeRegistry;

/// What a field holds: its kind, its C++ type (for enums, records and reference targets, resolve
/// with TypeRegistry::Find / FindEnum) and, for lists, the element shape.
struct ValueShape {
  ValueKind kind = ValueKind::None;
  const std::type_info* type = nullptr;
  std::shared_ptr<const ValueShape> element;  ///< lists only
};

template <class T, class Enable = void>
struct ValueCodec;

namespace detail {
// Non-template helpers defined in the registry's .cpp (they need the complete registry).
const EnumInfo* FindEnum(const TypeRegistry& registry, const std::type_info& type);
bool ReadEnum(const EnumInfo* info, const Value& in, std::int64_t& out, std::string& error);
Value WriteRecord(const TypeRegistry& registry, const std::type_info& type, const void* instance);
bool ReadRecord(const TypeRegistry& registry, const std::type_info& type, void* instance,
                const Value& in, std::string& error);
std::string KindMismatch(ValueKind expected, const Value& got);
bool ReadInteger(const Value& in, std::int64_t min, std::uint64_t max, ValueKind kind,
                 std::uint64_t& bits, std::string& error);
bool ReadFloating(const Value& in, ValueKind kind, double& out, std::string& error);

template <class T>
ValueShape MakeShape(ValueKind kind) {
  return ValueShape{kind, &typeid(T), nullptr};
}
}  // namespace detail

/// A type has a codec when ValueCodec<T>::Shape() exists.
template <class T>
concept HasValueCodec = requires {
  ValueCodec<T>::Shape();
};

template <>
struct ValueCodec<bool> {
  static ValueShape Shape() { return detail::MakeShape<bool>(ValueKind::Bool); }
  static Value Write(bool v, const TypeRegistry&) { return Value(v); }
  static bool Read(bool& out, const Value& in, const TypeRegistry&, std::string& error) {
    if (const bool* b = in.As<bool>()) {
      out = *b;
      return true;
    }
    error = detail::KindMismatch(ValueKind::Bool, in);
    return false;
  }
};

namespace detail {
template <class T, ValueKind K>
struct IntegerCodec {
  static ValueShape Shape() { return MakeShape<T>(K); }
  static Value Write(T v, const TypeRegistry&) { return Value(v); }
  static bool Read(T& out, const Value& in, const TypeRegistry&, std::string& error) {
    std::uint64_t bits = 0;
    if (!ReadInteger(in, static_cast<std::int64_t>(std::numeric_limits<T>::min()),
                     static_cast<std::uint64_t>(std::numeric_limits<T>::max()), K, bits, error))
      return false;
    out = static_cast<T>(bits);
    return true;
  }
};
template <class T, ValueKind K>
struct FloatingCodec {
  static ValueShape Shape() { return MakeShape<T>(K); }
  static Value Write(T v, const TypeRegistry&) { return Value(v); }
  static bool Read(T& out, const Value& in, const TypeRegistry&, std::string& error) {
    double d = 0;
    if (!ReadFloating(in, K, d, error)) return false;
    out = static_cast<T>(d);
    return true;
  }
};
template <class T, ValueKind K>
struct ExactCodec {
  static ValueShape Shape() { return MakeShape<T>(K); }
  static Value Write(const T& v, const TypeRegistry&) { return Value(v); }
  static bool Read(T& out, const Value& in, const TypeRegistry&, std::string& error) {
    if (const T* v = in.As<T>()) {
      out = *v;
      return true;
    }
    error = KindMismatch(K, in);
    return false;
  }
};
}  // namespace detail

template <>
struct ValueCodec<std::uint8_t> : detail::IntegerCodec<std::uint8_t, ValueKind::UInt8> {};
template <>
struct ValueCodec<std::int32_t> : detail::IntegerCodec<std::int32_t, ValueKind::Int32> {};
template <>
struct ValueCodec<std::uint32_t> : detail::IntegerCodec<std::uint32_t, ValueKind::UInt32> {};
template <>
struct ValueCodec<std::int64_t> : detail::IntegerCodec<std::int64_t, ValueKind::Int64> {};
template <>
struct ValueCodec<std::uint64_t> : detail::IntegerCodec<std::uint64_t, ValueKind::UInt64> {};
template <>
struct ValueCodec<float> : detail::FloatingCodec<float, ValueKind::Float> {};
template <>
struct ValueCodec<double> : detail::FloatingCodec<double, ValueKind::Double> {};
template <>
struct ValueCodec<std::string> : detail::ExactCodec<std::string, ValueKind::String> {};
template <>
struct ValueCodec<glm::vec2> : detail::ExactCodec<glm::vec2, ValueKind::Vector2> {};
template <>
struct ValueCodec<glm::vec3> : detail::ExactCodec<glm::vec3, ValueKind::Vector3> {};
template <>
struct ValueCodec<glm::vec4> : detail::ExactCodec<glm::vec4, ValueKind::Vector4> {};
template <>
struct ValueCodec<glm::quat> : detail::ExactCodec<glm::quat, ValueKind::Quaternion> {};
template <>
struct ValueCodec<Color> : detail::ExactCodec<Color, ValueKind::Color> {};

/// Registered enumerations (the EnumInfo is looked up when read or written). Reads accept an
/// EnumValue, an integer, or a member name ("A", and "A, B" for flags).
template <class E>
struct ValueCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static ValueShape Shape() { return detail::MakeShape<E>(ValueKind::Enum); }
  static Value Write(E v, const TypeRegistry& registry) {
    return Value(
        EnumValue{detail::FindEnum(registry, typeid(E)), static_cast<std::int64_t>(v)});
  }
  static bool Read(E& out, const Value& in, const TypeRegistry& registry, std::string& error) {
    std::int64_t raw = 0;
    if (!detail::ReadEnum(detail::FindEnum(registry, typeid(E)), in, raw, error))
      return false;
    out = static_cast<E>(raw);
    return true;
  }
};

/// std::vector<T>: a List of T's values. Reading replaces the whole vector; elements are
/// default-constructed and then read, so T must be default-constructible.
template <class T>
struct ValueCodec<std::vector<T>, std::enable_if_t<HasValueCodec<T>>> {
  static ValueShape Shape() {
    ValueShape s = detail::MakeShape<std::vector<T>>(ValueKind::List);
    s.element = std::make_shared<const ValueShape>(ValueCodec<T>::Shape());
    return s;
  }
  static Value Write(const std::vector<T>& v, const TypeRegistry& registry) {
    ValueList list;
    list.reserve(v.size());
    for (const T& item : v) list.push_back(ValueCodec<T>::Write(item, registry));
    return Value(std::move(list));
  }
  static bool Read(std::vector<T>& out, const Value& in, const TypeRegistry& registry,
                   std::string& error) {
    const ValueList* list = in.As<ValueList>();
    if (!list) {
      error = detail::KindMismatch(ValueKind::List, in);
      return false;
    }
    std::vector<T> result(list->size());
    for (std::size_t i = 0; i < list->size(); ++i) {
      if (!ValueCodec<T>::Read(result[i], (*list)[i], registry, error)) {
        error = "element " + std::to_string(i) + ": " + error;
        return false;
      }
    }
    out = std::move(result);
    return true;
  }
};

/// Marks class types that are not records (the engine's handles specialise ValueCodec instead).
template <class T>
struct IsRecordType : std::bool_constant<std::is_class_v<T>> {};
template <class T, class A>
struct IsRecordType<std::vector<T, A>> : std::false_type {};

/// Any other class type is a record of its registered fields.
template <class T>
struct ValueCodec<T, std::enable_if_t<IsRecordType<T>::value>> {
  static ValueShape Shape() { return detail::MakeShape<T>(ValueKind::Record); }
  static Value Write(const T& v, const TypeRegistry& registry) {
    return detail::WriteRecord(registry, typeid(T), &v);
  }
  static bool Read(T& out, const Value& in, const TypeRegistry& registry, std::string& error) {
    return detail::ReadRecord(registry, typeid(T), &out, in, error);
  }
};

}  // namespace velmora::platform
