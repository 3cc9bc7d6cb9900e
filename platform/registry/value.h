#pragma once
// A typed value as the type registry reads it from a field and writes it into one.
//
// A Value is a self-contained tree: scalars, enum members, vectors, colours, lists and records of
// named values, plus references to engine objects (opaque here). Reading a field copies it into a
// Value; writing a Value into a field converts it back. Serialisers (JSON, XML, the content loader)
// walk Values and never touch the C++ types themselves.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace velmora::platform {

class TypeInfo;
class EnumInfo;
class Value;
struct NamedValue;

/// An RGBA colour, each channel a float, 0..1 for ordinary colours (HDR values may exceed 1).
struct Color {
  float r = 0, g = 0, b = 0, a = 1;
  friend bool operator==(const Color&, const Color&) = default;
};

/// The kind of a value, and of a field (see FieldInfo::shape).
enum class ValueKind : std::uint8_t {
  None,  ///< no value (an empty reference reads as Reference with a null target instead)
  Bool,
  UInt8,
  Int32,
  UInt32,
  Int64,
  UInt64,
  Float,
  Double,
  String,
  Enum,  ///< an enumeration member (or a flags combination) with its EnumInfo
  Vector2,
  Vector3,
  Vector4,
  Quaternion,
  Color,
  List,       ///< arrays and lists (std::vector<T> fields)
  Record,     ///< a nested registered type, fields by name (also curves and content-bound events)
  Reference,  ///< a reference to an engine object, component, template or asset
};

/// Name of a kind as error messages spell it: "bool", "int32", "float", "string", "list", ...
std::string_view KindName(ValueKind kind);

/// An enumeration value: the enumeration and the integral value (a member or a flags combination).
struct EnumValue {
  const EnumInfo* type = nullptr;
  std::int64_t value = 0;
  friend bool operator==(const EnumValue&, const EnumValue&) = default;
};

/// A reference to something the engine owns. `target` is an `engine::Object*` (or null for none);
/// the registry never dereferences it. The engine's value codecs convert it to and from handles.
struct ObjectReference {
  void* target = nullptr;
  friend bool operator==(const ObjectReference&, const ObjectReference&) = default;
};

/// A record: the registered type it came from (may be null when built by a reader that does not
/// know the type yet) and its fields in declaration order. Missing fields keep their defaults when
/// the record is written back; unknown names are an error.
struct ValueRecord {
  const TypeInfo* type = nullptr;
  std::vector<NamedValue> fields;

  /// The field of that name, or null.
  const Value* Find(std::string_view name) const;
  /// Appends a field (no check for duplicates).
  void Add(std::string name, Value value);
};

using ValueList = std::vector<Value>;

class Value {
 public:
  using Storage =
      std::variant<std::monostate, bool, std::uint8_t, std::int32_t, std::uint32_t, std::int64_t,
                   std::uint64_t, float, double, std::string, EnumValue, glm::vec2, glm::vec3,
                   glm::vec4, glm::quat, Color, ValueList, ValueRecord, ObjectReference>;

  Value();
  Value(bool v);
  Value(std::uint8_t v);
  Value(std::int32_t v);
  Value(std::uint32_t v);
  Value(std::int64_t v);
  Value(std::uint64_t v);
  Value(float v);
  Value(double v);
  Value(std::string v);
  Value(const char* v);
  Value(EnumValue v);
  Value(glm::vec2 v);
  Value(glm::vec3 v);
  Value(glm::vec4 v);
  Value(glm::quat v);
  Value(Color v);
  Value(ValueList v);
  Value(ValueRecord v);
  Value(ObjectReference v);
  Value(const Value&);
  Value(Value&&) noexcept;
  Value& operator=(const Value&);
  Value& operator=(Value&&) noexcept;
  ~Value();

  ValueKind Kind() const;
  bool IsNone() const { return Kind() == ValueKind::None; }

  /// The stored alternative, or null when the value holds another kind (no conversion).
  template <class T>
  const T* As() const {
    return std::get_if<T>(&storage_);
  }
  template <class T>
  T* As() {
    return std::get_if<T>(&storage_);
  }

  /// Any integral kind (Bool excluded) as int64; false when not integral or out of range.
  bool ToInt64(std::int64_t& out) const;
  /// Any integral or floating kind as double; false otherwise.
  bool ToDouble(double& out) const;

  const Storage& storage() const { return storage_; }

  friend bool operator==(const Value& a, const Value& b);

 private:
  Storage storage_;
};

struct NamedValue {
  std::string name;
  Value value;
};

/// A short readable rendering for logs and test failures, e.g. `{speed: 2.5, tags: ["a", "b"]}`.
std::string ToDebugString(const Value& value);

}  // namespace velmora::platform
