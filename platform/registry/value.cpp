/*
 * Implements a tagged value that holds one alternative of a std::variant, along with ordered
 * named-field records, numeric conversion, equality and text rendering. The variant index doubles
 * as the kind, so the alternative list and the ValueKind enum must stay in step. Conversion,
 * comparison and rendering all dispatch through std::visit with compile-time type branches. Lists
 * and records contain further values, so equality and rendering recurse until they reach leaf
 * values.
 */
#include "platform/registry/value.h"

#include <cmath>
#include <limits>
#include <sstream>

#include "platform/registry/type_registry.h"

namespace velmora::platform {

std::string_view KindName(ValueKind kind) {
  switch (kind) {
    case ValueKind::None:
      return "none";
    case ValueKind::Bool:
      return "bool";
    case ValueKind::UInt8:
      return "uint8";
    case ValueKind::Int32:
      return "int32";
    case ValueKind::UInt32:
      return "uint32";
    case ValueKind::Int64:
      return "int64";
    case ValueKind::UInt64:
      return "uint64";
    case ValueKind::Float:
      return "float";
    case ValueKind::Double:
      return "double";
    case ValueKind::String:
      return "string";
    case ValueKind::Enum:
      return "enum";
    case ValueKind::Vector2:
      return "vector2";
    case ValueKind::Vector3:
      return "vector3";
    case ValueKind::Vector4:
      return "vector4";
    case ValueKind::Quaternion:
      return "quaternion";
    case ValueKind::Color:
      // The text is spelled "colour" although the enumerator is Color, so code that matches on
      // kind names must use this spelling.
      return "colour";
    case ValueKind::List:
      return "list";
    case ValueKind::Record:
      return "record";
    case ValueKind::Reference:
      return "reference";
  }
  // Reached only when the argument matches no case above, for example an out-of-range integer cast
  // to ValueKind.
  return "?";
}

// Linear scan in insertion order. The returned pointer refers into the fields container, so don't
// hold it across an Add, which may move the elements, or beyond the record's lifetime. An absent
// name gives nullptr.
const Value* ValueRecord::Find(std::string_view name) const {
  for (const NamedValue& f : fields)
    if (f.name == name) return &f.value;
  return nullptr;
}

// Appends without looking for an existing name. After Add("hp", 1) and Add("hp", 2) both fields
// remain, and Find("hp") returns the first, holding 1.
void ValueRecord::Add(std::string name, Value value) {
  fields.push_back(NamedValue{std::move(name), std::move(value)});
}

Value::Value() = default;
Value::Value(bool v) : storage_(v) {}
Value::Value(std::uint8_t v) : storage_(v) {}
Value::Value(std::int32_t v) : storage_(v) {}
Value::Value(std::uint32_t v) : storage_(v) {}
Value::Value(std::int64_t v) : storage_(v) {}
Value::Value(std::uint64_t v) : storage_(v) {}
Value::Value(float v) : storage_(v) {}
Value::Value(double v) : storage_(v) {}
Value::Value(std::string v) : storage_(std::move(v)) {}
// Without this overload a string literal would pick the bool constructor, because pointer to bool
// is a standard conversion and beats the user-defined one to std::string. The pointer must be
// non-null and null-terminated.
Value::Value(const char* v) : storage_(std::string(v)) {}
Value::Value(EnumValue v) : storage_(v) {}
Value::Value(glm::vec2 v) : storage_(v) {}
Value::Value(glm::vec3 v) : storage_(v) {}
Value::Value(glm::vec4 v) : storage_(v) {}
Value::Value(glm::quat v) : storage_(v) {}
Value::Value(Color v) : storage_(v) {}
Value::Value(ValueList v) : storage_(std::move(v)) {}
Value::Value(ValueRecord v) : storage_(std::move(v)) {}
Value::Value(ObjectReference v) : storage_(v) {}
Value::Value(const Value&) = default;
Value::Value(Value&&) noexcept = default;
Value& Value::operator=(const Value&) = default;
Value& Value::operator=(Value&&) noexcept = default;
Value::~Value() = default;

ValueKind Value::Kind() const {
  // The variant's alternatives are listed in ValueKind order.
  static_assert(std::variant_size_v<Storage> == static_cast<std::size_t>(ValueKind::Reference) + 1);
  // These two checks pin the positions of Record and Color, and the one above pins the count. The
  // order of the other alternatives has to be kept in step by hand, since the cast below trusts
  // the index.
  static_assert(std::is_same_v<
                std::variant_alternative_t<static_cast<std::size_t>(ValueKind::Record), Storage>,
                ValueRecord>);
  static_assert(
      std::is_same_v<
          std::variant_alternative_t<static_cast<std::size_t>(ValueKind::Color), Storage>, Color>);
  return static_cast<ValueKind>(storage_.index());
}

// Succeeds only when the stored number is exactly representable as int64. On false, out is left
// untouched, so callers must check the result before reading it.
bool Value::ToInt64(std::int64_t& out) const {
  return std::visit(
      [&](const auto& v) -> bool {
        using T = std::decay_t<decltype(v)>;
        // Tested first because std::is_integral_v is true for bool, which would otherwise convert
        // to 0 or 1.
        if constexpr (std::is_same_v<T, bool>) {
          return false;
        } else if constexpr (std::is_same_v<T, std::uint64_t>) {
          if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return false;
          out = static_cast<std::int64_t>(v);
          return true;
        } else if constexpr (std::is_integral_v<T>) {
          out = static_cast<std::int64_t>(v);
          return true;
        } else if constexpr (std::is_floating_point_v<T>) {
          // Rejects NaN, infinities, fractions and out-of-range values before the cast, which
          // would be undefined for them. 3.0 gives 3, while 3.5 fails. The bounds differ because
          // -2^63 is a valid int64 but 2^63 is one past the maximum, hence < below and >= above.
          if (!std::isfinite(v) || std::trunc(v) != v || v < -9.2233720368547758e18 ||
              v >= 9.2233720368547758e18)
            return false;
          out = static_cast<std::int64_t>(v);
          return true;
        } else {
          return false;
        }
      },
      storage_);
}

bool Value::ToDouble(double& out) const {
  return std::visit(
      [&](const auto& v) -> bool {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, bool>) {
          return false;
        } else if constexpr (std::is_arithmetic_v<T>) {
          // Unlike ToInt64, this accepts rounding: integers beyond 2^53 may lose low bits, so
          // 9007199254740993 becomes 9007199254740992. NaN and infinities pass through.
          out = static_cast<double>(v);
          return true;
        } else {
          return false;
        }
      },
      storage_);
}

namespace {
// Field order counts: {a: 1, b: 2} differs from {b: 2, a: 1}. Values are compared with the Value
// operator==, which calls back here for nested records.
bool RecordsEqual(const ValueRecord& a, const ValueRecord& b) {
  if (a.fields.size() != b.fields.size()) return false;
  for (std::size_t i = 0; i < a.fields.size(); ++i)
    if (a.fields[i].name != b.fields[i].name || !(a.fields[i].value == b.fields[i].value))
      return false;
  return true;
}
}  // namespace

bool operator==(const Value& a, const Value& b) {
  // Kinds must match before contents are compared, so an Int32 1 and an Int64 1 are unequal. This
  // also guarantees that the std::get<T> below finds the same alternative in b.
  if (a.storage_.index() != b.storage_.index()) return false;
  return std::visit(
      [&](const auto& av) -> bool {
        using T = std::decay_t<decltype(av)>;
        const T& bv = std::get<T>(b.storage_);
        if constexpr (std::is_same_v<T, std::monostate>) {
          return true;
        } else if constexpr (std::is_same_v<T, ValueRecord>) {
          return RecordsEqual(av, bv);
        } else if constexpr (std::is_same_v<T, ValueList>) {
          if (av.size() != bv.size()) return false;
          for (std::size_t i = 0; i < av.size(); ++i)
            if (!(av[i] == bv[i])) return false;
          return true;
        } else {
          // Leaf types use their own ==, so a float or double NaN is unequal even to itself.
          return av == bv;
        }
      },
      a.storage_);
}

namespace {
void Render(std::ostringstream& out, const Value& value) {
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          out << "none";
        } else if constexpr (std::is_same_v<T, bool>) {
          out << (v ? "true" : "false");
        } else if constexpr (std::is_same_v<T, std::uint8_t>) {
          // Streams print uint8_t as a character, so without the cast 65 would appear as A.
          out << static_cast<int>(v);
        } else if constexpr (std::is_arithmetic_v<T>) {
          // Uses the stream's default six significant digits, so the double 1234567.0 prints as
          // 1.23457e+06 and unequal values can share the same text.
          out << v;
        } else if constexpr (std::is_same_v<T, std::string>) {
          // The quotes distinguish the string "true" from the bool true.
          out << '"' << v << '"';
        } else if constexpr (std::is_same_v<T, EnumValue>) {
          // The type pointer may be null, in which case the raw number is printed instead of the
          // type's formatted text.
          if (v.type)
            out << v.type->Format(v.value);
          else
            out << v.value;
        } else if constexpr (std::is_same_v<T, glm::vec2>) {
          out << '(' << v.x << ", " << v.y << ')';
        } else if constexpr (std::is_same_v<T, glm::vec3>) {
          out << '(' << v.x << ", " << v.y << ", " << v.z << ')';
        } else if constexpr (std::is_same_v<T, glm::vec4>) {
          out << '(' << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ')';
        } else if constexpr (std::is_same_v<T, glm::quat>) {
          // Components print with w last, whereas glm's four-float constructor takes w first by
          // default. The identity rotation shows as quat(0, 0, 0, 1).
          out << "quat(" << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ')';
        } else if constexpr (std::is_same_v<T, Color>) {
          out << "rgba(" << v.r << ", " << v.g << ", " << v.b << ", " << v.a << ')';
        } else if constexpr (std::is_same_v<T, ValueList>) {
          out << '[';
          for (std::size_t i = 0; i < v.size(); ++i) {
            // The separator goes before each element except the first, so an empty list prints []
            // and no trailing comma appears.
            if (i) out << ", ";
            Render(out, v[i]);
          }
          out << ']';
        } else if constexpr (std::is_same_v<T, ValueRecord>) {
          out << '{';
          for (std::size_t i = 0; i < v.fields.size(); ++i) {
            if (i) out << ", ";
            out << v.fields[i].name << ": ";
            // Recurses for nested values, giving text such as {hp: 1, tags: ["a", "b"]}.
            Render(out, v.fields[i].value);
          }
          out << '}';
        } else if constexpr (std::is_same_v<T, ObjectReference>) {
          // The target is tested but not followed, so objects that refer to each other cannot
          // cause endless recursion here.
          out << (v.target ? "ref" : "null");
        }
      },
      value.storage());
}
}  // namespace

std::string ToDebugString(const Value& value) {
  std::ostringstream out;
  Render(out, value);
  return out.str();
}

}  // namespace velmora::platform
