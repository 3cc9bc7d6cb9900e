#pragma once
// The type registry: every type that needs a name at run time.
//
// Types are grouped into assemblies (one per code module: "velmora.engine", "velmora.core",
// "velmora.game", ...). A type knows its base, the interfaces it implements, whether it can be
// created (default-constructible, not abstract), its fields in declaration order (base fields
// first) with their shapes, and its methods by name (parameterless or with one argument, member
// or static). Enumerations know their members (names and values) and whether they are flags.
//
// Registration is explicit: each library exposes one `RegisterXxxTypes(TypeRegistry&)` function
// that registers its dependencies' types first, then opens its assembly (a second call is a no-op):
//
//   void RegisterGameTypes(platform::TypeRegistry& registry) {
//     engine::RegisterEngineTypes(registry);
//     auto game = registry.BeginAssembly("velmora.game");
//     if (!game) return;                      // already registered
//     game->Type<Spinner>("Spinner");         // calls Spinner::Reflect(builder) when it exists
//     game->Enum<Mode>("Mode").Member("Slow", Mode::Slow).Member("Fast", Mode::Fast);
//   }
//
// and each type declares its fields and methods once, next to the type, in its .cpp:
//
//   void Spinner::Reflect(platform::TypeBuilder<Spinner>& t) {
//     t.Base<engine::Behaviour>()
//         .Field("speed", &Spinner::speed)
//         .Field("target", &Spinner::target)
//         .Method("Spin", &Spinner::Spin);
//   }
//
// Static self-registration is deliberately not used: the linker drops unreferenced objects from
// static libraries, and the order of static initialisers across libraries is unspecified.
//
// Instances are passed as `void*` pointing at the exact C++ type of the TypeInfo used (use
// InstanceOf to get that pointer from a base reference; it uses dynamic_cast<void*>).
// Threads: register on one thread before use; afterwards all lookups are read-only and may be
// called from any thread. TypeInfo, FieldInfo, MethodInfo and EnumInfo pointers stay valid for the
// registry's lifetime.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/registry/value.h"
#include "platform/registry/value_codec.h"
#include "platform/errors/assert.h"

namespace velmora::platform {

class TypeRegistry;
class TypeInfo;
template <class T>
class TypeBuilder;

/// One field of a type. `Get` copies it into a Value; `Set` converts a Value back into it.
struct FieldInfo {
  std::string name;
  ValueShape shape;
  const TypeInfo* declaringType = nullptr;  ///< where the field was declared (a base, maybe)
  const TypeRegistry* registry = nullptr;
  std::function<Value(const void* instance, const TypeRegistry&)> read;
  std::function<bool(void* instance, const Value&, const TypeRegistry&, std::string& error)> write;

  /// The field's value of `instance` (a pointer to the type whose Fields() this came from).
  Value Get(const void* instance) const;
  /// Writes `value` into the field; false (field unchanged, `error` set when given) on a value of
  /// the wrong kind or out of range.
  [[nodiscard]] bool Set(void* instance, const Value& value, std::string* error = nullptr) const;
};

/// One method callable by name. The return value, if any, is discarded.
struct MethodInfo {
  std::string name;
  const TypeInfo* declaringType = nullptr;
  const TypeRegistry* registry = nullptr;
  bool isStatic = false;
  std::optional<ValueShape> parameter;  ///< empty for a parameterless method
  std::function<bool(void* instance, const Value* argument, const TypeRegistry&, std::string&)>
      call;

  bool HasParameter() const { return parameter.has_value(); }
  /// Calls a parameterless method (instance ignored for static ones). False when the method takes
  /// an argument.
  [[nodiscard]] bool Invoke(void* instance, std::string* error = nullptr) const;
  /// Calls a one-argument method with `argument` converted to the parameter type. False when the
  /// method takes no argument or the argument has the wrong kind.
  [[nodiscard]] bool Invoke(void* instance, const Value& argument,
                            std::string* error = nullptr) const;
};

struct EnumMember {
  std::string name;
  std::int64_t value = 0;
};

/// A registered enumeration.
class EnumInfo {
 public:
  const std::string& Name() const { return name_; }
  const std::string& Assembly() const { return assembly_; }
  const std::type_info* CppType() const { return cppType_; }
  bool IsFlags() const { return flags_; }
  /// Size of the underlying integer in bytes, and whether it is signed.
  std::size_t StorageSize() const { return storageSize_; }
  bool IsSigned() const { return signed_; }

  /// Members in declaration order.
  const std::vector<EnumMember>& Members() const { return members_; }
  /// Members ascending by value (stable for equal values), the platform's member order.
  std::vector<EnumMember> MembersByValue() const;
  const EnumMember* FindByName(std::string_view name) const;  ///< exact, case-sensitive
  const EnumMember* FindByValue(std::int64_t value) const;    ///< first member with that value

  /// The member name; for flags not equal to one member, single-bit member names joined by ", ";
  /// otherwise the number in decimal.
  std::string Format(std::int64_t value) const;
  /// A member name, or for flags names joined by "," (blanks allowed). False when a name is
  /// unknown.
  [[nodiscard]] bool Parse(std::string_view text, std::int64_t& value) const;

 private:
  friend class TypeRegistry;
  friend class AssemblyBuilder;
  template <class E>
  friend class EnumBuilder;
  std::string name_;
  std::string assembly_;
  const std::type_info* cppType_ = nullptr;
  bool flags_ = false;
  std::size_t storageSize_ = 4;
  bool signed_ = true;
  std::vector<EnumMember> members_;
};

/// A registered type (class, record or interface).
class TypeInfo {
 public:
  const std::string& Name() const { return name_; }
  const std::string& Assembly() const { return assembly_; }
  /// The C++ type; null for an open generic definition registered by name only.
  const std::type_info* CppType() const { return cppType_; }
  const TypeInfo* Base() const { return base_; }
  /// Interfaces declared directly on this type (not those of its bases).
  const std::vector<const TypeInfo*>& Interfaces() const { return interfaces_; }
  bool IsInterface() const { return interface_; }
  bool IsAbstract() const { return abstract_; }
  bool IsGenericDefinition() const { return genericDefinitionOnly_; }
  /// For a closed generic (`BaseService<Foo>`), its open definition ("BaseService`1"); else null.
  const TypeInfo* GenericDefinition() const { return genericDefinition_; }

  /// Self, a base (any depth) or an implemented interface (of this type or a base or interface).
  bool IsA(const TypeInfo& other) const;
  /// A strict base in the class chain (interfaces not counted; false for self).
  bool IsSubclassOf(const TypeInfo& other) const;

  /// True when the registry can create it (default-constructible, not abstract).
  bool CanCreate() const { return static_cast<bool>(create_); }
  /// A new instance (heap, pointer to the exact type); null when it cannot be created. The caller
  /// owns it: release with Delete, or convert with CreateAs.
  void* Create() const { return create_ ? create_() : nullptr; }
  void Delete(void* instance) const;
  /// A new instance owned by a unique_ptr of base B (B must be a registered base or interface
  /// with a virtual destructor). Null when it cannot be created or is not a B.
  template <class B>
  std::unique_ptr<B> CreateAs() const;

  /// Converts `instance` (exact type) to a pointer to `target` (a base or interface); null when
  /// this type is not a `target`.
  void* CastTo(void* instance, const TypeInfo& target) const;
  const void* CastTo(const void* instance, const TypeInfo& target) const {
    return CastTo(const_cast<void*>(instance), target);
  }

  /// All fields, base fields first, each type's in declaration order.
  const std::vector<FieldInfo>& Fields() const { return fields_; }
  const FieldInfo* FindField(std::string_view name) const;
  /// All methods, base methods first.
  const std::vector<MethodInfo>& Methods() const { return methods_; }
  /// The most derived method of that name; prefers the parameterless form when both exist.
  const MethodInfo* FindMethod(std::string_view name) const;
  /// The most derived method of that name with (or without) a parameter.
  const MethodInfo* FindMethod(std::string_view name, bool withParameter) const;

  const TypeRegistry& Registry() const { return *registry_; }

 private:
  friend class TypeRegistry;
  friend class AssemblyBuilder;
  template <class T>
  friend class TypeBuilder;
  struct Cast {
    const TypeInfo* target;
    void* (*fn)(void*);
  };
  std::string name_;
  std::string assembly_;
  const std::type_info* cppType_ = nullptr;
  const TypeRegistry* registry_ = nullptr;
  const TypeInfo* base_ = nullptr;
  std::vector<const TypeInfo*> interfaces_;
  std::vector<Cast> casts_;  // direct base and interfaces
  bool interface_ = false;
  bool abstract_ = false;
  bool genericDefinitionOnly_ = false;
  const TypeInfo* genericDefinition_ = nullptr;
  void* (*create_)() = nullptr;
  void (*delete_)(void*) = nullptr;
  std::vector<FieldInfo> fields_;
  std::vector<MethodInfo> methods_;
};

/// An instance with its registered dynamic type.
struct Instance {
  const TypeInfo* type = nullptr;
  void* pointer = nullptr;
  explicit operator bool() const { return type && pointer; }
};

template <class E>
class EnumBuilder {
 public:
  explicit EnumBuilder(EnumInfo& info) : info_(info) {}
  EnumBuilder& Member(std::string name, E value) {
    info_.members_.push_back({std::move(name), static_cast<std::int64_t>(value)});
    return *this;
  }
  EnumBuilder& Flags() {
    info_.flags_ = true;
    return *this;
  }

 private:
  EnumInfo& info_;
};

namespace detail {
template <class T>
concept Reflectable = requires(TypeBuilder<T>& b) {
  T::Reflect(b);
};

template <class A>
using Param = std::remove_cvref_t<A>;

template <class F, class... Args>
void CallDiscard(F&& f, Args&&... args) {
  (void)std::invoke(std::forward<F>(f), std::forward<Args>(args)...);
}

template <class A>
bool ReadArgument(const Value* argument, const TypeRegistry& registry, Param<A>& out,
                  std::string& error) {
  if (!argument) {
    error = "missing argument";
    return false;
  }
  return ValueCodec<Param<A>>::Read(out, *argument, registry, error);
}
}  // namespace detail

/// Declares the base, interfaces, fields and methods of T. Obtained from AssemblyBuilder::Type.
template <class T>
class TypeBuilder {
 public:
  TypeBuilder(TypeRegistry& registry, TypeInfo& info) : registry_(registry), info_(info) {}

  /// The registered base class (registered before T). Its fields and methods come first.
  template <class B>
  TypeBuilder& Base();
  /// A registered interface T implements (registered before T).
  template <class I>
  TypeBuilder& Implements();
  /// Marks T as a closed form of an open generic definition (see
  /// AssemblyBuilder::GenericDefinition).
  TypeBuilder& GenericOf(const TypeInfo& definition) {
    info_.genericDefinition_ = &definition;
    return *this;
  }

  /// A field; `member` may be declared in T or a base of T. Its type needs a ValueCodec.
  template <class M, class C>
  TypeBuilder& Field(std::string name, M C::*member) {
    static_assert(std::is_base_of_v<C, T>, "the field must belong to T or a base of T");
    return FieldAt<M>(std::move(name), [member](T& object) -> M& { return object.*member; });
  }
  /// A field kept inside a member struct (`(object.*outer).*inner`), read and written as a field
  /// of T: a type that stores a description record reflects that record's fields by name.
  template <class M, class S, class C>
  TypeBuilder& Field(std::string name, S C::*outer, M S::*inner) {
    static_assert(std::is_base_of_v<C, T>, "the field must belong to T or a base of T");
    return FieldAt<M>(std::move(name),
                      [outer, inner](T& object) -> M& { return (object.*outer).*inner; });
  }

  /// A parameterless member method (any return type, discarded).
  template <class R, class C>
  TypeBuilder& Method(std::string name, R (C::*fn)()) {
    return AddMember(std::move(name), [fn](T& self) { detail::CallDiscard(fn, self); });
  }
  template <class R, class C>
  TypeBuilder& Method(std::string name, R (C::*fn)() const) {
    return AddMember(std::move(name), [fn](T& self) { detail::CallDiscard(fn, self); });
  }
  /// A one-argument member method; the argument type needs a ValueCodec.
  template <class R, class C, class A>
  TypeBuilder& Method(std::string name, R (C::*fn)(A)) {
    return AddMember1<A>(std::move(name), [fn](T& self, detail::Param<A>& arg) {
      detail::CallDiscard(fn, self, arg);
    });
  }
  template <class R, class C, class A>
  TypeBuilder& Method(std::string name, R (C::*fn)(A) const) {
    return AddMember1<A>(std::move(name), [fn](T& self, detail::Param<A>& arg) {
      detail::CallDiscard(fn, self, arg);
    });
  }
  /// A parameterless static method.
  template <class R>
  TypeBuilder& StaticMethod(std::string name, R (*fn)()) {
    MethodInfo m = NewMethod(std::move(name));
    m.isStatic = true;
    m.call = [fn](void*, const Value*, const TypeRegistry&, std::string&) {
      detail::CallDiscard(fn);
      return true;
    };
    AddMethod(std::move(m));
    return *this;
  }
  /// A one-argument static method.
  template <class R, class A>
  TypeBuilder& StaticMethod(std::string name, R (*fn)(A)) {
    MethodInfo m = NewMethod(std::move(name));
    m.isStatic = true;
    m.parameter = ValueCodec<detail::Param<A>>::Shape();
    m.call = [fn](void*, const Value* argument, const TypeRegistry& r, std::string& error) {
      detail::Param<A> arg{};
      if (!detail::ReadArgument<A>(argument, r, arg, error)) return false;
      detail::CallDiscard(fn, arg);
      return true;
    };
    AddMethod(std::move(m));
    return *this;
  }

  const TypeInfo& info() const { return info_; }

 private:
  template <class F>
  TypeBuilder& AddMember(std::string name, F f) {
    MethodInfo m = NewMethod(std::move(name));
    m.call = [f](void* instance, const Value*, const TypeRegistry&, std::string&) {
      f(*static_cast<T*>(instance));
      return true;
    };
    AddMethod(std::move(m));
    return *this;
  }
  template <class A, class F>
  TypeBuilder& AddMember1(std::string name, F f) {
    MethodInfo m = NewMethod(std::move(name));
    m.parameter = ValueCodec<detail::Param<A>>::Shape();
    m.call = [f](void* instance, const Value* argument, const TypeRegistry& r, std::string& error) {
      detail::Param<A> arg{};
      if (!detail::ReadArgument<A>(argument, r, arg, error)) return false;
      f(*static_cast<T*>(instance), arg);
      return true;
    };
    AddMethod(std::move(m));
    return *this;
  }
  MethodInfo NewMethod(std::string name) {
    MethodInfo m;
    m.name = std::move(name);
    m.declaringType = &info_;
    m.registry = &registry_;
    return m;
  }
  void AddField(FieldInfo f);
  // A field reached through `access(T&) -> M&`.
  template <class M, class Access>
  TypeBuilder& FieldAt(std::string name, Access access) {
    static_assert(HasValueCodec<M>, "the field's type has no ValueCodec");
    FieldInfo f;
    f.name = std::move(name);
    f.shape = ValueCodec<M>::Shape();
    f.declaringType = &info_;
    f.registry = &registry_;
    f.read = [access](const void* instance, const TypeRegistry& r) {
      // Reading only: the accessor takes a mutable object so that one serves both directions.
      return ValueCodec<M>::Write(access(*const_cast<T*>(static_cast<const T*>(instance))), r);
    };
    f.write = [access](void* instance, const Value& v, const TypeRegistry& r, std::string& error) {
      return ValueCodec<M>::Read(access(*static_cast<T*>(instance)), v, r, error);
    };
    AddField(std::move(f));
    return *this;
  }
  void AddMethod(MethodInfo m);
  void InheritFrom(const TypeInfo& parent, void* (*cast)(void*));

  TypeRegistry& registry_;
  TypeInfo& info_;
};

/// Registers the types of one assembly. Obtained from TypeRegistry::BeginAssembly.
class AssemblyBuilder {
 public:
  AssemblyBuilder(TypeRegistry& registry, std::string name)
      : registry_(&registry), name_(std::move(name)) {}
  const std::string& Name() const { return name_; }

  /// Registers class or record T under `name` (unique in the registry) and runs T::Reflect.
  template <class T>
  TypeBuilder<T> Type(std::string name);
  /// Registers interface I (an abstract class used as an interface).
  template <class I>
  TypeBuilder<I> Interface(std::string name);
  /// Registers enumeration E; add members in declaration order.
  template <class E>
  EnumBuilder<E> Enum(std::string name);
  /// Registers an open generic definition by name only (no C++ type), e.g. "BaseService`1".
  const TypeInfo& GenericDefinition(std::string name);

 private:
  TypeRegistry* registry_;
  std::string name_;
};

class TypeRegistry {
 public:
  TypeRegistry();
  ~TypeRegistry();
  TypeRegistry(const TypeRegistry&) = delete;
  TypeRegistry& operator=(const TypeRegistry&) = delete;

  /// The process's registry. It starts empty: main() (or a test) fills it by calling the
  /// libraries' Register functions. Code that can take a registry as a parameter should.
  static TypeRegistry& Default();

  /// Opens assembly `name` for registration; empty when it was registered already.
  std::optional<AssemblyBuilder> BeginAssembly(std::string name);
  bool HasAssembly(std::string_view name) const;
  /// Assembly names in the order they were begun.
  const std::vector<std::string>& Assemblies() const { return assemblies_; }

  const TypeInfo* Find(std::string_view name) const;
  const TypeInfo* Find(const std::type_info& type) const;
  template <class T>
  const TypeInfo* Find() const {
    return Find(typeid(T));
  }
  const EnumInfo* FindEnum(std::string_view name) const;
  const EnumInfo* FindEnum(const std::type_info& type) const;
  template <class E>
  const EnumInfo* FindEnum() const {
    return FindEnum(typeid(E));
  }

  /// Every type, assembly by assembly (in Assemblies() order), each in registration order.
  std::vector<const TypeInfo*> Types() const;
  std::vector<const TypeInfo*> TypesIn(std::string_view assembly) const;
  std::vector<const EnumInfo*> EnumsIn(std::string_view assembly) const;
  /// Types strictly derived from `base` (any depth), in Types() order.
  std::vector<const TypeInfo*> SubclassesOf(const TypeInfo& base) const;
  /// Types that are an `iface` (the interface itself, derived interfaces, abstract classes too).
  std::vector<const TypeInfo*> ImplementersOf(const TypeInfo& iface) const;

  /// The registered dynamic type of `object` and a pointer to it as that type; empty when the
  /// dynamic type is not registered.
  template <class T>
  Instance InstanceOf(T& object) const {
    if constexpr (std::is_polymorphic_v<T>) {
      const TypeInfo* type = Find(typeid(object));
      return type ? Instance{type, dynamic_cast<void*>(&object)} : Instance{};
    } else {
      const TypeInfo* type = Find(typeid(T));
      return type ? Instance{type, const_cast<void*>(static_cast<const void*>(&object))}
                  : Instance{};
    }
  }

  /// Reads field `name` of `object` (by its dynamic type); empty optional when unknown.
  template <class T>
  std::optional<Value> GetField(T& object, std::string_view name) const {
    Instance i = InstanceOf(object);
    if (!i) return std::nullopt;
    const FieldInfo* f = i.type->FindField(name);
    if (!f) return std::nullopt;
    return f->Get(i.pointer);
  }
  /// Writes field `name` of `object`; false when unknown or the value does not fit.
  template <class T>
  [[nodiscard]] bool SetField(T& object, std::string_view name, const Value& value,
                              std::string* error = nullptr) const {
    Instance i = InstanceOf(object);
    const FieldInfo* f = i ? i.type->FindField(name) : nullptr;
    if (!f) {
      if (error) *error = "unknown field '" + std::string(name) + "'";
      return false;
    }
    return f->Set(i.pointer, value, error);
  }

  // Used by the builders.
  TypeInfo& AddType(std::string_view assembly, std::string name, const std::type_info* cppType);
  EnumInfo& AddEnum(std::string_view assembly, std::string name, const std::type_info& cppType);

 private:
  std::vector<std::string> assemblies_;
  std::vector<std::unique_ptr<TypeInfo>> types_;
  std::vector<std::unique_ptr<EnumInfo>> enums_;
  std::unordered_map<std::string, const TypeInfo*> typesByName_;
  std::unordered_map<std::type_index, const TypeInfo*> typesByCpp_;
  std::unordered_map<std::string, const EnumInfo*> enumsByName_;
  std::unordered_map<std::type_index, const EnumInfo*> enumsByCpp_;
};

// ---- template definitions ----

template <class B>
std::unique_ptr<B> TypeInfo::CreateAs() const {
  const TypeInfo* target = registry_->Find<B>();
  VELMORA_ASSERT(target, "CreateAs: the base type is not registered");
  if (!target || !CanCreate() || !IsA(*target)) return nullptr;
  void* raw = Create();
  return std::unique_ptr<B>(static_cast<B*>(CastTo(raw, *target)));
}

template <class T>
template <class B>
TypeBuilder<T>& TypeBuilder<T>::Base() {
  static_assert(std::is_base_of_v<B, T>, "Base<B>: B must be a base class of T");
  const TypeInfo* parent = registry_.Find<B>();
  VELMORA_ASSERT(parent, "Base<B>: register the base type before its subclasses");
  VELMORA_ASSERT(!info_.base_, "Base<B>: a type has one registered base");
  info_.base_ = parent;
  InheritFrom(*parent, [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); });
  return *this;
}

template <class T>
template <class I>
TypeBuilder<T>& TypeBuilder<T>::Implements() {
  static_assert(std::is_base_of_v<I, T>, "Implements<I>: T must derive from I");
  const TypeInfo* iface = registry_.Find<I>();
  VELMORA_ASSERT(iface, "Implements<I>: register the interface before its implementers");
  info_.interfaces_.push_back(iface);
  InheritFrom(*iface, [](void* p) -> void* { return static_cast<I*>(static_cast<T*>(p)); });
  return *this;
}

template <class T>
void TypeBuilder<T>::AddField(FieldInfo f) {
  VELMORA_ASSERT(!info_.FindField(f.name), "a field of that name is declared already");
  info_.fields_.push_back(std::move(f));
}

template <class T>
void TypeBuilder<T>::AddMethod(MethodInfo m) {
  info_.methods_.push_back(std::move(m));
}

template <class T>
void TypeBuilder<T>::InheritFrom(const TypeInfo& parent, void* (*cast)(void*)) {
  info_.casts_.push_back({&parent, cast});
  // Inherited members come first, composed with the cast to the parent.
  std::vector<FieldInfo> fields;
  for (const FieldInfo& pf : parent.fields_) {
    if (info_.FindField(pf.name)) continue;  // already inherited through another path
    FieldInfo f = pf;
    f.read = [cast, read = pf.read](const void* instance, const TypeRegistry& r) {
      return read(cast(const_cast<void*>(instance)), r);
    };
    f.write = [cast, write = pf.write](void* instance, const Value& v, const TypeRegistry& r,
                                       std::string& error) {
      return write(cast(instance), v, r, error);
    };
    fields.push_back(std::move(f));
  }
  info_.fields_.insert(info_.fields_.begin(), std::make_move_iterator(fields.begin()),
                       std::make_move_iterator(fields.end()));
  std::vector<MethodInfo> methods;
  for (const MethodInfo& pm : parent.methods_) {
    MethodInfo m = pm;
    if (!pm.isStatic) {
      m.call = [cast, call = pm.call](void* instance, const Value* argument, const TypeRegistry& r,
                                      std::string& error) {
        return call(cast(instance), argument, r, error);
      };
    }
    methods.push_back(std::move(m));
  }
  info_.methods_.insert(info_.methods_.begin(), std::make_move_iterator(methods.begin()),
                        std::make_move_iterator(methods.end()));
}

template <class T>
TypeBuilder<T> AssemblyBuilder::Type(std::string name) {
  TypeInfo& info = registry_->AddType(name_, std::move(name), &typeid(T));
  info.abstract_ = std::is_abstract_v<T>;
  if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
    info.create_ = []() -> void* { return new T(); };
  }
  info.delete_ = [](void* p) { delete static_cast<T*>(p); };
  TypeBuilder<T> builder(*registry_, info);
  if constexpr (detail::Reflectable<T>) T::Reflect(builder);
  return builder;
}

template <class I>
TypeBuilder<I> AssemblyBuilder::Interface(std::string name) {
  TypeInfo& info = registry_->AddType(name_, std::move(name), &typeid(I));
  info.interface_ = true;
  info.abstract_ = true;
  TypeBuilder<I> builder(*registry_, info);
  if constexpr (detail::Reflectable<I>) I::Reflect(builder);
  return builder;
}

template <class E>
EnumBuilder<E> AssemblyBuilder::Enum(std::string name) {
  static_assert(std::is_enum_v<E>, "Enum<E>: E must be an enumeration");
  EnumInfo& info = registry_->AddEnum(name_, std::move(name), typeid(E));
  info.storageSize_ = sizeof(E);
  info.signed_ = std::is_signed_v<std::underlying_type_t<E>>;
  return EnumBuilder<E>(info);
}

}  // namespace velmora::platform
