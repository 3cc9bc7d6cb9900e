/*
 * Holds the run-time side of the registry: lookup of types and enumerations by name or C++ type,
 * casts between registered types, and the conversions behind field values. The builders fill it
 * first through AddType and AddEnum; lookups afterwards only read. The vectors own the infos and
 * the maps point to them, so both must be updated together. Field and method access runs through
 * stored functions that report failure as false with a text, to which the outer levels add the
 * member's name.
 */
#include "platform/registry/type_registry.h"
#include "platform/errors/assert.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace velmora::platform {

// ---- codec helpers ----
namespace detail {

const EnumInfo* FindEnum(const TypeRegistry& registry, const std::type_info& type) {
  return registry.FindEnum(type);
}

std::string KindMismatch(ValueKind expected, const Value& got) {
  return "expected " + std::string(KindName(expected)) + ", got " +
         std::string(KindName(got.Kind()));
}

// Accepts a whole number within min to max and returns it as 64 raw bits, a negative one in two's
// complement. The lower bound is signed and the upper one unsigned, so one function can cover
// every integer type up to 64 bits.
bool ReadInteger(const Value& in, std::int64_t min, std::uint64_t max, ValueKind kind,
                 std::uint64_t& bits, std::string& error) {
  // Unsigned values are compared as unsigned, so one above the int64 maximum is not mistaken for a
  // negative number.
  if (const std::uint64_t* u = in.As<std::uint64_t>()) {
    if (*u > max) {
      error = "value " + std::to_string(*u) + " is out of range for " + std::string(KindName(kind));
      return false;
    }
    bits = *u;
    return true;
  }
  std::int64_t v = 0;
  if (!in.ToInt64(v)) {
    double d = 0;
    // A value that converts to double but not to int64 is a number of the wrong form, so the
    // message shows it; anything else is reported by its kind.
    if (in.ToDouble(d))
      error = "expected a whole number for " + std::string(KindName(kind)) + ", got " +
              ToDebugString(in);
    else
      error = KindMismatch(kind, in);
    return false;
  }
  // The sign test must come before the cast: -1 cast to unsigned would be the largest 64-bit
  // number and fail against max.
  if (v < min || (v > 0 && static_cast<std::uint64_t>(v) > max)) {
    error = "value " + std::to_string(v) + " is out of range for " + std::string(KindName(kind));
    return false;
  }
  bits = static_cast<std::uint64_t>(v);
  return true;
}

bool ReadFloating(const Value& in, ValueKind kind, double& out, std::string& error) {
  if (!in.ToDouble(out)) {
    error = KindMismatch(kind, in);
    return false;
  }
  return true;
}

bool ReadEnum(const EnumInfo* info, const Value& in, std::int64_t& out, std::string& error) {
  if (!info) {
    error = "the enumeration is not registered";
    return false;
  }
  if (const EnumValue* e = in.As<EnumValue>()) {
    // An enum value that carries no type is accepted on its number alone.
    if (e->type && e->type != info) {
      error = "expected a member of " + info->Name() + ", got one of " + e->type->Name();
      return false;
    }
    out = e->value;
    return true;
  }
  if (const std::string* s = in.As<std::string>()) {
    if (!info->Parse(*s, out)) {
      error = "'" + *s + "' is not a member of " + info->Name();
      return false;
    }
    return true;
  }
  std::int64_t v = 0;
  // A plain number is taken without checking that a member has it, so unnamed values and flag
  // combinations pass.
  if (in.ToInt64(v)) {
    out = v;
    return true;
  }
  error = KindMismatch(ValueKind::Enum, in);
  return false;
}

Value WriteRecord(const TypeRegistry& registry, const std::type_info& type, const void* instance) {
  const TypeInfo* info = registry.Find(type);
  VELMORA_ASSERT(info, "a record field's type is not registered");
  ValueRecord record;
  // If execution gets past the assertion, the result is an empty record without a type.
  if (!info) return Value(std::move(record));
  record.type = info;
  record.fields.reserve(info->Fields().size());
  for (const FieldInfo& f : info->Fields()) record.Add(f.name, f.Get(instance));
  return Value(std::move(record));
}

bool ReadRecord(const TypeRegistry& registry, const std::type_info& type, void* instance,
                const Value& in, std::string& error) {
  const TypeInfo* info = registry.Find(type);
  if (!info) {
    error = "the record type is not registered";
    return false;
  }
  const ValueRecord* record = in.As<ValueRecord>();
  if (!record) {
    error = KindMismatch(ValueKind::Record, in);
    return false;
  }
  // The input drives the loop, so fields it does not name keep what the instance already holds. If
  // a name occurs twice, the later value wins.
  for (const NamedValue& nv : record->fields) {
    const FieldInfo* f = info->FindField(nv.name);
    if (!f) {
      error = "unknown field '" + nv.name + "' of " + info->Name();
      return false;
    }
    std::string inner;
    if (!f->Set(instance, nv.value, &inner)) {
      error = "field '" + nv.name + "': " + inner;
      return false;
    }
  }
  return true;
}

}  // namespace detail

// ---- FieldInfo, MethodInfo ----

Value FieldInfo::Get(const void* instance) const {
  return read(instance, *registry);
}

bool FieldInfo::Set(void* instance, const Value& value, std::string* error) const {
  // The stored function needs a string to write to even when the caller passed no error pointer.
  std::string message;
  if (write(instance, value, *registry, message)) return true;
  if (error) *error = std::move(message);
  return false;
}

bool MethodInfo::Invoke(void* instance, std::string* error) const {
  if (parameter) {
    if (error) *error = "method '" + name + "' takes an argument";
    return false;
  }
  std::string message;
  // The null argument stands for "none given"; functions that expect one refuse it in
  // ReadArgument.
  if (call(instance, nullptr, *registry, message)) return true;
  if (error) *error = std::move(message);
  return false;
}

bool MethodInfo::Invoke(void* instance, const Value& argument, std::string* error) const {
  if (!parameter) {
    if (error) *error = "method '" + name + "' takes no argument";
    return false;
  }
  std::string message;
  if (call(instance, &argument, *registry, message)) return true;
  if (error) *error = "argument of '" + name + "': " + message;
  return false;
}

// ---- EnumInfo ----

std::vector<EnumMember> EnumInfo::MembersByValue() const {
  // Sorting a copy keeps members_ in declaration order, which FindByValue relies on to choose the
  // first of several names for one value.
  std::vector<EnumMember> sorted = members_;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const EnumMember& a, const EnumMember& b) { return a.value < b.value; });
  return sorted;
}

const EnumMember* EnumInfo::FindByName(std::string_view name) const {
  for (const EnumMember& m : members_)
    if (m.name == name) return &m;
  return nullptr;
}

const EnumMember* EnumInfo::FindByValue(std::int64_t value) const {
  for (const EnumMember& m : members_)
    if (m.value == value) return &m;
  return nullptr;
}

std::string EnumInfo::Format(std::int64_t value) const {
  // An exact match comes first, so a named combination or a named zero prints as its own name, not
  // as its parts.
  if (const EnumMember* m = FindByValue(value)) return m->name;
  if (flags_ && value > 0) {
    std::string out;
    std::int64_t covered = 0;
    // With A=1, B=2 and C=4, the value 5 gives "A, C". The value 9 covers only bit 1, so the text
    // is dropped and "9" is returned.
    for (const EnumMember& m : MembersByValue()) {
      // m & (m - 1) clears the lowest set bit, which leaves zero only for a single bit: 4 & 3 is
      // 0, but 6 & 5 is 4, so 6 is skipped.
      if (m.value <= 0 || (m.value & (m.value - 1)) != 0) continue;
      // The test against covered keeps a second name for the same bit out of the text.
      if ((value & m.value) == m.value && (covered & m.value) == 0) {
        if (!out.empty()) out += ", ";
        out += m.name;
        covered |= m.value;
      }
    }
    if (covered == value) return out;
  }
  return std::to_string(value);
}

bool EnumInfo::Parse(std::string_view text, std::int64_t& value) const {
  auto trim = [](std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
  };
  // For an enumeration without flags a comma is not a separator; the whole text must be one name.
  if (!flags_ || text.find(',') == std::string_view::npos) {
    const EnumMember* m = FindByName(trim(text));
    if (!m) return false;
    value = m->value;
    return true;
  }
  std::int64_t result = 0;
  while (true) {
    std::size_t comma = text.find(',');
    // On the last part comma is npos, and substr then takes all that remains. A trailing comma
    // leaves an empty part, which is looked up like any other name.
    std::string_view part = trim(text.substr(0, comma));
    const EnumMember* m = FindByName(part);
    if (!m) return false;
    result |= m->value;
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  // Stored only after every part was found, so a failed parse leaves the caller's value as it was.
  // With A=1 and C=4, "A, C" gives 5.
  value = result;
  return true;
}

// ---- TypeInfo ----

bool TypeInfo::IsA(const TypeInfo& other) const {
  if (this == &other) return true;
  // casts_ holds the direct base and the direct interfaces together, so the recursion also finds
  // an interface that only a base implements.
  for (const Cast& c : casts_)
    if (c.target->IsA(other)) return true;
  return false;
}

bool TypeInfo::IsSubclassOf(const TypeInfo& other) const {
  for (const TypeInfo* b = base_; b; b = b->base_)
    if (b == &other) return true;
  return false;
}

void TypeInfo::Delete(void* instance) const {
  // Interfaces and generic definitions have no delete function; for them this does nothing.
  if (instance && delete_) delete_(instance);
}

void* TypeInfo::CastTo(void* instance, const TypeInfo& target) const {
  if (!instance) return nullptr;
  if (this == &target) return instance;
  // Each step applies the cast for that one edge, because a base part may lie at a different
  // address than the whole object. This is why instance must point to exactly this type. When
  // several paths lead to the target, the first declared one is used.
  for (const Cast& c : casts_)
    if (void* p = c.target->CastTo(c.fn(instance), target)) return p;
  return nullptr;
}

const FieldInfo* TypeInfo::FindField(std::string_view name) const {
  for (const FieldInfo& f : fields_)
    if (f.name == name) return &f;
  return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view name) const {
  const MethodInfo* withParameter = nullptr;
  // InheritFrom puts inherited methods in front, so searching from the back meets the most derived
  // one first. A parameterless match ends the search at once, even when it is inherited and a
  // derived type declares the same name with an argument.
  for (auto it = methods_.rbegin(); it != methods_.rend(); ++it) {
    if (it->name != name) continue;
    if (!it->parameter) return &*it;
    if (!withParameter) withParameter = &*it;
  }
  return withParameter;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view name, bool withParameter) const {
  for (auto it = methods_.rbegin(); it != methods_.rend(); ++it)
    if (it->name == name && it->parameter.has_value() == withParameter) return &*it;
  return nullptr;
}

// ---- AssemblyBuilder ----

const TypeInfo& AssemblyBuilder::GenericDefinition(std::string name) {
  // With no C++ type the definition can be found by name only, and with no create function
  // CanCreate stays false.
  TypeInfo& info = registry_->AddType(name_, std::move(name), nullptr);
  info.genericDefinitionOnly_ = true;
  info.abstract_ = true;
  return info;
}

// ---- TypeRegistry ----

TypeRegistry::TypeRegistry() = default;
TypeRegistry::~TypeRegistry() = default;

TypeRegistry& TypeRegistry::Default() {
  // Built on the first call, so it does not depend on the order of static initialisers.
  static TypeRegistry registry;
  return registry;
}

std::optional<AssemblyBuilder> TypeRegistry::BeginAssembly(std::string name) {
  if (HasAssembly(name)) return std::nullopt;
  // The name is recorded before any type is added, so a repeated Register call made while the
  // assembly is still being filled also gets nothing.
  assemblies_.push_back(name);
  return AssemblyBuilder(*this, std::move(name));
}

bool TypeRegistry::HasAssembly(std::string_view name) const {
  return std::find(assemblies_.begin(), assemblies_.end(), name) != assemblies_.end();
}

TypeInfo& TypeRegistry::AddType(std::string_view assembly, std::string name,
                                const std::type_info* cppType) {
  VELMORA_ASSERT(!typesByName_.count(name), "a type of that name is registered already");
  VELMORA_ASSERT((!cppType || !typesByCpp_.count(std::type_index(*cppType))), "this C++ type is registered already");
  auto info = std::make_unique<TypeInfo>();
  info->name_ = std::move(name);
  info->assembly_ = std::string(assembly);
  info->cppType_ = cppType;
  info->registry_ = this;
  // The reference stays valid when the pointer moves into types_ and when that vector grows, since
  // the object itself stays in place.
  TypeInfo& ref = *info;
  // The key is read from the info because name has been moved from by now.
  typesByName_[ref.name_] = &ref;
  if (cppType) typesByCpp_[std::type_index(*cppType)] = &ref;
  types_.push_back(std::move(info));
  return ref;
}

EnumInfo& TypeRegistry::AddEnum(std::string_view assembly, std::string name,
                                const std::type_info& cppType) {
  VELMORA_ASSERT(!enumsByName_.count(name), "an enumeration of that name is registered already");
  auto info = std::make_unique<EnumInfo>();
  info->name_ = std::move(name);
  info->assembly_ = std::string(assembly);
  info->cppType_ = &cppType;
  EnumInfo& ref = *info;
  enumsByName_[ref.name_] = &ref;
  enumsByCpp_[std::type_index(cppType)] = &ref;
  enums_.push_back(std::move(info));
  return ref;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
  // The map is keyed by std::string and has no lookup by view, so a temporary string is needed.
  auto it = typesByName_.find(std::string(name));
  return it == typesByName_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(const std::type_info& type) const {
  auto it = typesByCpp_.find(std::type_index(type));
  return it == typesByCpp_.end() ? nullptr : it->second;
}

const EnumInfo* TypeRegistry::FindEnum(std::string_view name) const {
  auto it = enumsByName_.find(std::string(name));
  return it == enumsByName_.end() ? nullptr : it->second;
}

const EnumInfo* TypeRegistry::FindEnum(const std::type_info& type) const {
  auto it = enumsByCpp_.find(std::type_index(type));
  return it == enumsByCpp_.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::Types() const {
  std::vector<const TypeInfo*> out;
  out.reserve(types_.size());
  // types_ is in plain registration order, and two assemblies may be open at once; the outer loop
  // groups the types by assembly. A type whose assembly was never begun would be left out.
  for (const std::string& a : assemblies_)
    for (const auto& t : types_)
      if (t->assembly_ == a) out.push_back(t.get());
  return out;
}

std::vector<const TypeInfo*> TypeRegistry::TypesIn(std::string_view assembly) const {
  std::vector<const TypeInfo*> out;
  for (const auto& t : types_)
    if (t->assembly_ == assembly) out.push_back(t.get());
  return out;
}

std::vector<const EnumInfo*> TypeRegistry::EnumsIn(std::string_view assembly) const {
  std::vector<const EnumInfo*> out;
  for (const auto& e : enums_)
    if (e->assembly_ == assembly) out.push_back(e.get());
  return out;
}

std::vector<const TypeInfo*> TypeRegistry::SubclassesOf(const TypeInfo& base) const {
  std::vector<const TypeInfo*> out;
  // The list is built anew on each call, so types registered since the last one are included.
  for (const TypeInfo* t : Types())
    if (t->IsSubclassOf(base)) out.push_back(t);
  return out;
}

std::vector<const TypeInfo*> TypeRegistry::ImplementersOf(const TypeInfo& iface) const {
  std::vector<const TypeInfo*> out;
  // IsA also holds for the type itself, so iface appears in its own list, whereas SubclassesOf
  // leaves its base out.
  for (const TypeInfo* t : Types())
    if (t->IsA(iface)) out.push_back(t);
  return out;
}

}  // namespace velmora::platform
