/*
 * Answers questions about registered types by scanning the type registry. The type and assembly
 * queries wrap their scan in a lambda, so nothing is looked up until the returned sequence is
 * enumerated, and each enumeration scans again. The static method lookups run at once and return a
 * pointer or null. GetAllSubclasses for a single type feeds its registry's assembly list, itself a
 * lazy sequence, into the overload that does the matching.
 */
#include "util/reflection/reflection_utilities.h"

namespace velmora {
namespace {

using platform::TypeInfo;
using platform::TypeRegistry;

std::string_view Trim(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

bool IsGeneric(const TypeInfo& type) {
  return type.IsGenericDefinition() || type.GenericDefinition() != nullptr;
}

}  // namespace

ReflectionUtilities::TypeSequence ReflectionUtilities::GetAllSubclasses(const TypeInfo& baseType) {
  const TypeRegistry* registry = &baseType.Registry();
  return GetAllSubclasses(AssemblySequence([registry] { return registry->Assemblies(); }),
                          baseType);
}

ReflectionUtilities::TypeSequence ReflectionUtilities::GetAllSubclasses(AssemblySequence assemblies,
                                                                        const TypeInfo& baseType) {
  // Only the address is captured, here and in the other sequences, so the TypeInfo and its
  // registry must outlive every copy of the sequence.
  const TypeInfo* base = &baseType;
  return TypeSequence([assemblies = std::move(assemblies), base] {
    const bool generic = IsGeneric(*base);
    std::vector<const TypeInfo*> matches;
    for (const std::string& assembly : assemblies) {
      for (const TypeInfo* type : base->Registry().TypesIn(assembly)) {
        // A generic base is matched by comparing the direct base's definition pointer with it; a
        // plain base uses IsSubclassOf, which also covers deeper descendants. The null check comes
        // first because a type may have no base.
        const bool match = generic ? type->Base() != nullptr && IsGeneric(*type->Base()) &&
                                         type->Base()->GenericDefinition() == base
                                   : type->IsSubclassOf(*base);
        if (match) matches.push_back(type);
      }
    }
    return matches;
  });
}

ReflectionUtilities::TypeSequence ReflectionUtilities::GetTypesWithInterface(
    const TypeInfo& aInterfaceType) {
  const TypeInfo* target = &aInterfaceType;
  return TypeSequence([target] {
    std::vector<const TypeInfo*> matches;
    for (const TypeInfo* type : target->Registry().Types()) {
      if (type->IsA(*target)) matches.push_back(type);
    }
    return matches;
  });
}

ReflectionUtilities::AssemblySequence ReflectionUtilities::GetAssembliesByName(
    std::string name, const TypeRegistry& registry) {
  const TypeRegistry* source = &registry;
  return AssemblySequence([name = std::move(name), source] {
    std::vector<std::string> matches;
    for (const std::string& assembly : source->Assemblies()) {
      if (assembly.find(name) != std::string::npos) matches.push_back(assembly);
    }
    return matches;
  });
}

const platform::MethodInfo* ReflectionUtilities::GetStaticMethodFromDebugOptions(
    std::string_view methodName, const TypeRegistry& registry) {
  return GetStaticMethod(kDebugOptionsTypeName, methodName, registry);
}

const platform::MethodInfo* ReflectionUtilities::GetStaticMethod(
    std::string_view assemblyQualifiedName, std::string_view methodName,
    const TypeRegistry& registry) {
  const std::size_t comma = assemblyQualifiedName.find(',');
  // Splits at the first comma: "DebugOptions, velmora.game" gives "DebugOptions" and, once the
  // space is trimmed, "velmora.game". Without a comma the whole text is the type name.
  const std::string_view typeName = Trim(assemblyQualifiedName.substr(0, comma));
  const std::string_view assembly = comma == std::string_view::npos
                                        ? std::string_view{}
                                        : Trim(assemblyQualifiedName.substr(comma + 1));
  const TypeInfo* type = registry.Find(typeName);
  // An empty assembly part places no condition on the assembly; a given one must equal the type's
  // assembly exactly.
  if (type == nullptr || (!assembly.empty() && type->Assembly() != assembly)) return nullptr;

  const platform::MethodInfo* found = nullptr;
  for (const platform::MethodInfo& method : type->Methods()) {
    // Only the class's own statics: inherited ones belong to the base class.
    if (!method.isStatic || method.declaringType != type || method.name != methodName) continue;
    // The scan goes on after the first hit so that a second static method of the same name is
    // reported instead of the first being picked silently.
    if (found != nullptr) {
      throw AmbiguousMatchError("Ambiguous match found for '" + std::string(methodName) + "' in " +
                                type->Name() + ".");
    }
    found = &method;
  }
  return found;
}

}  // namespace velmora
