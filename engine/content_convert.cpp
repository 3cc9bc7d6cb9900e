/*
 * Turns one JSON value into a platform Value as the field's shape demands, and stops at the first
 * mismatch. Convert picks the branch; List and Record call it again for their parts and extend
 * where.field, so an error names the exact element. Reference looks ids up in scope_ and asks
 * content_ for templates and assets, so converting one field may load other files. Nothing is
 * written to an object here: the caller stores the result.
 */
#include "engine/internal/content_loading.h"

// The JSON-to-value converter of the content loader: one field value from its JSON form and the
// field's shape.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "engine/layers.h"
#include "platform/registry/type_registry.h"

namespace velmora::engine::detail {

using platform::ValueKind;

// `where` is not const because List and Record change its field path during the descent and put it
// back afterwards.
Value Converter::Convert(const json& j, const ValueShape& shape, Where& where) {
  switch (shape.kind) {
    case ValueKind::None:
      // A shape of None means any plain value, as for the constant argument of a persistent call.
      return Any(j, where);
    case ValueKind::Bool:
      if (!j.is_boolean()) Mismatch("true or false", j, where);
      return Value(j.get<bool>());
    case ValueKind::UInt8:
    case ValueKind::Int32:
    case ValueKind::UInt32:
    case ValueKind::Int64:
    case ValueKind::UInt64:
      // A LayerMask has an integer shape but may be written as a list of layer names, which is
      // passed on as text; a plain number takes the usual path.
      if (shape.type && *shape.type == typeid(LayerMask) && j.is_array()) return Names(j, where);
      // All integer widths leave as 64-bit values. 300 for a UInt8 field passes here, and its
      // range is left to FieldInfo::Set.
      return Integer(j, where);
    case ValueKind::Float:
      if (!j.is_number()) Mismatch("a number", j, where);
      // Goes through float for the range check and the rounding, although the Value holds a
      // double.
      return Value(static_cast<double>(ToFloat(j.get<double>(), where)));
    case ValueKind::Double:
      if (!j.is_number()) Mismatch("a number", j, where);
      return Value(j.get<double>());
    case ValueKind::String:
      if (!j.is_string()) Mismatch("a string", j, where);
      return Value(j.get<std::string>());
    case ValueKind::Enum:
      return Enum(j, shape, where);
    case ValueKind::Vector2:
      return Value(glm::vec2(Numbers<2>(j, "[x, y]", where)));
    case ValueKind::Vector3:
      return Value(glm::vec3(Numbers<3>(j, "[x, y, z]", where)));
    case ValueKind::Vector4:
      return Value(glm::vec4(Numbers<4>(j, "[x, y, z, w]", where)));
    case ValueKind::Quaternion:
      return Value(Rotation(j, where));
    case ValueKind::Color:
      return Value(Colour(j, where));
    case ValueKind::List:
      return List(j, shape, where);
    case ValueKind::Record:
      return Record(j, shape, where);
    case ValueKind::Reference:
      return Reference(j, where);
  }
  where.Fail("unsupported field kind");
}

// Checks first because converting a double beyond the float range is undefined in C++. 1e39 fails,
// while 1e-50 merely rounds to 0.
float Converter::ToFloat(double value, const Where& where) {
  // The negated comparison also catches NaN.
  if (!(std::abs(value) <= static_cast<double>(std::numeric_limits<float>::max()))) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    where.Fail(std::string("the number ") + text + " is out of the range of a float");
  }
  return static_cast<float>(value);
}

// The element count decides the form: three numbers are Euler degrees, anything else must be four
// numbers.
Quaternion Converter::Rotation(const json& j, const Where& where) {
  if (j.is_array() && j.size() == 3) {
    glm::vec3 e = Numbers<3>(j, "[x, y, z] Euler degrees", where);
    return Euler(e);
  }
  glm::vec4 q = Numbers<4>(j, "[x, y, z] Euler degrees or [x, y, z, w]", where);
  // The constructor takes w first, while content writes it last.
  Quaternion r(q.w, q.x, q.y, q.z);
  // Other lengths are accepted and scaled to one, so [0, 0, 0, 2] becomes [0, 0, 0, 1]; near zero
  // there is no direction to scale.
  if (glm::length(q) < 1e-6f) where.Fail("a quaternion cannot be zero");
  return glm::normalize(r);
}

// Never returns, which lets functions such as Any and Integer end with a call to it and no return
// statement.
[[noreturn]] void Converter::Mismatch(const std::string& expected, const json& got,
                                      const Where& where) {
  where.Fail("expected " + expected + ", got " + JsonKind(got) + " " + Short(got));
}

// Keeps error lines short: a dump of 50 characters becomes its first 37 and "...", 40 in all.
std::string Converter::Short(const json& j) {
  std::string s = j.dump();
  return s.size() > 40 ? s.substr(0, 37) + "..." : s;
}

// null gives an empty Value, which an event call takes as "no argument". Lists and objects are
// refused.
Value Converter::Any(const json& j, const Where& where) {
  if (j.is_null()) return Value();
  if (j.is_boolean()) return Value(j.get<bool>());
  if (j.is_number_integer()) return Value(j.get<std::int64_t>());
  if (j.is_number_unsigned()) return Value(j.get<std::uint64_t>());
  if (j.is_number_float()) return Value(j.get<double>());
  if (j.is_string()) return Value(j.get<std::string>());
  Mismatch("a bool, number or string", j, where);
}

Value Converter::Integer(const json& j, const Where& where) {
  // Tested first because is_number_integer is also true for unsigned numbers; values above the
  // signed 64-bit maximum would not survive the signed read.
  if (j.is_number_unsigned()) return Value(j.get<std::uint64_t>());
  if (j.is_number_integer()) return Value(j.get<std::int64_t>());
  if (j.is_number_float()) {
    double d = j.get<double>();
    // Accepts whole numbers in float notation: 1e3 gives 1000, 2.5 fails. The limit lies just
    // under 2^53 (about 9.007e15), up to which a double holds every whole number exactly.
    if (std::trunc(d) == d && std::abs(d) < 9e15) return Value(static_cast<std::int64_t>(d));
    where.Fail("expected a whole number, got " + Short(j));
  }
  Mismatch("an integer", j, where);
}

// Checks only that each item is text, not that such a layer exists. An empty list stays empty.
Value Converter::Names(const json& j, const Where& where) {
  platform::ValueList names;
  for (const json& item : j) {
    if (!item.is_string()) Mismatch("a list of layer names", j, where);
    names.emplace_back(item.get<std::string>());
  }
  return Value(std::move(names));
}

Value Converter::Enum(const json& j, const ValueShape& shape, const Where& where) {
  const platform::EnumInfo* info = shape.type ? registry_.FindEnum(*shape.type) : nullptr;
  if (!info) where.Fail("the field's enumeration is not registered");
  std::int64_t value = 0;
  // Shared by the single and the list form; a mismatch shows the whole JSON value, not just the
  // item.
  auto member = [&](const json& name) {
    if (!name.is_string()) Mismatch("a member name of " + info->Name(), j, where);
    const platform::EnumMember* m = info->FindByName(name.get<std::string>());
    if (!m) where.Fail("'" + name.get<std::string>() + "' is not a member of " + info->Name());
    return m->value;
  };
  // Flags are joined with OR: members worth 1 and 4 give 5, and an empty list gives 0. A list for
  // an enum without flags goes to the other branch and fails there as not being a name.
  if (j.is_array() && info->IsFlags()) {
    for (const json& n : j) value |= member(n);
  } else {
    value = member(j);
  }
  return Value(platform::EnumValue{info, value});
}

// Hex text gives channels from 0 to 1. Numbers in a list are used as read, with no clamping here,
// and alpha is 1 when left out.
platform::Color Converter::Colour(const json& j, const Where& where) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    auto hex = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      return -1;
    };
    if (s.size() == 7 || s.size() == 9) {
      if (s[0] == '#') {
        // Alpha starts at 1 and stays so for the six-digit form.
        float ch[4] = {0, 0, 0, 1};
        bool ok = true;
        // Each step reads the two digits after index i, past the '#'. "#FF8000" gives FF, 80 and
        // 00, so 1, 128/255 (about 0.502) and 0.
        for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
          int hi = hex(s[i + 1]), lo = hex(s[i + 2]);
          // The loop runs on after a bad digit, but the channels are then dropped and the error
          // below is raised.
          if (hi < 0 || lo < 0) ok = false;
          ch[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        if (ok) return platform::Color{ch[0], ch[1], ch[2], ch[3]};
      }
    }
    where.Fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"" + s + "\"");
  }
  if (j.is_array() && j.size() == 3) {
    glm::vec3 c = Numbers<3>(j, "[r, g, b(, a)]", where);
    return platform::Color{c.x, c.y, c.z, 1};
  }
  glm::vec4 c = Numbers<4>(j, "[r, g, b(, a)] or \"#RRGGBB\"", where);
  return platform::Color{c.x, c.y, c.z, c.w};
}

Value Converter::List(const json& j, const ValueShape& shape, Where& where) {
  if (!j.is_array()) Mismatch("a list", j, where);
  platform::ValueList items;
  items.reserve(j.size());
  // Kept so that each element's path starts from it: "points" becomes "points[0]", then
  // "points[1]", and is restored at the end.
  std::string base = where.field;
  for (std::size_t i = 0; i < j.size(); ++i) {
    where.field = base + "[" + std::to_string(i) + "]";
    items.push_back(Convert(j[i], *shape.element, where));
  }
  where.field = base;
  return Value(std::move(items));
}

// The result holds only the fields that the JSON names; absent ones are not filled in here.
Value Converter::Record(const json& j, const ValueShape& shape, Where& where) {
  const platform::TypeInfo* type = shape.type ? registry_.Find(*shape.type) : nullptr;
  if (!type) where.Fail("the field's record type is not registered");
  if (!j.is_object()) Mismatch("an object of " + type->Name() + " fields", j, where);
  platform::ValueRecord record;
  record.type = type;
  // Nested names are joined with dots, as in "path.keys"; an empty base gives the key alone.
  std::string base = where.field;
  for (auto it = j.begin(); it != j.end(); ++it) {
    const platform::FieldInfo* f = type->FindField(it.key());
    where.field = base.empty() ? it.key() : base + "." + it.key();
    if (!f) where.Fail("unknown field '" + it.key() + "' of " + type->Name());
    record.Add(it.key(), Convert(it.value(), f->shape, where));
  }
  where.field = base;
  return Value(std::move(record));
}

// Does not compare the target's type with the field's; it only finds the object.
Value Converter::Reference(const json& j, const Where& where) {
  if (j.is_null()) return Value(platform::ObjectReference{nullptr});
  // Exactly one key is required, so the first entry read below is the whole reference.
  if (!j.is_object() || j.size() != 1)
    where.Fail(
        "expected a reference {\"ref\": id}, {\"template\": path}, {\"asset\": path} or "
        "null, got " +
        Short(j));
  auto it = j.begin();
  if (!it.value().is_string()) where.Fail("a reference names an id or a path as text");
  std::string key = it.key();
  std::string target = it.value().get<std::string>();
  if (key == "ref") {
    // Sound only once the whole file is built: an id not yet recorded would count as missing.
    auto found = scope_.ids.find(target);
    if (found == scope_.ids.end())
      where.Fail("the reference '" + target + "' resolves to nothing in this file");
    return Value(platform::ObjectReference{found->second});
  }
  if (key == "template") {
    // Gives the shared template root itself, not a copy as a template instance in the object tree
    // does.
    Loaded<GameObject> t = content_.LoadTemplate(Normalize(target));
    if (!t) {
      Where w = where;
      w.Fail(t.error);
    }
    return Value(platform::ObjectReference{t.value});
  }
  if (key == "asset") {
    // Fields that name the same path share one asset object, since assets are cached by path.
    Loaded<ScriptableObject> a = content_.LoadAsset(Normalize(target));
    if (!a) {
      Where w = where;
      w.Fail(a.error);
    }
    return Value(platform::ObjectReference{a.value});
  }
  where.Fail("unknown reference form '" + key + "' (use ref, template or asset)");
}

}  // namespace velmora::engine::detail
