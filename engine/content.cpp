#include "engine/content.h"

// Sections: file access and errors; JSON -> Value by field shape; objects and components;
// scenes, templates and assets; checking.

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "engine/animation_curve.h"
#include "engine/behaviour.h"
#include "engine/content_event.h"
#include "engine/game_object.h"
#include "engine/layers.h"
#include "engine/log.h"
#include "engine/runtime_impl.h"
#include "engine/scriptable_object.h"
#include "platform/registry/type_registry.h"

namespace velmora::engine {

using nlohmann::json;
using platform::Value;
using platform::ValueKind;
using platform::ValueShape;

// ---------------------------------------------------------------------------------------------
// File access and errors

namespace {

// Thrown inside the loader only; every public entry point turns it into one error line.
struct LoadError {
  std::string line;
};

struct Where {
  std::string file;
  std::string object;
  std::string component;
  std::string field;

  [[noreturn]] void Fail(const std::string& problem) const {
    std::string s = file;
    if (!object.empty()) s += ": object '" + object + "'";
    if (!component.empty())
      s += (object.empty() ? ": component '" : " component '") + component + "'";
    if (!field.empty())
      s += (object.empty() && component.empty() ? ": field '" : " field '") + field + "'";
    throw LoadError{s + ": " + problem};
  }
};

std::string Normalize(std::string_view path) {
  std::string p(path);
  std::replace(p.begin(), p.end(), '\\', '/');
  while (p.rfind("./", 0) == 0) p.erase(0, 2);
  return p;
}

std::string JsonKind(const json& j) {
  switch (j.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return "bool";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
      return "integer";
    case json::value_t::number_float:
      return "number";
    case json::value_t::string:
      return "string";
    case json::value_t::array:
      return "list";
    case json::value_t::object:
      return "object";
    default:
      return "value";
  }
}

void CheckKeys(const json& j, std::initializer_list<std::string_view> allowed, const Where& where,
               std::string_view what) {
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (std::find(allowed.begin(), allowed.end(), it.key()) == allowed.end())
      where.Fail("unknown key '" + it.key() + "' in " + std::string(what));
  }
}

std::string FileStem(const std::string& path) {
  return std::filesystem::path(path).stem().string();
}

}  // namespace

struct Content::Store {
  std::map<std::string, std::unique_ptr<ScriptableObject>> assets;
  std::map<std::string, std::unique_ptr<Scene>> templateScenes;
  std::map<std::string, GameObject*> templates;
  std::set<std::string> loadingAssets;
  std::set<std::string> loadingTemplates;
  // The outermost load: what it created, undone when it fails; assets awoken when it succeeds.
  int depth = 0;
  std::vector<std::string> createdAssets;
  std::vector<std::string> createdTemplates;

  // The end of the outermost load: on success the assets it created are to be awoken, on failure
  // everything it created is forgotten.
  void EndOutermostLoad(bool success, std::vector<ScriptableObject*>& toWake) {
    if (success) {
      for (const std::string& p : createdAssets)
        if (auto it = assets.find(p); it != assets.end()) toWake.push_back(it->second.get());
    } else {
      for (const std::string& p : createdAssets) assets.erase(p);
      for (const std::string& p : createdTemplates) {
        templates.erase(p);
        templateScenes.erase(p);
      }
    }
    createdAssets.clear();
    createdTemplates.clear();
  }
};

Content::Content(platform::TypeRegistry& registry, std::filesystem::path root)
    : registry_(registry), root_(std::move(root)), store_(std::make_unique<Store>()) {}

Content::~Content() = default;

std::optional<std::string> Content::ReadText(std::string_view path) const {
  if (root_.empty()) return std::nullopt;
  std::filesystem::path full = root_ / std::filesystem::path(Normalize(path));
  std::error_code ec;
  if (!std::filesystem::is_regular_file(full, ec)) return std::nullopt;
  std::ifstream in(full, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

namespace {
json ParseFile(const Content& content, const std::string& path) {
  std::optional<std::string> text = content.ReadText(path);
  if (!text) throw LoadError{path + ": the file does not exist"};
  try {
    json doc = json::parse(*text);
    if (!doc.is_object()) throw LoadError{path + ": the file must hold a JSON object"};
    return doc;
  } catch (const json::parse_error& e) {
    std::string what = e.what();
    auto pos = what.find("parse error");
    throw LoadError{path +
                    ": malformed JSON: " + (pos == std::string::npos ? what : what.substr(pos))};
  }
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// JSON -> Value, guided by the field's shape

namespace {

struct FileScope {
  std::string file;
  std::unordered_map<std::string, Object*> ids;
};

class Converter {
 public:
  Converter(Content& content, platform::TypeRegistry& registry, FileScope& scope)
      : content_(content), registry_(registry), scope_(scope) {}

  Value Convert(const json& j, const ValueShape& shape, Where& where) {
    switch (shape.kind) {
      case ValueKind::None:
        return Any(j, where);
      case ValueKind::Bool:
        if (!j.is_boolean()) Mismatch("true or false", j, where);
        return Value(j.get<bool>());
      case ValueKind::UInt8:
      case ValueKind::Int32:
      case ValueKind::UInt32:
      case ValueKind::Int64:
      case ValueKind::UInt64:
        if (shape.type && *shape.type == typeid(LayerMask) && j.is_array()) return Names(j, where);
        return Integer(j, where);
      case ValueKind::Float:
      case ValueKind::Double:
        if (!j.is_number()) Mismatch("a number", j, where);
        return Value(j.get<double>());
      case ValueKind::String:
        if (!j.is_string()) Mismatch("a string", j, where);
        return Value(j.get<std::string>());
      case ValueKind::Enum:
        return Enum(j, shape, where);
      case ValueKind::Vector2:
        return Value(glm::vec2(Numbers<2>(j, "[x, y]", where)));
      case ValueKind::Vector3:
        return Value(glm::vec3(Numbers<3>(j, "[x, y, z]", where)));
      case ValueKind::Vector4:
        return Value(glm::vec4(Numbers<4>(j, "[x, y, z, w]", where)));
      case ValueKind::Quaternion:
        return Value(Rotation(j, where));
      case ValueKind::Color:
        return Value(Colour(j, where));
      case ValueKind::List:
        return List(j, shape, where);
      case ValueKind::Record:
        return Record(j, shape, where);
      case ValueKind::Reference:
        return Reference(j, where);
    }
    where.Fail("unsupported field kind");
  }

  Quaternion Rotation(const json& j, const Where& where) {
    if (j.is_array() && j.size() == 3) {
      glm::vec3 e = Numbers<3>(j, "[x, y, z] Euler degrees", where);
      return Euler(e);
    }
    glm::vec4 q = Numbers<4>(j, "[x, y, z] Euler degrees or [x, y, z, w]", where);
    Quaternion r(q.w, q.x, q.y, q.z);
    if (glm::length(q) < 1e-6f) where.Fail("a quaternion cannot be zero");
    return glm::normalize(r);
  }

  template <int N>
  glm::vec<N, float> Numbers(const json& j, const char* form, const Where& where) {
    if (!j.is_array() || j.size() != N) Mismatch(form, j, where);
    glm::vec<N, float> out(0.0f);
    for (int i = 0; i < N; ++i) {
      if (!j[i].is_number()) Mismatch(form, j, where);
      out[i] = j[i].get<float>();
    }
    return out;
  }

 private:
  [[noreturn]] void Mismatch(const std::string& expected, const json& got, const Where& where) {
    where.Fail("expected " + expected + ", got " + JsonKind(got) + " " + Short(got));
  }

  static std::string Short(const json& j) {
    std::string s = j.dump();
    return s.size() > 40 ? s.substr(0, 37) + "..." : s;
  }

  Value Any(const json& j, const Where& where) {
    if (j.is_null()) return Value();
    if (j.is_boolean()) return Value(j.get<bool>());
    if (j.is_number_integer()) return Value(j.get<std::int64_t>());
    if (j.is_number_unsigned()) return Value(j.get<std::uint64_t>());
    if (j.is_number_float()) return Value(j.get<double>());
    if (j.is_string()) return Value(j.get<std::string>());
    Mismatch("a bool, number or string", j, where);
  }

  Value Integer(const json& j, const Where& where) {
    if (j.is_number_unsigned()) return Value(j.get<std::uint64_t>());
    if (j.is_number_integer()) return Value(j.get<std::int64_t>());
    if (j.is_number_float()) {
      double d = j.get<double>();
      if (std::trunc(d) == d && std::abs(d) < 9e15) return Value(static_cast<std::int64_t>(d));
      where.Fail("expected a whole number, got " + Short(j));
    }
    Mismatch("an integer", j, where);
  }

  Value Names(const json& j, const Where& where) {
    platform::ValueList names;
    for (const json& item : j) {
      if (!item.is_string()) Mismatch("a list of layer names", j, where);
      names.emplace_back(item.get<std::string>());
    }
    return Value(std::move(names));
  }

  Value Enum(const json& j, const ValueShape& shape, const Where& where) {
    const platform::EnumInfo* info = shape.type ? registry_.FindEnum(*shape.type) : nullptr;
    if (!info) where.Fail("the field's enumeration is not registered");
    std::int64_t value = 0;
    auto member = [&](const json& name) {
      if (!name.is_string()) Mismatch("a member name of " + info->Name(), j, where);
      const platform::EnumMember* m = info->FindByName(name.get<std::string>());
      if (!m) where.Fail("'" + name.get<std::string>() + "' is not a member of " + info->Name());
      return m->value;
    };
    if (j.is_array() && info->IsFlags()) {
      for (const json& n : j) value |= member(n);
    } else {
      value = member(j);
    }
    return Value(platform::EnumValue{info, value});
  }

  platform::Color Colour(const json& j, const Where& where) {
    if (j.is_string()) {
      std::string s = j.get<std::string>();
      auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
      };
      if (s.size() == 7 || s.size() == 9) {
        if (s[0] == '#') {
          float ch[4] = {0, 0, 0, 1};
          bool ok = true;
          for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
            int hi = hex(s[i + 1]), lo = hex(s[i + 2]);
            if (hi < 0 || lo < 0) ok = false;
            ch[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
          }
          if (ok) return platform::Color{ch[0], ch[1], ch[2], ch[3]};
        }
      }
      where.Fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"" + s + "\"");
    }
    if (j.is_array() && j.size() == 3) {
      glm::vec3 c = Numbers<3>(j, "[r, g, b(, a)]", where);
      return platform::Color{c.x, c.y, c.z, 1};
    }
    glm::vec4 c = Numbers<4>(j, "[r, g, b(, a)] or \"#RRGGBB\"", where);
    return platform::Color{c.x, c.y, c.z, c.w};
  }

  Value List(const json& j, const ValueShape& shape, Where& where) {
    if (!j.is_array()) Mismatch("a list", j, where);
    platform::ValueList items;
    items.reserve(j.size());
    std::string base = where.field;
    for (std::size_t i = 0; i < j.size(); ++i) {
      where.field = base + "[" + std::to_string(i) + "]";
      items.push_back(Convert(j[i], *shape.element, where));
    }
    where.field = base;
    return Value(std::move(items));
  }

  Value Record(const json& j, const ValueShape& shape, Where& where) {
    const platform::TypeInfo* type = shape.type ? registry_.Find(*shape.type) : nullptr;
    if (!type) where.Fail("the field's record type is not registered");
    if (!j.is_object()) Mismatch("an object of " + type->Name() + " fields", j, where);
    platform::ValueRecord record;
    record.type = type;
    std::string base = where.field;
    for (auto it = j.begin(); it != j.end(); ++it) {
      const platform::FieldInfo* f = type->FindField(it.key());
      where.field = base.empty() ? it.key() : base + "." + it.key();
      if (!f) where.Fail("unknown field '" + it.key() + "' of " + type->Name());
      record.Add(it.key(), Convert(it.value(), f->shape, where));
    }
    where.field = base;
    return Value(std::move(record));
  }

  Value Reference(const json& j, const Where& where);

  Content& content_;
  platform::TypeRegistry& registry_;
  FileScope& scope_;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Objects and components

namespace {

struct PendingFields {
  Component* component;
  const platform::TypeInfo* type;
  const json* fields;
  Where where;
};

class Builder {
 public:
  Builder(Content& content, Runtime& runtime, Scene& scene, FileScope& scope)
      : content_(content), runtime_(runtime), scene_(scene), scope_(scope) {}

  GameObject& Object(const json& j, GameObject* parent, const std::string& parentPath) {
    Where where{scope_.file, parentPath, "", ""};
    if (!j.is_object()) where.Fail("an object must be a JSON object");
    std::string name =
        j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : std::string();
    std::string path = parentPath.empty() ? name : parentPath + "/" + name;
    where.object = path.empty() ? "(unnamed)" : path;

    GameObject* go = nullptr;
    if (j.contains("template")) {
      CheckKeys(j, {"template", "id", "name", "tag", "layer", "active", "transform"}, where,
                "a template instance");
      if (!j["template"].is_string()) where.Fail("'template' must be a content path");
      std::string tpath = Normalize(j["template"].get<std::string>());
      Loaded<GameObject> t = content_.LoadTemplate(tpath);
      if (!t) throw LoadError{where.file + ": object '" + where.object + "': " + t.error};
      go = &detail::CopyDormant(*t.value, runtime_, scene_);
      if (name.empty()) {
        path = parentPath.empty() ? go->name() : parentPath + "/" + go->name();
        where.object = path;
      }
    } else {
      CheckKeys(j, {"id", "name", "tag", "layer", "active", "transform", "components", "children"},
                where, "an object");
      go = &NewGameObject(runtime_, scene_, name.empty() ? "GameObject" : name, true);
    }
    if (!name.empty()) go->SetName(name);
    if (j.contains("name") && !j["name"].is_string()) where.Fail("'name' must be a string");
    if (parent) go->transform().SetParent(&parent->transform(), false);
    if (j.contains("id")) Id(j["id"], *go, where);
    if (j.contains("tag")) {
      if (!j["tag"].is_string()) where.Fail("'tag' must be a string");
      go->SetTag(j["tag"].get<std::string>());
    }
    if (j.contains("layer")) go->SetLayer(Layer(j["layer"], where));
    if (j.contains("active")) {
      if (!j["active"].is_boolean()) where.Fail("'active' must be true or false");
      go->SetActive(j["active"].get<bool>());
    }
    if (j.contains("transform")) TransformValues(j["transform"], go->transform(), where);
    if (j.contains("components")) {
      const json& list = j["components"];
      if (!list.is_array()) where.Fail("'components' must be a list");
      for (const json& c : list) AddComponent(c, *go, where);
    }
    if (j.contains("children")) {
      const json& list = j["children"];
      if (!list.is_array()) where.Fail("'children' must be a list");
      for (const json& c : list) Object(c, go, path);
    }
    return *go;
  }

  // Writes every component's fields, once all objects of the file exist.
  void ApplyFields() {
    platform::TypeRegistry& registry = runtime_.registry();
    Converter converter(content_, registry, scope_);
    for (PendingFields& p : pending_) {
      void* instance = dynamic_cast<void*>(p.component);
      for (auto it = p.fields->begin(); it != p.fields->end(); ++it) {
        Where where = p.where;
        where.field = it.key();
        const platform::FieldInfo* f = p.type->FindField(it.key());
        if (!f) where.Fail("unknown field of " + p.type->Name());
        Value v = converter.Convert(it.value(), f->shape, where);
        std::string error;
        if (!f->Set(instance, v, &error)) where.Fail(error);
      }
      CheckEvents(p);
    }
  }

 private:
  void Id(const json& id, engine::Object& object, const Where& where) {
    if (!id.is_string() || id.get<std::string>().empty()) where.Fail("'id' must be a text");
    std::string key = id.get<std::string>();
    if (!scope_.ids.emplace(key, &object).second) where.Fail("the id '" + key + "' is used twice");
  }

  int Layer(const json& j, const Where& where) {
    if (j.is_number_integer()) {
      int v = j.get<int>();
      if (v < 0 || v >= kLayerCount) where.Fail("layer numbers are 0..31");
      return v;
    }
    if (!j.is_string()) where.Fail("'layer' must be a layer name or number");
    int layer = content_.layers().NameToLayer(j.get<std::string>());
    if (layer < 0) where.Fail("unknown layer '" + j.get<std::string>() + "'");
    return layer;
  }

  void TransformValues(const json& j, Transform& t, const Where& where) {
    if (!j.is_object()) where.Fail("'transform' must be an object");
    CheckKeys(j, {"position", "rotation", "scale"}, where, "a transform");
    Converter c(content_, runtime_.registry(), scope_);
    if (j.contains("position")) t.SetLocalPosition(c.Numbers<3>(j["position"], "[x, y, z]", where));
    if (j.contains("rotation")) t.SetLocalRotation(c.Rotation(j["rotation"], where));
    if (j.contains("scale")) t.SetLocalScale(c.Numbers<3>(j["scale"], "[x, y, z]", where));
  }

  void AddComponent(const json& j, GameObject& go, const Where& objectWhere) {
    Where where = objectWhere;
    if (!j.is_object()) where.Fail("a component must be a JSON object");
    if (!j.contains("type") || !j["type"].is_string()) where.Fail("a component needs a \"type\"");
    std::string typeName = j["type"].get<std::string>();
    where.component = typeName;
    CheckKeys(j, {"type", "id", "enabled", "fields"}, where, "a component");
    platform::TypeRegistry& registry = runtime_.registry();
    const platform::TypeInfo* type = registry.Find(typeName);
    const platform::TypeInfo* componentType = registry.Find<Component>();
    if (!type) where.Fail("unknown type '" + typeName + "'");
    if (!type->IsA(*componentType) || !type->CanCreate())
      where.Fail("'" + typeName + "' is not a component that can be added");
    if (type->CppType() == &typeid(Transform))
      where.Fail("every object has a Transform; set it with \"transform\"");
    std::unique_ptr<Component> c = type->CreateAs<Component>();
    Component* raw = c.get();
    Runtime::Impl::AttachComponent(go, std::move(c));
    if (j.contains("id")) Id(j["id"], *raw, where);
    if (j.contains("enabled")) {
      if (!j["enabled"].is_boolean()) where.Fail("'enabled' must be true or false");
      auto* b = dynamic_cast<Behaviour*>(raw);
      if (!b) where.Fail("only behaviours have an enabled flag");
      b->SetEnabled(j["enabled"].get<bool>());
    }
    if (j.contains("fields")) {
      if (!j["fields"].is_object()) where.Fail("'fields' must be an object");
      pending_.push_back(PendingFields{raw, type, &j["fields"], where});
    }
  }

  // A content-bound call must name a method the target has, with a matching parameter.
  void CheckEvents(const PendingFields& p) {
    void* instance = dynamic_cast<void*>(p.component);
    platform::TypeRegistry& registry = runtime_.registry();
    const platform::TypeInfo* eventType = registry.Find<ContentEventBase>();
    for (const platform::FieldInfo& f : p.type->Fields()) {
      if (f.shape.kind != ValueKind::Record || !f.shape.type || !eventType ||
          registry.Find(*f.shape.type) != eventType)
        continue;
      Value v = f.Get(instance);
      const Value* calls = v.As<platform::ValueRecord>()->Find("calls");
      if (!calls) continue;
      const auto& list = *calls->As<platform::ValueList>();
      for (std::size_t i = 0; i < list.size(); ++i) {
        Where where = p.where;
        where.field = f.name + ".calls[" + std::to_string(i) + "]";
        const auto* call = list[i].As<platform::ValueRecord>();
        const auto* target = call->Find("target")->As<platform::ObjectReference>();
        std::string method = *call->Find("method")->As<std::string>();
        const Value& argument = *call->Find("argument");
        bool dynamic = *call->Find("dynamic")->As<bool>();
        if (!target || !target->target) where.Fail("the call has no target");
        auto* object = static_cast<engine::Object*>(target->target);
        platform::Instance inst = registry.InstanceOf(*object);
        if (!inst) where.Fail("the target '" + object->name() + "' has an unregistered type");
        bool withArgument = dynamic || !argument.IsNone();
        const platform::MethodInfo* m = inst.type->FindMethod(method, withArgument);
        if (!m)
          where.Fail(inst.type->Name() + " has no method '" + method + "'" +
                     (withArgument ? " with one argument" : " without arguments"));
        if (!dynamic && withArgument) {
          if (m->parameter->kind == ValueKind::Reference || m->parameter->kind == ValueKind::Record)
            where.Fail("constant arguments are bool, number or string");
          if (!ArgumentFits(argument, *m->parameter))
            where.Fail("the argument " + platform::ToDebugString(argument) + " does not fit " +
                       std::string(platform::KindName(m->parameter->kind)));
        }
      }
    }
  }

  static bool ArgumentFits(const Value& v, const ValueShape& shape) {
    switch (shape.kind) {
      case ValueKind::Bool:
        return v.As<bool>() != nullptr;
      case ValueKind::String:
        return v.As<std::string>() != nullptr;
      case ValueKind::Float:
      case ValueKind::Double: {
        double d;
        return v.ToDouble(d);
      }
      case ValueKind::Enum:
        return v.As<std::string>() != nullptr;
      default: {
        std::int64_t i;
        return v.ToInt64(i);
      }
    }
  }

  Content& content_;
  Runtime& runtime_;
  Scene& scene_;
  FileScope& scope_;
  std::vector<PendingFields> pending_;
};

}  // namespace

Value Converter::Reference(const json& j, const Where& where) {
  if (j.is_null()) return Value(platform::ObjectReference{nullptr});
  if (!j.is_object() || j.size() != 1)
    where.Fail(
        "expected a reference {\"ref\": id}, {\"template\": path}, {\"asset\": path} or "
        "null, got " +
        Short(j));
  auto it = j.begin();
  if (!it.value().is_string()) where.Fail("a reference names an id or a path as text");
  std::string key = it.key();
  std::string target = it.value().get<std::string>();
  if (key == "ref") {
    auto found = scope_.ids.find(target);
    if (found == scope_.ids.end())
      where.Fail("the reference '" + target + "' resolves to nothing in this file");
    return Value(platform::ObjectReference{found->second});
  }
  if (key == "template") {
    Loaded<GameObject> t = content_.LoadTemplate(Normalize(target));
    if (!t) {
      Where w = where;
      w.Fail(t.error);
    }
    return Value(platform::ObjectReference{t.value});
  }
  if (key == "asset") {
    Loaded<ScriptableObject> a = content_.LoadAsset(Normalize(target));
    if (!a) {
      Where w = where;
      w.Fail(a.error);
    }
    return Value(platform::ObjectReference{a.value});
  }
  where.Fail("unknown reference form '" + key + "' (use ref, template or asset)");
}

// ---------------------------------------------------------------------------------------------
// Settings, scenes, templates and assets

bool Content::LoadSettings(std::string& error) {
  scenes_.clear();
  try {
    if (ReadText("build.json")) {
      json doc = ParseFile(*this, "build.json");
      Where where{"build.json", "", "", ""};
      CheckKeys(doc, {"scenes"}, where, "the build list");
      if (!doc.contains("scenes") || !doc["scenes"].is_array())
        where.Fail("\"scenes\" must list the scene files");
      for (const json& s : doc["scenes"]) {
        if (!s.is_string()) where.Fail("\"scenes\" must list the scene files as text");
        std::string path = Normalize(s.get<std::string>());
        if (!ReadText(path)) where.Fail("the scene '" + path + "' does not exist");
        scenes_.push_back(path);
      }
    }
    if (!root_.empty() && std::filesystem::exists(root_ / "physics_layers.json")) {
      std::string layerError;
      std::optional<PhysicsLayers> layers =
          PhysicsLayers::Load(root_ / "physics_layers.json", layerError);
      if (!layers)
        throw LoadError{"physics_layers.json: " + layerError.substr(layerError.find(": ") + 2)};
      layers_ = *layers;
    }
  } catch (const LoadError& e) {
    error = e.line;
    return false;
  }
  return true;
}

std::string Content::scenePath(int buildIndex) const {
  if (buildIndex < 0 || buildIndex >= sceneCount()) return {};
  return scenes_[static_cast<std::size_t>(buildIndex)];
}

int Content::FindScene(std::string_view nameOrPath) const {
  std::string key = Normalize(nameOrPath);
  for (std::size_t i = 0; i < scenes_.size(); ++i)
    if (scenes_[i] == key || FileStem(scenes_[i]) == key) return static_cast<int>(i);
  return -1;
}

namespace {
// Runs `body` as part of a load transaction: the outermost one undoes what a failure created.
template <class S, class F>
bool Transaction(S& store, std::string& error, F&& body, const std::function<void(bool)>& finish) {
  bool outer = store.depth == 0;
  ++store.depth;
  bool ok = true;
  try {
    body();
  } catch (const LoadError& e) {
    error = e.line;
    ok = false;
  }
  --store.depth;
  if (outer) finish(ok);
  return ok;
}
}  // namespace

Loaded<ScriptableObject> Content::LoadAsset(std::string_view pathView) {
  std::string path = Normalize(pathView);
  Store& store = *store_;
  if (auto it = store.assets.find(path); it != store.assets.end()) return {it->second.get(), {}};
  Loaded<ScriptableObject> result;
  std::vector<ScriptableObject*> toWake;
  bool ok = Transaction(
      store, result.error,
      [&] {
        json doc = ParseFile(*this, path);
        Where where{path, "", "", ""};
        CheckKeys(doc, {"type", "fields"}, where, "an asset");
        if (!doc.contains("type") || !doc["type"].is_string())
          where.Fail("an asset needs a \"type\"");
        std::string typeName = doc["type"].get<std::string>();
        const platform::TypeInfo* type = registry_.Find(typeName);
        if (!type) where.Fail("unknown type '" + typeName + "'");
        const platform::TypeInfo* base = registry_.Find<ScriptableObject>();
        if (!type->IsA(*base) || !type->CanCreate())
          where.Fail("'" + typeName + "' is not a configuration asset type that can be created");
        std::unique_ptr<ScriptableObject> asset = type->CreateAs<ScriptableObject>();
        asset->SetName(FileStem(path));
        asset->path_ = path;
        ScriptableObject* raw = asset.get();
        store.assets[path] = std::move(asset);
        store.createdAssets.push_back(path);
        if (doc.contains("fields")) {
          if (!doc["fields"].is_object()) where.Fail("\"fields\" must be an object");
          FileScope scope{path, {}};
          Converter converter(*this, registry_, scope);
          void* instance = dynamic_cast<void*>(raw);
          for (auto it = doc["fields"].begin(); it != doc["fields"].end(); ++it) {
            Where w = where;
            w.field = it.key();
            const platform::FieldInfo* f = type->FindField(it.key());
            if (!f) w.Fail("unknown field of " + typeName);
            Value v = converter.Convert(it.value(), f->shape, w);
            std::string error;
            if (!f->Set(instance, v, &error)) w.Fail(error);
          }
        }
        result.value = raw;
      },
      [&](bool success) { store.EndOutermostLoad(success, toWake); });
  if (!ok) {
    result.value = nullptr;
    return result;
  }
  WakeAssets(toWake);
  return result;
}

void Content::WakeAssets(const std::vector<ScriptableObject*>& assets) {
  for (ScriptableObject* a : assets) {
    try {
      a->Awake();
    } catch (const std::exception& e) {
      Debug::LogException(e);
    } catch (...) {
      Debug::LogException(std::current_exception());
    }
  }
}

void Content::ReportAssetFailure(std::string_view path, const std::string& error) {
  if (!error.empty())
    Debug::LogError(error);
  else
    Debug::LogError(std::string(path) + ": the asset is not of the requested type");
}

Loaded<GameObject> Content::LoadTemplate(std::string_view pathView) {
  std::string path = Normalize(pathView);
  Store& store = *store_;
  if (auto it = store.templates.find(path); it != store.templates.end()) return {it->second, {}};
  if (store.loadingTemplates.count(path))
    return {nullptr, path + ": the template contains an instance of itself"};
  Runtime& runtime = Runtime::Get();
  Loaded<GameObject> result;
  std::vector<ScriptableObject*> toWake;
  store.loadingTemplates.insert(path);
  bool ok = Transaction(
      store, result.error,
      [&] {
        json doc = ParseFile(*this, path);
        auto scene = NewScene(FileStem(path), -1, path);
        Scene& sceneRef = *scene;
        store.templateScenes[path] = std::move(scene);
        store.createdTemplates.push_back(path);
        FileScope scope{path, {}};
        Builder builder(*this, runtime, sceneRef, scope);
        GameObject& root = builder.Object(doc, nullptr, "");
        // The root is reachable while its own fields are applied (a template may refer to itself).
        store.templates[path] = &root;
        builder.ApplyFields();
        result.value = &root;
      },
      [&](bool success) { store.EndOutermostLoad(success, toWake); });
  store.loadingTemplates.erase(path);
  if (!ok) {
    result.value = nullptr;
    return result;
  }
  WakeAssets(toWake);
  return result;
}

std::unique_ptr<Content::SceneObjects> Content::BuildScene(Runtime& runtime,
                                                           std::string_view pathView,
                                                           std::string& error) {
  std::string path = Normalize(pathView);
  Store& store = *store_;
  auto built = std::make_unique<SceneObjects>();
  std::vector<ScriptableObject*> toWake;
  bool ok = Transaction(
      store, error,
      [&] {
        json doc = ParseFile(*this, path);
        Where where{path, "", "", ""};
        CheckKeys(doc, {"name", "objects"}, where, "a scene");
        std::string name = FileStem(path);
        if (doc.contains("name")) {
          if (!doc["name"].is_string()) where.Fail("\"name\" must be a string");
          name = doc["name"].get<std::string>();
        }
        built->scene = NewScene(name, -1, path);
        FileScope scope{path, {}};
        Builder builder(*this, runtime, *built->scene, scope);
        if (doc.contains("objects")) {
          if (!doc["objects"].is_array()) where.Fail("\"objects\" must be a list");
          for (const json& o : doc["objects"])
            built->roots.push_back(&builder.Object(o, nullptr, ""));
        }
        builder.ApplyFields();
      },
      [&](bool success) { store.EndOutermostLoad(success, toWake); });
  if (!ok) return nullptr;
  WakeAssets(toWake);
  return built;
}

// ---------------------------------------------------------------------------------------------
// Checking

std::string Content::CheckFile(std::string_view pathView) {
  std::string path = Normalize(pathView);
  std::string kind;
  try {
    json doc = ParseFile(*this, path);
    kind = doc.contains("objects") ? "scene" : doc.contains("type") ? "asset" : "template";
  } catch (const LoadError& e) {
    return e.line;
  }
  if (kind == "asset") {
    Loaded<ScriptableObject> a = LoadAsset(path);
    return a ? std::string() : a.error;
  }
  if (kind == "template") {
    Loaded<GameObject> t = LoadTemplate(path);
    return t ? std::string() : t.error;
  }
  std::string error;
  std::unique_ptr<SceneObjects> built = BuildScene(Runtime::Get(), path, error);
  return built ? std::string() : error;
}

std::vector<std::string> Content::CheckAll() {
  std::vector<std::string> errors;
  std::string settings;
  if (!LoadSettings(settings)) errors.push_back(settings);
  std::set<std::string> files(scenes_.begin(), scenes_.end());
  for (const char* folder : {"scenes", "templates", "assets", "resources"}) {
    std::error_code ec;
    std::filesystem::path dir = root_ / folder;
    if (root_.empty() || !std::filesystem::is_directory(dir, ec)) continue;
    for (auto& entry : std::filesystem::recursive_directory_iterator(dir, ec)) {
      if (entry.is_regular_file() && entry.path().extension() == ".json")
        files.insert(std::filesystem::relative(entry.path(), root_).generic_string());
    }
  }
  for (const std::string& f : files) {
    std::string e = CheckFile(f);
    if (!e.empty()) errors.push_back(e);
  }
  return errors;
}

}  // namespace velmora::engine
