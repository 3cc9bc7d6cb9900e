#pragma once
// ReflectionUtilities: finds types at run time in the type registry -- subclasses, implementers of
// an interface, assemblies (code modules) by name, and a public static method of the debug
// console's options class by name, so that framework code can offer actions to the debug console
// without depending on it.
//
// An assembly is a code module of the registry ("velmora.core"); its name serves as its module
// file name. The sequences are evaluated when enumerated, every time anew, assembly by assembly
// in registration order and each assembly's types in registration order. Lookups are read-only
// and may run on any thread once registration is over (see type_registry.h).

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/errors/assert.h"
#include "platform/registry/type_registry.h"
#include "util/reflection/lazy_sequence.h"

namespace velmora {

/// Several public static methods of the name asked for exist (overloads); which one is meant is
/// not decidable by name.
class AmbiguousMatchError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ReflectionUtilities {
 public:
  using TypeSequence = LazySequence<const platform::TypeInfo*>;
  using AssemblySequence = LazySequence<std::string>;

  /// The debug console's options class, by assembly-qualified name: the class name, a comma and
  /// the game's main code module.
  static constexpr std::string_view kDebugOptionsTypeName = "DebugOptions, velmora.game";

  /// Every type, in every assembly of T's registry, derived from T (directly or further down; T
  /// itself does not match). T must be registered.
  template <class T>
  static TypeSequence GetAllSubclasses(
      const platform::TypeRegistry& registry = platform::TypeRegistry::Default()) {
    const platform::TypeInfo* type = registry.Find<T>();
    VELMORA_ASSERT(type != nullptr, "GetAllSubclasses: the base type is not registered");
    return GetAllSubclasses(*type);
  }
  /// The same over every assembly of baseType's registry.
  static TypeSequence GetAllSubclasses(const platform::TypeInfo& baseType);
  /// The same over the given assemblies, in their order. When baseType is an open generic
  /// definition ("BaseService`1") the test is instead: the type's direct base is a closed form of
  /// baseType. (So a closed generic given as baseType matches nothing, and indirect subclasses of
  /// a closed form do not match.)
  static TypeSequence GetAllSubclasses(AssemblySequence assemblies,
                                       const platform::TypeInfo& baseType);
  static TypeSequence GetAllSubclasses(std::vector<std::string> assemblies,
                                       const platform::TypeInfo& baseType) {
    return GetAllSubclasses(AssemblySequence::Of(std::move(assemblies)), baseType);
  }

  /// Every type, in every assembly, that is an aInterfaceType: the interface itself, interfaces
  /// derived from it, and abstract classes included.
  template <class T>
  static TypeSequence GetTypesWithInterface(
      const platform::TypeRegistry& registry = platform::TypeRegistry::Default()) {
    const platform::TypeInfo* type = registry.Find<T>();
    VELMORA_ASSERT(type != nullptr, "GetTypesWithInterface: the interface type is not registered");
    return GetTypesWithInterface(*type);
  }
  static TypeSequence GetTypesWithInterface(const platform::TypeInfo& aInterfaceType);

  /// The assemblies whose name contains `name` (case-sensitive).
  static AssemblySequence GetAssembliesByName(
      std::string name, const platform::TypeRegistry& registry = platform::TypeRegistry::Default());

  /// The public static method `methodName` (exact, case-sensitive) declared by the debug console's
  /// options class; null when the class is not in this build or declares no such method. Throws
  /// AmbiguousMatchError when it declares several static methods of that name.
  static const platform::MethodInfo* GetStaticMethodFromDebugOptions(
      std::string_view methodName,
      const platform::TypeRegistry& registry = platform::TypeRegistry::Default());

  /// The same lookup for any class given by assembly-qualified name ("Name, assembly").
  static const platform::MethodInfo* GetStaticMethod(std::string_view assemblyQualifiedName,
                                                     std::string_view methodName,
                                                     const platform::TypeRegistry& registry);
};

}  // namespace velmora
