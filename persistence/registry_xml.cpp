/*
 * Turns registered records into XML elements and back by way of the registry's generic Value tree.
 * Writing has the platform code turn the instance into a Value, then walks that tree beside the
 * declared shapes, with WriteFields and WriteValue calling each other for nested records. Reading
 * runs the other way: ReadFields and ReadValue build a complete Value tree from the elements, and
 * only then is it applied to the instance. The writers throw on what they cannot store, while the
 * readers answer nullopt or false. Both directions use the one default registry, so types must be
 * registered before use.
 */
#include "persistence/registry_xml.h"

#include <charconv>
#include <limits>
#include <optional>
#include <stdexcept>

#include "persistence/number_text.h"
#include "persistence/xml_utility.h"
#include "platform/registry/type_registry.h"

namespace velmora::registry_xml {
namespace {

using platform::Value;
using platform::ValueKind;
using platform::ValueShape;

const platform::TypeRegistry& Registry() {
  return platform::TypeRegistry::Default();
}

// Lookup for the paths that may throw. ReadRecord and ReadValue call Find themselves, because
// there an unregistered type has to end as a plain failure.
const platform::TypeInfo& RecordType(const std::type_info& type) {
  const platform::TypeInfo* info = Registry().Find(type);
  if (info == nullptr) throw std::runtime_error(std::string("type not registered: ") + type.name());
  return *info;
}

// Names the items of a list after their shape. Scalars take their XML Schema names, so UInt8 is
// unsignedByte and Int64 is long; enumerations and records take their registered names.
std::string ElementName(const ValueShape& shape) {
  switch (shape.kind) {
    case ValueKind::Bool:
      return "boolean";
    case ValueKind::UInt8:
      return "unsignedByte";
    case ValueKind::Int32:
      return "int";
    case ValueKind::UInt32:
      return "unsignedInt";
    case ValueKind::Int64:
      return "long";
    case ValueKind::UInt64:
      return "unsignedLong";
    case ValueKind::Float:
      return "float";
    case ValueKind::Double:
      return "double";
    case ValueKind::String:
      return "string";
    case ValueKind::Vector2:
      return "Vector2";
    case ValueKind::Vector3:
      return "Vector3";
    case ValueKind::Vector4:
      return "Vector4";
    case ValueKind::Quaternion:
      return "Quaternion";
    case ValueKind::Color:
      return "Color";
    case ValueKind::Enum: {
      const platform::EnumInfo* info = Registry().FindEnum(*shape.type);
      if (info == nullptr) throw std::runtime_error("enumeration not registered");
      return info->Name();
    }
    case ValueKind::Record:
      return RecordType(*shape.type).Name();
    case ValueKind::List: {
      // Nested lists recurse: a list of Int32 gives "ArrayOfInt", and a list of those gives
      // "ArrayOfArrayOfInt".
      std::string inner = ElementName(*shape.element);
      // toupper is undefined for negative arguments other than EOF, hence the cast through
      // unsigned char.
      inner[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(inner[0])));
      return "ArrayOf" + inner;
    }
    default:
      throw std::runtime_error("a reference cannot be stored in XML");
  }
}

// Writes one child per letter of names, paired by position with values, so "xy" with {1, 2} gives
// x = 1 and y = 2. Both must hold at least count entries.
void Components(pugi::xml_node e, const char* names, const float* values, int count) {
  for (int i = 0; i < count; ++i) {
    const char name[2] = {names[i], 0};
    XmlUtility::SetElementText(e.append_child(name), number_text::FormatFloat(values[i]));
  }
}

void WriteValue(const Value& value, const ValueShape& shape, pugi::xml_node e);

void WriteFields(const platform::TypeInfo& info, const platform::ValueRecord& record,
                 pugi::xml_node e) {
  const auto& fields = info.Fields();
  // Values and declared fields are paired by index, so the record must keep the declaration order.
  // The double bound stops at the shorter of the two.
  for (std::size_t i = 0; i < fields.size() && i < record.fields.size(); ++i) {
    // A field without a value gets no element at all, which the reader treats as a missing field.
    if (record.fields[i].value.IsNone()) continue;
    WriteValue(record.fields[i].value, fields[i].shape, e.append_child(fields[i].name.c_str()));
  }
}

// Branches on the kind the value really holds, which keeps each std::get matched to its
// alternative. The shape is needed only for the item type of a list and as a fallback for the type
// of a record.
void WriteValue(const Value& value, const ValueShape& shape, pugi::xml_node e) {
  const Value::Storage& s = value.storage();
  switch (value.Kind()) {
    case ValueKind::None:
      return;
    case ValueKind::Bool:
      XmlUtility::SetElementText(e, std::get<bool>(s) ? "true" : "false");
      return;
    case ValueKind::UInt8:
      // to_string promotes the byte to int, so 65 is written as "65" and not as the letter A.
      XmlUtility::SetElementText(e, std::to_string(std::get<std::uint8_t>(s)));
      return;
    case ValueKind::Int32:
      XmlUtility::SetElementText(e, std::to_string(std::get<std::int32_t>(s)));
      return;
    case ValueKind::UInt32:
      XmlUtility::SetElementText(e, std::to_string(std::get<std::uint32_t>(s)));
      return;
    case ValueKind::Int64:
      XmlUtility::SetElementText(e, std::to_string(std::get<std::int64_t>(s)));
      return;
    case ValueKind::UInt64:
      XmlUtility::SetElementText(e, std::to_string(std::get<std::uint64_t>(s)));
      return;
    case ValueKind::Float:
      XmlUtility::SetElementText(e, number_text::FormatFloat(std::get<float>(s)));
      return;
    case ValueKind::Double:
      XmlUtility::SetElementText(e, number_text::FormatDouble(std::get<double>(s)));
      return;
    case ValueKind::String:
      XmlUtility::SetElementText(e, std::get<std::string>(s));
      return;
    case ValueKind::Enum: {
      const platform::EnumValue& ev = std::get<platform::EnumValue>(s);
      if (ev.type == nullptr) throw std::runtime_error("enumeration not registered");
      std::string text = ev.type->Format(ev.value);
      if (ev.type->IsFlags()) {
        // "A, B" is written "A B".
        std::string spaced;
        spaced.reserve(text.size());
        for (std::size_t i = 0; i < text.size(); ++i) {
          // compare clips its range at the end of the text, so looking two characters ahead is
          // valid even on the last one. In "A, B" the match at index 1 adds one blank, and the
          // extra increment skips the blank at index 2.
          const bool separator = text.compare(i, 2, ", ") == 0;
          spaced += separator ? ' ' : text[i];
          if (separator) ++i;
        }
        text = std::move(spaced);
      }
      XmlUtility::SetElementText(e, text);
      return;
    }
    case ValueKind::Vector2:
      // The address of x serves as the start of a float array, which relies on the members lying
      // next to each other in memory. The other vectors and the colour are handled the same way.
      Components(e, "xy", &std::get<glm::vec2>(s).x, 2);
      return;
    case ValueKind::Vector3:
      Components(e, "xyz", &std::get<glm::vec3>(s).x, 3);
      return;
    case ValueKind::Vector4:
      Components(e, "xyzw", &std::get<glm::vec4>(s).x, 4);
      return;
    case ValueKind::Quaternion: {
      const glm::quat& q = std::get<glm::quat>(s);
      // Copied by member name because glm can be configured to store w first or last; the array
      // fixes the order to match "xyzw".
      const float xyzw[4] = {q.x, q.y, q.z, q.w};
      Components(e, "xyzw", xyzw, 4);
      return;
    }
    case ValueKind::Color:
      Components(e, "rgba", &std::get<platform::Color>(s).r, 4);
      return;
    case ValueKind::List: {
      // Worked out once before the loop, so a list whose item type has no name throws even when it
      // is empty.
      const std::string itemName = ElementName(*shape.element);
      for (const Value& item : std::get<platform::ValueList>(s)) {
        WriteValue(item, *shape.element, e.append_child(itemName.c_str()));
      }
      return;
    }
    case ValueKind::Record: {
      const auto& record = std::get<platform::ValueRecord>(s);
      // The type carried by the record wins; the declared type is looked up only when the record
      // has none.
      WriteFields(record.type ? *record.type : RecordType(*shape.type), record, e);
      return;
    }
    case ValueKind::Reference:
      throw std::runtime_error("a reference cannot be stored in XML");
  }
}

// Reads an integer of type T, giving nullopt for malformed or out-of-range text. Signed and narrow
// types go through int64_t and a range check, while uint64_t is parsed directly because its upper
// half, from 9223372036854775808 on, does not fit int64_t.
template <class T>
std::optional<Value> Integer(const std::string& text) {
  const auto parsed = number_text::ParseInt64(text);
  if constexpr (std::is_same_v<T, std::uint64_t>) {
    std::uint64_t value = 0;
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    // Blank text has to leave here, before npos is used to form a pointer.
    if (first == std::string::npos) return std::nullopt;
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    const auto [end, error] = std::from_chars(text.data() + first, text.data() + last + 1, value);
    if (error != std::errc() || end != text.data() + last + 1) return std::nullopt;
    return Value(value);
  } else {
    // The limits widen to int64_t for the comparison, so for UInt8 both 256 and -1 are refused
    // instead of wrapping to 0 and 255.
    if (!parsed || *parsed < std::numeric_limits<T>::min() ||
        *parsed > std::numeric_limits<T>::max()) {
      return std::nullopt;
    }
    return Value(static_cast<T>(*parsed));
  }
}

// Fills values from the children named by the letters of names. A missing child leaves the
// caller's starting value in place. On failure earlier components may already be overwritten, so
// callers drop the whole result.
bool ReadComponents(pugi::xml_node e, const char* names, float* values, int count) {
  for (int i = 0; i < count; ++i) {
    const char name[2] = {names[i], 0};
    pugi::xml_node child = e.child(name);
    if (!child) continue;
    const auto parsed = number_text::ParseFloat(XmlUtility::ElementText(child));
    if (!parsed) return false;
    values[i] = *parsed;
  }
  return true;
}

std::optional<Value> ReadValue(pugi::xml_node e, const ValueShape& shape);

// Builds a record from the elements present, in document order. Fields without an element are not
// added, and one unreadable field fails the entire record.
std::optional<Value> ReadFields(const platform::TypeInfo& info, pugi::xml_node e) {
  platform::ValueRecord record;
  record.type = &info;
  for (const pugi::xml_node& child : XmlUtility::ChildElements(e)) {
    const platform::FieldInfo* field = info.FindField(child.name());
    // Elements that match no field are passed over, so data with fields the type does not declare
    // still loads.
    if (field == nullptr) continue;
    std::optional<Value> value = ReadValue(child, field->shape);
    if (!value) return std::nullopt;
    record.Add(field->name, std::move(*value));
  }
  return Value(std::move(record));
}

std::optional<Value> ReadValue(pugi::xml_node e, const ValueShape& shape) {
  // Lists and records keep their content in child elements, so no text is fetched for them.
  const std::string text = shape.kind == ValueKind::List || shape.kind == ValueKind::Record
                               ? std::string()
                               : XmlUtility::ElementText(e);
  switch (shape.kind) {
    case ValueKind::Bool: {
      bool value = false;
      if (!XmlForm<bool>::Read(e, value)) return std::nullopt;
      return Value(value);
    }
    case ValueKind::UInt8:
      return Integer<std::uint8_t>(text);
    case ValueKind::Int32:
      return Integer<std::int32_t>(text);
    case ValueKind::UInt32:
      return Integer<std::uint32_t>(text);
    case ValueKind::Int64:
      return Integer<std::int64_t>(text);
    case ValueKind::UInt64:
      return Integer<std::uint64_t>(text);
    case ValueKind::Float: {
      const auto parsed = number_text::ParseFloat(text);
      return parsed ? std::optional<Value>(Value(*parsed)) : std::nullopt;
    }
    case ValueKind::Double: {
      const auto parsed = number_text::ParseDouble(text);
      return parsed ? std::optional<Value>(Value(*parsed)) : std::nullopt;
    }
    case ValueKind::String:
      return Value(text);
    case ValueKind::Enum: {
      const platform::EnumInfo* info = Registry().FindEnum(*shape.type);
      if (info == nullptr) return std::nullopt;
      std::string names = text;
      if (info->IsFlags()) {
        // Undoes the blank-separated form of the writer: "A B" becomes "A,B" before it is parsed.
        for (char& c : names) {
          if (c == ' ') c = ',';
        }
      }
      std::int64_t raw = 0;
      if (!info->Parse(names, raw)) return std::nullopt;
      return Value(platform::EnumValue{info, raw});
    }
    case ValueKind::Vector2: {
      glm::vec2 v(0);
      return ReadComponents(e, "xy", &v.x, 2) ? std::optional<Value>(Value(v)) : std::nullopt;
    }
    case ValueKind::Vector3: {
      glm::vec3 v(0);
      return ReadComponents(e, "xyz", &v.x, 3) ? std::optional<Value>(Value(v)) : std::nullopt;
    }
    case ValueKind::Vector4: {
      glm::vec4 v(0);
      return ReadComponents(e, "xyzw", &v.x, 4) ? std::optional<Value>(Value(v)) : std::nullopt;
    }
    case ValueKind::Quaternion: {
      // Starts from the identity rotation, so a missing w counts as 1 and a missing x, y or z as
      // 0.
      float xyzw[4] = {0, 0, 0, 1};
      if (!ReadComponents(e, "xyzw", xyzw, 4)) return std::nullopt;
      // The constructor is called with w first, unlike the x, y, z, w order of the array.
      return Value(glm::quat(xyzw[3], xyzw[0], xyzw[1], xyzw[2]));
    }
    case ValueKind::Color: {
      platform::Color c;
      return ReadComponents(e, "rgba", &c.r, 4) ? std::optional<Value>(Value(c)) : std::nullopt;
    }
    case ValueKind::List: {
      platform::ValueList list;
      // Items are taken by position and their element names are not checked. One unreadable item
      // fails the whole list, so no item is dropped silently.
      for (const pugi::xml_node& child : XmlUtility::ChildElements(e)) {
        std::optional<Value> item = ReadValue(child, *shape.element);
        if (!item) return std::nullopt;
        list.push_back(std::move(*item));
      }
      return Value(std::move(list));
    }
    case ValueKind::Record: {
      const platform::TypeInfo* info = Registry().Find(*shape.type);
      if (info == nullptr) return std::nullopt;
      return ReadFields(*info, e);
    }
    // References and the None kind have no readable form.
    default:
      return std::nullopt;
  }
}

}  // namespace

std::string RootName(const std::type_info& type) {
  return RecordType(type).Name();
}

void WriteRecord(const std::type_info& type, const void* instance, pugi::xml_node element) {
  // Looked up before the instance is read, so an unregistered type throws before any element is
  // added.
  const platform::TypeInfo& info = RecordType(type);
  const Value value = platform::detail::WriteRecord(Registry(), type, instance);
  WriteFields(info, *value.As<platform::ValueRecord>(), element);
}

// Unlike WriteRecord, reports an unregistered type as false instead of throwing.
bool ReadRecord(const std::type_info& type, void* instance, pugi::xml_node element) {
  const platform::TypeInfo* info = Registry().Find(type);
  if (info == nullptr) return false;
  const std::optional<Value> value = ReadFields(*info, element);
  std::string error;
  // The short circuit leaves the instance untouched when the XML does not parse. The error text
  // from the platform reader is not passed on; callers see only false.
  return value && platform::detail::ReadRecord(Registry(), type, instance, *value, error);
}

}  // namespace velmora::registry_xml
