#pragma once
// Editor annotations: plain data for editor tooling, with no effect at run time.
//
// FoldoutGroupAttribute and PropertyAttribute stand for the inspector's foldout group and the
// engine's property-drawer annotation that the three annotations build on.

#include <optional>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <utility>

namespace velmora {

/// How the inspector shows a message next to a field.
enum class InfoMessageType { None = 0, Info = 1, Warning = 2, Error = 3 };

/// Groups fields under a titled, collapsible heading.
struct FoldoutGroupAttribute {
  std::string groupName;
  bool expanded = false;
  int order = 0;

  FoldoutGroupAttribute(std::string name, bool isExpanded, int groupOrder)
      : groupName(std::move(name)), expanded(isExpanded), order(groupOrder) {}
};

/// Marks a field for a custom property drawer.
struct PropertyAttribute {
  int order = 0;
};

/// A reference to another object in the scene, shown in the "Scene Links " group. Unless
/// Optional, an empty reference is flagged with ErrorMessage as an error.
struct SceneLinkAttribute : FoldoutGroupAttribute {
  static constexpr const char* kGroupTitle = "Scene Links ";

  bool Optional = false;
  std::optional<std::string> ErrorMessage;
  InfoMessageType MessageType = InfoMessageType::Error;

  explicit SceneLinkAttribute(int order = 0) : FoldoutGroupAttribute(kGroupTitle, false, order) {}
  SceneLinkAttribute(bool expanded, int order)
      : FoldoutGroupAttribute(kGroupTitle, expanded, order) {}
};

/// The annotated field works with the array field named propertyArrayName.
struct ArrayActionAttribute : PropertyAttribute {
  std::string propertyArrayName;
  explicit ArrayActionAttribute(std::string arrayName) : propertyArrayName(std::move(arrayName)) {}
};

/// The annotated field works with the enumeration enumType.
struct EnumActionAttribute : PropertyAttribute {
  std::type_index enumType;
  explicit EnumActionAttribute(const std::type_info& type) : enumType(type) {}
};

}  // namespace velmora
