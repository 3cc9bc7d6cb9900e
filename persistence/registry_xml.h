#pragma once

#include <string>
#include <typeinfo>

#include <pugixml.hpp>

namespace velmora::registry_xml {

// The XML object form of records declared in the process's type registry
// (platform::TypeRegistry::Default()): one child element per field in declaration order, named
// after the field. Scalars are element text (booleans true/false, numbers in the shortest exact
// decimal form, enumerations by member name, flags as member names separated by blanks); vectors,
// quaternions and colours hold x/y/z/w or r/g/b/a elements; lists hold one element per item named
// after the item type ("int", "string", a record's type name, ...); nested records nest. References
// to engine objects cannot be stored. Reading matches elements by name, ignores unknown ones and
// keeps the defaults of missing ones.

/// The type's registered name. Throws std::runtime_error when the type is not registered.
[[nodiscard]] std::string RootName(const std::type_info& type);
/// Fills `element` with the fields of `instance` (a pointer to the exact registered type). Throws
/// std::runtime_error for unregistered types and fields that cannot be stored.
void WriteRecord(const std::type_info& type, const void* instance, pugi::xml_node element);
/// Reads `element` into `instance`; false when a value does not fit its field.
[[nodiscard]] bool ReadRecord(const std::type_info& type, void* instance, pugi::xml_node element);

}  // namespace velmora::registry_xml
