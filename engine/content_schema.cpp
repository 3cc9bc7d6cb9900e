/*
 * Writes two things from the type registry: JSON Schemas for scene, object template and asset
 * files, and a plain text list of the same types with their fields and defaults. For the schemas
 * one SchemaWriter walks the fields of the creatable types and gathers the records and enums it
 * meets into a shared $defs table. ObjectDefs adds the fixed shapes of objects, overrides and
 * slots, which refer to entries by name. The table may be taken out only after the last type was
 * walked, and is then copied into the three schemas, so that each stands alone.
 */
#include "engine/content_schema.h"

// Each field's schema follows what the content loader's converter accepts for its shape, so a file
// the schema passes is one the loader reads (references and layer names aside: whether an id, a
// path or a layer exists is the loader's to say).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string_view>

#include "engine/component.h"
#include "engine/layers.h"
#include "engine/scriptable_object.h"

namespace velmora::engine {

namespace {

using json = nlohmann::ordered_json;
using platform::ValueKind;
using platform::ValueShape;

constexpr std::string_view kDialect = "https://json-schema.org/draft/2020-12/schema";

// Joins prefix and name with a dot, so "fields" and "Door" give "fields.Door". The prefix keeps a
// record and an enum of the same name in separate entries.
std::string DefName(std::string_view prefix, const std::string& name) {
  std::string out(prefix);
  out += '.';
  out += name;
  return out;
}

// The entry need not exist yet when the reference is written, which lets records refer to
// themselves and to the kind.* entries that TakeDefs adds last.
json Ref(const std::string& def) { return json{{"$ref", "#/$defs/" + def}}; }

// Equal bounds fix the length: (3, 3) takes exactly three numbers, (3, 4) takes three or four.
json NumberArray(std::size_t min, std::size_t max) {
  return json{{"type", "array"},
              {"items", {{"type", "number"}}},
              {"minItems", min},
              {"maxItems", max}};
}

// Walks the shapes of the fields it is asked for and collects the records and enumerations they
// reach into `$defs`, each once.
class SchemaWriter {
 public:
  explicit SchemaWriter(const platform::TypeRegistry& registry) : registry_(registry) {}

  // Maps one shape to a schema and recurses through list elements and record fields. Where the
  // registry does not know a record or enum type the result is an empty object, which in JSON
  // Schema accepts any value.
  json Field(const ValueShape& shape) {
    switch (shape.kind) {
      // The shape that ValueCodec<Value> reports, as for the constant argument of a persistent
      // call: null or a single scalar, no arrays or objects.
      case ValueKind::None:
        return json{{"type", json::array({"null", "boolean", "number", "string"})}};
      case ValueKind::Bool:
        return json{{"type", "boolean"}};
      case ValueKind::UInt8:
      case ValueKind::Int32:
      case ValueKind::UInt32:
      case ValueKind::Int64:
      case ValueKind::UInt64: {
        json integer = Integer(shape.kind);
        // A LayerMask has an integer kind, so only its C++ type tells it apart from a plain
        // number. It may also be written as a list of strings.
        if (shape.type && *shape.type == typeid(LayerMask)) {
          return json{{"anyOf", json::array({integer, {{"type", "array"},
                                                       {"items", {{"type", "string"}}}}})}};
        }
        return integer;
      }
      case ValueKind::Float:
      case ValueKind::Double:
        return json{{"type", "number"}};
      case ValueKind::String:
        return json{{"type", "string"}};
      case ValueKind::Enum:
        return EnumRef(shape);
      case ValueKind::Vector2:
        return NumberArray(2, 2);
      case ValueKind::Vector3:
        return NumberArray(3, 3);
      case ValueKind::Vector4:
        return NumberArray(4, 4);
      case ValueKind::Quaternion:
        return Ref("kind.rotation");
      case ValueKind::Color:
        return Ref("kind.colour");
      case ValueKind::List: {
        json list{{"type", "array"}};
        if (shape.element) list["items"] = Field(*shape.element);
        return list;
      }
      case ValueKind::Record: {
        const platform::TypeInfo* type = shape.type ? registry_.Find(*shape.type) : nullptr;
        if (!type) return json::object();
        return Ref(Fields(*type));
      }
      case ValueKind::Reference:
        return Ref("kind.reference");
    }
    return json::object();
  }

  /// The name of the `$defs` entry holding the fields object of `type`, added on first use.
  std::string Fields(const platform::TypeInfo& type) {
    const std::string def = DefName("fields", type.Name());
    // An entry found here may still be the empty placeholder of a record under construction, and
    // returning its name is enough, since a reference needs nothing more. For a Node that holds a
    // list of Node, the inner call stops here.
    if (!defs_.contains(def)) {
      defs_[def] = json::object();  // placed first: a record may hold itself (a tree of nodes)
      json properties = json::object();
      for (const platform::FieldInfo& field : type.Fields()) {
        properties[field.name] = Field(field.shape);
      }
      // Looked up again instead of keeping a reference from above: the nested Field calls may add
      // entries, and ordered_json stores its members in a vector that can move. Closing the object
      // makes a misspelt field fail, as it does in the loader.
      defs_[def] = json{{"type", "object"},
                        {"properties", std::move(properties)},
                        {"additionalProperties", false}};
    }
    return def;
  }

  // Adds the kind.* entries that Field refers to by name, then moves the table out. Call it once,
  // after the last Field or Fields call, because the writer's table is not usable afterwards.
  json TakeDefs() {
    defs_["kind.rotation"] = json{
        {"description", "[x, y, z] Euler degrees or an [x, y, z, w] quaternion"},
        {"anyOf", json::array({NumberArray(3, 3), NumberArray(4, 4)})}};
    defs_["kind.colour"] = json{
        {"description", "\"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b(, a)] in 0..1"},
        {"anyOf", json::array({{{"type", "string"},
                                {"pattern", "^#([0-9a-fA-F]{6}|[0-9a-fA-F]{8})$"}},
                               NumberArray(3, 4)})}};
    json forms = json::array();
    // Each form allows one key and requires it, so an object with both "ref" and "asset" fits none
    // of the three.
    for (const char* key : {"ref", "template", "asset"}) {
      forms.push_back(json{{"type", "object"},
                           {"properties", {{key, {{"type", "string"}}}}},
                           {"required", json::array({key})},
                           {"additionalProperties", false}});
    }
    defs_["kind.reference"] = json{
        {"description", "{\"ref\": id in this file}, {\"template\": path}, {\"asset\": path} or null"},
        {"anyOf", json::array({json{{"type", "null"}}, forms[0], forms[1], forms[2]})}};
    return std::move(defs_);
  }

 private:
  // Bounds follow the C++ type, so 256 fails for a UInt8 field. UInt64 gets only a lower bound and
  // Int64 none.
  static json Integer(ValueKind kind) {
    json j{{"type", "integer"}};
    switch (kind) {
      case ValueKind::UInt8:
        j["minimum"] = 0;
        j["maximum"] = 255;
        break;
      case ValueKind::Int32:
        j["minimum"] = std::numeric_limits<std::int32_t>::min();
        j["maximum"] = std::numeric_limits<std::int32_t>::max();
        break;
      case ValueKind::UInt32:
        j["minimum"] = 0;
        j["maximum"] = std::numeric_limits<std::uint32_t>::max();
        break;
      case ValueKind::UInt64:
        j["minimum"] = 0;
        break;
      default:
        break;
    }
    return j;
  }

  json EnumRef(const ValueShape& shape) {
    const platform::EnumInfo* info = shape.type ? registry_.FindEnum(*shape.type) : nullptr;
    if (!info) return json::object();
    const std::string def = DefName("enum", info->Name());
    if (!defs_.contains(def)) {
      json names = json::array();
      for (const platform::EnumMember& m : info->Members()) names.push_back(m.name);
      json member{{"enum", names}};
      // A flags enum takes one member name or a list of names, a plain enum one name only. Both
      // branches list names, so a number does not pass.
      defs_[def] = info->IsFlags()
                       ? json{{"anyOf", json::array({member, {{"type", "array"},
                                                              {"items", member}}})}}
                       : member;
    }
    return Ref(def);
  }

  const platform::TypeRegistry& registry_;
  json defs_ = json::object();
};

// The types a file may name: derived from base, creatable and not interfaces. An unregistered base
// gives an empty list. Sorting by name keeps the output the same whatever order the types were
// registered in.
std::vector<const platform::TypeInfo*> Creatable(const platform::TypeRegistry& registry,
                                                 const platform::TypeInfo* base) {
  std::vector<const platform::TypeInfo*> out;
  if (!base) return out;
  for (const platform::TypeInfo* type : registry.Types()) {
    if (type->IsA(*base) && type->CanCreate() && !type->IsInterface()) out.push_back(type);
  }
  std::sort(out.begin(), out.end(),
            [](const auto* a, const auto* b) { return a->Name() < b->Name(); });
  return out;
}

// `{"type": name, "fields": {...}}` of one of `types`: the type names the fields object to check.
json TypedFields(SchemaWriter& writer, const std::vector<const platform::TypeInfo*>& types) {
  // The result is no schema itself but two parts for the caller: names for the "enum" of "type",
  // cases for its "allOf".
  json names = json::array();
  json cases = json::array();
  for (const platform::TypeInfo* type : types) {
    names.push_back(type->Name());
    // A case whose "if" does not match passes, so only the case for the given type constrains
    // "fields". With "type" absent each "if" would match, so the schema that uses the cases has to
    // make "type" required.
    cases.push_back(json{{"if", {{"properties", {{"type", {{"const", type->Name()}}}}}}},
                         {"then", {{"properties", {{"fields", Ref(writer.Fields(*type))}}}}}});
  }
  return json{{"names", std::move(names)}, {"cases", std::move(cases)}};
}

// `componentFields`: each component type's name -> the schema of its fields object.
json ObjectDefs(const json& componentFields) {
  json transform{{"type", "object"},
                 {"properties",
                  {{"position", NumberArray(3, 3)},
                   {"rotation", Ref("kind.rotation")},
                   {"scale", NumberArray(3, 3)}}},
                 {"additionalProperties", false}};
  json layer{{"anyOf", json::array({{{"type", "string"}},
                                    {{"type", "integer"}, {"minimum", 0},
                                     {"maximum", kLayerCount - 1}}})}};
  json common{{"id", {{"type", "string"}, {"minLength", 1}}},
              {"name", {{"type", "string"}}},
              {"tag", {{"type", "string"}}},
              {"layer", layer},
              {"active", {{"type", "boolean"}}},
              {"transform", transform}};
  json plain{{"type", "object"}, {"properties", common}, {"additionalProperties", false}};
  // A plain object lists components to create, while an instance below maps type names to fields,
  // as Builder::Object reads them.
  plain["properties"]["components"] = {{"type", "array"}, {"items", Ref("component")}};
  plain["properties"]["children"] = {{"type", "array"}, {"items", Ref("object")}};
  // Keeps the two alternatives apart: an object with "template" can match only the instance form.
  plain["not"] = {{"required", json::array({"template"})}};
  json instance{{"type", "object"},
                {"properties", common},
                {"required", json::array({"template"})},
                {"additionalProperties", false}};
  instance["properties"]["template"] = {{"type", "string"}, {"minLength", 1}};
  instance["properties"]["components"] = {
      {"description", "a component type of the template's root -> the fields to set"},
      {"type", "object"},
      {"properties", componentFields},
      {"additionalProperties", false}};
  // A scene that extends another changes the base's objects by their name paths; a component
  // is named by its type (its fields checked as the type's) or by its id.
  json components{{"description", "component type or id -> the fields to set"},
                  {"type", "object"},
                  {"properties", componentFields},
                  {"additionalProperties", {{"type", "object"}}}};
  // Lists the keys that ApplyOverride accepts; "id", "name" and "template" are not among them, so
  // an override cannot change them.
  json override{{"type", "object"},
                {"properties",
                 {{"tag", common["tag"]},
                  {"layer", layer},
                  {"active", common["active"]},
                  {"transform", transform},
                  {"components", std::move(components)},
                  {"children", {{"type", "array"}, {"items", Ref("object")}}}}},
                {"additionalProperties", false}};
  json slot{{"description", "where the objects of a scene that extends this one go"},
            {"type", "object"},
            {"properties", {{"slot", {{"const", true}}}}},
            {"required", json::array({"slot"})},
            {"additionalProperties", false}};
  return json{{"object",
               {{"description", "an object, or a copy of a template"},
                {"anyOf", json::array({plain, instance})}}},
              {"override", std::move(override)},
              {"slot", std::move(slot)}};
}

// ordered_json keeps insertion order, so the dialect and title come first in the written file and
// $defs last. The members of body are copied to the top level between them.
json Schema(const char* title, json body, json defs) {
  json schema{{"$schema", kDialect}, {"title", title}};
  for (auto& [key, value] : body.items()) schema[key] = value;
  schema["$defs"] = std::move(defs);
  return schema;
}

// --- the catalogue ---------------------------------------------------------------------------

std::string KindText(const platform::TypeRegistry& registry, const ValueShape& shape) {
  // Lists recurse, so a list of references reads "list of reference"; an enum, record or element
  // that cannot be resolved shows as "?".
  switch (shape.kind) {
    case ValueKind::Enum: {
      const platform::EnumInfo* info = shape.type ? registry.FindEnum(*shape.type) : nullptr;
      return std::string(info && info->IsFlags() ? "flags " : "enum ") +
             (info ? info->Name() : "?");
    }
    case ValueKind::List:
      return "list of " + (shape.element ? KindText(registry, *shape.element) : "?");
    case ValueKind::Record: {
      const platform::TypeInfo* type = shape.type ? registry.Find(*shape.type) : nullptr;
      return "record " + (type ? type->Name() : "?");
    }
    case ValueKind::Reference:
      return "reference";
    case ValueKind::Quaternion:
      return "rotation";
    case ValueKind::Color:
      return "colour";
    case ValueKind::None:
      return "any";
    default:
      if (shape.type && *shape.type == typeid(LayerMask)) return "layer mask";
      return std::string(platform::KindName(shape.kind));
  }
}

std::string Number(double v) {
  char text[32];
  // Seven significant digits hide the noise of widening a float to double: 0.1f prints as 0.1, not
  // 0.10000000149. Even a long result such as -1.234567e-308 fits the buffer.
  std::snprintf(text, sizeof text, "%.7g", v);
  return text;
}

// A default as a content file would write it, kept short.
std::string DefaultText(const platform::Value& value) {
  std::string text;
  // std::visit needs a matching overload for each type the storage can hold. The visitor writes
  // through a reference into text, and lists, records and references are shortened: a list of
  // three gives "[3 items]".
  struct Visitor {
    std::string& out;
    void operator()(std::monostate) { out = "null"; }
    void operator()(bool b) { out = b ? "true" : "false"; }
    void operator()(const std::string& s) { out = json(s).dump(); }
    void operator()(const platform::EnumValue& e) {
      out = e.type ? json(e.type->Format(e.value)).dump() : std::to_string(e.value);
    }
    void operator()(const glm::vec2& v) { out = "[" + Number(v.x) + ", " + Number(v.y) + "]"; }
    void operator()(const glm::vec3& v) {
      out = "[" + Number(v.x) + ", " + Number(v.y) + ", " + Number(v.z) + "]";
    }
    void operator()(const glm::vec4& v) {
      out = "[" + Number(v.x) + ", " + Number(v.y) + ", " + Number(v.z) + ", " + Number(v.w) + "]";
    }
    // Written x, y, z, w, the order in which content files give a quaternion.
    void operator()(const glm::quat& q) {
      out = "[" + Number(q.x) + ", " + Number(q.y) + ", " + Number(q.z) + ", " + Number(q.w) + "]";
    }
    void operator()(const platform::Color& c) {
      out = "[" + Number(c.r) + ", " + Number(c.g) + ", " + Number(c.b) + ", " + Number(c.a) + "]";
    }
    void operator()(const platform::ValueList& l) {
      out = l.empty() ? "[]" : "[" + std::to_string(l.size()) + " items]";
    }
    void operator()(const platform::ValueRecord&) { out = "{...}"; }
    void operator()(const platform::ObjectReference& r) { out = r.target ? "(set)" : "null"; }
    void operator()(float f) { out = Number(f); }
    void operator()(double d) { out = Number(d); }
    void operator()(std::uint8_t v) { out = std::to_string(v); }
    void operator()(std::int32_t v) { out = std::to_string(v); }
    void operator()(std::uint32_t v) { out = std::to_string(v); }
    void operator()(std::int64_t v) { out = std::to_string(v); }
    void operator()(std::uint64_t v) { out = std::to_string(v); }
  };
  std::visit(Visitor{text}, value.storage());
  return text;
}

// Deletes an instance made by TypeInfo::Create through the type that made it.
struct Made {
  const platform::TypeInfo* type;
  void* instance;
  ~Made() {
    if (instance) type->Delete(instance);
  }
};

void DescribeType(const platform::TypeRegistry& registry, const platform::TypeInfo& type,
                  const char* form, std::set<const platform::EnumInfo*>& enums,
                  std::ostringstream& out) {
  out << type.Name() << "  (" << form << ", " << type.Assembly();
  if (type.Base()) out << ", base " << type.Base()->Name();
  out << ")\n";
  // A newly made instance supplies the defaults: each field is read from it. If Create gives none,
  // the fields are listed without a value. The instance is deleted when the function returns.
  Made made{&type, type.Create()};
  bool any = false;
  for (const platform::FieldInfo& field : type.Fields()) {
    any = true;
    out << "  " << field.name << ": " << KindText(registry, field.shape);
    if (made.instance) out << " = " << DefaultText(field.Get(made.instance));
    out << "\n";
    // Gathers enums for the list that the caller prints at the end, where each appears once
    // however many fields use it.
    if (field.shape.kind == ValueKind::Enum && field.shape.type) {
      if (const platform::EnumInfo* info = registry.FindEnum(*field.shape.type)) enums.insert(info);
    }
  }
  if (!any) out << "  (no fields)\n";
}

}  // namespace

ContentSchemas MakeContentSchemas(const platform::TypeRegistry& registry) {
  SchemaWriter writer(registry);
  const auto components = Creatable(registry, registry.Find<Component>());
  const auto assets = Creatable(registry, registry.Find<ScriptableObject>());

  json componentCases = TypedFields(writer, components);
  json component{{"type", "object"},
                 {"properties",
                  {{"type", {{"enum", componentCases["names"]}}},
                   {"id", {{"type", "string"}, {"minLength", 1}}},
                   {"enabled", {{"type", "boolean"}}},
                   {"fields", {{"type", "object"}}}}},
                 {"required", json::array({"type"})},
                 {"additionalProperties", false},
                 {"allOf", componentCases["cases"]}};
  json componentFields = json::object();
  for (const platform::TypeInfo* type : components)
    componentFields[type->Name()] = Ref(writer.Fields(*type));
  json objectDefs = ObjectDefs(componentFields);

  json assetCases = TypedFields(writer, assets);
  json assetBody{{"type", "object"},
                 {"properties",
                  {{"type", {{"enum", assetCases["names"]}}}, {"fields", {{"type", "object"}}}}},
                 {"required", json::array({"type"})},
                 {"additionalProperties", false},
                 {"allOf", assetCases["cases"]}};

  // Taken after both TypedFields calls, so the one table holds the fields of components and assets
  // alike.
  json defs = writer.TakeDefs();
  // The tables grow by copying: assets use the base table, templates add component and object,
  // scenes add override and slot as well. Each schema resolves its references within its own
  // $defs.
  json objectDefsAll = defs;
  objectDefsAll["component"] = component;
  objectDefsAll["object"] = objectDefs["object"];
  json sceneDefs = objectDefsAll;
  sceneDefs["override"] = objectDefs["override"];
  sceneDefs["slot"] = objectDefs["slot"];

  ContentSchemas schemas;
  // A scene needs "objects", "extends" or both, and may have "overrides" only together with
  // "extends", as Resolve also demands. An extending scene with no objects of its own therefore
  // passes.
  schemas.scene =
      Schema("content scene",
             json{{"type", "object"},
                  {"properties",
                   {{"name", {{"type", "string"}}},
                    {"extends", {{"type", "string"}, {"minLength", 1}}},
                    {"overrides",
                     {{"description", "object path in the extended scene -> change"},
                      {"type", "object"},
                      {"additionalProperties", Ref("override")}}},
                    {"objects",
                     {{"type", "array"},
                      {"items", {{"anyOf", json::array({Ref("object"), Ref("slot")})}}}}}}},
                  {"anyOf", json::array({json{{"required", json::array({"objects"})}},
                                         json{{"required", json::array({"extends"})}}})},
                  {"dependentRequired", {{"overrides", json::array({"extends"})}}},
                  {"additionalProperties", false}},
             sceneDefs);
  // A template file is one object, so the body is just a reference; it may itself be a copy of
  // another template.
  schemas.objectTemplate = Schema("content object template", Ref("object"), objectDefsAll);
  schemas.asset = Schema("content configuration asset", assetBody, defs);
  return schemas;
}

std::string DescribeContentTypes(const platform::TypeRegistry& registry) {
  std::ostringstream out;
  std::set<const platform::EnumInfo*> enums;
  std::map<std::string, std::pair<const platform::TypeInfo*, const char*>> types;
  for (const auto* type : Creatable(registry, registry.Find<Component>()))
    types[type->Name()] = {type, "component"};
  for (const auto* type : Creatable(registry, registry.Find<ScriptableObject>()))
    types[type->Name()] = {type, "asset"};
  out << types.size() << " content types\n\n";
  for (const auto& [name, entry] : types) {
    DescribeType(registry, *entry.first, entry.second, enums, out);
    out << "\n";
  }
  // The set orders enums by address, which can differ from run to run; sorting by name gives
  // stable text.
  std::map<std::string, const platform::EnumInfo*> sorted;
  for (const auto* info : enums) sorted[info->Name()] = info;
  for (const auto& [name, info] : sorted) {
    out << (info->IsFlags() ? "flags " : "enum ") << name << ":";
    for (const platform::EnumMember& m : info->Members()) out << " " << m.name;
    out << "\n";
  }
  return out.str();
}

}  // namespace velmora::engine
