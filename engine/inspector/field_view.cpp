/*
 * Presents a component's registered fields as a flat list, pairing each value with a coarse kind
 * that groups the registry's finer ones. Reading and writing both go through the type registry, so
 * neither needs the component's C++ type. An edit goes back by field name, not through the list.
 */
#include "engine/inspector/field_view.h"

#include "engine/animation_curve.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/object.h"

namespace velmora::engine {

// The switch has no default, so compiler warnings can point out a kind added later; the return
// after it covers a value outside the enumeration.
const char* FieldKindName(FieldKind kind) {
  switch (kind) {
    case FieldKind::Bool: return "bool";
    case FieldKind::Integer: return "integer";
    case FieldKind::Number: return "number";
    case FieldKind::Text: return "text";
    case FieldKind::Vector: return "vector";
    case FieldKind::Colour: return "colour";
    case FieldKind::Enum: return "enum";
    case FieldKind::Flags: return "flags";
    case FieldKind::Curve: return "curve";
    case FieldKind::Reference: return "reference";
    case FieldKind::List: return "list";
    case FieldKind::Record: return "record";
  }
  return "record";
}

FieldKind KindOf(const platform::TypeRegistry& registry, const platform::FieldInfo& field) {
  using platform::ValueKind;
  switch (field.shape.kind) {
    case ValueKind::Bool: return FieldKind::Bool;
    case ValueKind::UInt8:
    case ValueKind::Int32:
    case ValueKind::UInt32:
    case ValueKind::Int64:
    case ValueKind::UInt64: return FieldKind::Integer;
    case ValueKind::Float:
    case ValueKind::Double: return FieldKind::Number;
    case ValueKind::String: return FieldKind::Text;
    case ValueKind::Enum: {
      // An enum with no type, or one the registry does not know, counts as a plain Enum.
      const platform::EnumInfo* e = field.shape.type ? registry.FindEnum(*field.shape.type) : nullptr;
      return e && e->IsFlags() ? FieldKind::Flags : FieldKind::Enum;
    }
    case ValueKind::Vector2:
    case ValueKind::Vector3:
    case ValueKind::Vector4:
    case ValueKind::Quaternion: return FieldKind::Vector;
    case ValueKind::Color: return FieldKind::Colour;
    case ValueKind::List: return FieldKind::List;
    case ValueKind::Reference: return FieldKind::Reference;
    case ValueKind::Record:
      // A curve arrives as a Record and is told apart by its C++ type alone, so this test must
      // precede the general answer.
      if (field.shape.type && *field.shape.type == typeid(AnimationCurve)) return FieldKind::Curve;
      return FieldKind::Record;
    case ValueKind::None: return FieldKind::Record;
  }
  return FieldKind::Record;
}

std::vector<FieldView> ReadFields(const platform::TypeRegistry& registry, Component& component) {
  std::vector<FieldView> out;
  platform::Instance instance = registry.InstanceOf(component);
  // No instance gives an empty list, just as a type without fields does.
  if (!instance) return out;
  // Each view keeps the address of its FieldInfo, so it must not outlive the type's field list.
  for (const platform::FieldInfo& f : instance.type->Fields())
    out.push_back({&f, KindOf(registry, f), f.Get(instance.pointer)});
  return out;
}

platform::Result<void> WriteField(const platform::TypeRegistry& registry, Component& component,
                                  std::string_view name, const platform::Value& value) {
  std::string error;
  if (!registry.SetField(component, name, value, &error)) return platform::Fail(std::move(error));
  return {};
}

std::string DescribeReference(const platform::ObjectReference& reference) {
  if (!reference.target) return "none";
  // This cast checks nothing at run time: the target must really be an Object for the dynamic_cast
  // below to work.
  const Object* object = static_cast<const Object*>(reference.target);
  // A component carries no name of its own: its object's says what it points at.
  if (const auto* component = dynamic_cast<const Component*>(object))
    return component->gameObject().name();
  return object->name().empty() ? "(unnamed)" : object->name();
}

}  // namespace velmora::engine
