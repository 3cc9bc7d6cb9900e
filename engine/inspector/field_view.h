#pragma once
// The inspector's model of a component: every field its type registers, read through the type
// registry and sorted into the kinds the inspector shows and edits differently. Writes go through
// the registry's setters, so an edit is checked as content is (a value of the wrong kind or out of
// range is refused and the field stays as it was).

#include <string>
#include <string_view>
#include <vector>

#include "platform/errors/result.h"
#include "platform/registry/type_registry.h"

namespace velmora::engine {

class Component;

enum class FieldKind {
  Bool,
  Integer,   ///< any integral kind
  Number,    ///< float, double
  Text,
  Vector,    ///< 2, 3 or 4 components, and rotations (shown as Euler degrees)
  Colour,
  Enum,
  Flags,     ///< an enumeration marked as flags: several members at once
  Curve,     ///< an AnimationCurve: its keys, drawn as a line
  Reference, ///< an object, component, template or asset; read only
  List,
  Record,    ///< a nested registered type
};

const char* FieldKindName(FieldKind kind);

struct FieldView {
  const platform::FieldInfo* field = nullptr;
  FieldKind kind = FieldKind::Record;
  platform::Value value;
};

/// The registered fields of `component` (by its dynamic type, base fields first) with their values
/// now; empty when the type is not registered.
std::vector<FieldView> ReadFields(const platform::TypeRegistry& registry, Component& component);

/// Writes field `name` of `component` through the registry; a failure when there is no such field
/// or the value does not fit it (the field then keeps its value).
[[nodiscard]] platform::Result<void> WriteField(const platform::TypeRegistry& registry,
                                                Component& component, std::string_view name,
                                                const platform::Value& value);

/// The kind of a field, from its shape.
FieldKind KindOf(const platform::TypeRegistry& registry, const platform::FieldInfo& field);

/// A reference's target as the inspector names it: its name, or "none".
std::string DescribeReference(const platform::ObjectReference& reference);

}  // namespace velmora::engine
