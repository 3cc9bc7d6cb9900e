/*
 * Turns a parsed content document into game objects in two passes. Object walks the JSON tree,
 * creating or copying objects, attaching components and recording ids in the shared scope, while
 * component fields are only queued in pending_. ApplyFields then converts and sets the queued
 * values, so it has to run after the last Object call; by then a field can refer to an id declared
 * further down. Errors go through a Where that names the file, object, component and field, and
 * the code relies on Fail not returning. The JSON document must outlive both passes because the
 * queue points into it.
 */
#include "engine/internal/content_loading.h"

// The object builder of the content loader: objects, template instances, components, and their
// fields once the whole file is built.

#include "engine/behaviour.h"
#include "engine/content_event.h"
#include "engine/game_object.h"
#include "engine/internal/runtime_impl.h"
#include "engine/layers.h"
#include "platform/registry/type_registry.h"

namespace velmora::engine::detail {

namespace {
constexpr float kMaxTransformValue = 1e6f;  // metres for positions, a factor for scales

// The objects of a template's tree, without recursing (templates nest deep through references).
std::size_t CountObjects(const GameObject& root) {
  std::size_t count = 0;
  // A stack of transforms still to visit, starting with the root, so the result is at least 1. A
  // root with two children, one of which has a child of its own, pushes and pops four entries and
  // gives 4.
  std::vector<const Transform*> open{&root.transform()};
  while (!open.empty()) {
    const Transform* t = open.back();
    open.pop_back();
    ++count;
    open.insert(open.end(), t->children().begin(), t->children().end());
  }
  return count;
}
}  // namespace

// Adds to one running total for the builder, so each copy of a template costs its full size: three
// copies of a ten-object template add 30. The test comes after the addition and is strict, so a
// file that reaches exactly the limit still builds.
void Builder::Count(std::size_t objects, const Where& where) {
  objects_ += objects;
  if (objects_ > Content::kMaxObjectsPerFile)
    where.Fail("the file builds more than " + std::to_string(Content::kMaxObjectsPerFile) +
               " objects (template instances counted with their objects)");
}

using platform::ValueKind;

GameObject& Builder::Object(const json& j, GameObject* parent, const std::string& parentPath) {
  Where where{scope_.file, parentPath, "", ""};
  if (!j.is_object()) where.Fail("an object must be a JSON object");
  std::string name =
      j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : std::string();
  std::string path = parentPath.empty() ? name : parentPath + "/" + name;
  where.object = path.empty() ? "(unnamed)" : path;

  GameObject* go = nullptr;
  if (j.contains("template")) {
    CheckKeys(j, {"template", "id", "name", "tag", "layer", "active", "transform", "components"},
              where, "a template instance");
    if (!j["template"].is_string()) where.Fail("'template' must be a content path");
    std::string tpath = Normalize(j["template"].get<std::string>());
    Loaded<GameObject> t = content_.LoadTemplate(tpath);
    if (!t) throw LoadError{where.file + ": object '" + where.object + "': " + t.error};
    // Counted before the copy, so a file over the limit fails before the template's objects are
    // created.
    Count(CountObjects(*t.value), where);
    go = &detail::CopyDormant(*t.value, runtime_, scene_);
    // With no name in the file the copy keeps its template's name, and the path is rebuilt from it
    // for messages.
    if (name.empty()) {
      path = parentPath.empty() ? go->name() : parentPath + "/" + go->name();
      where.object = path;
    }
  } else {
    CheckKeys(j, {"id", "name", "tag", "layer", "active", "transform", "components", "children"},
              where, "an object");
    Count(1, where);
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
    // A copy already has its components, so the file gives a map from type name to fields; a plain
    // object gives a list of components to create.
    if (j.contains("template")) {
      CopyFields(list, *go, where);
    } else {
      if (!list.is_array()) where.Fail("'components' must be a list");
      for (const json& c : list) AddComponent(c, *go, where);
    }
  }
  if (j.contains("children")) {
    const json& list = j["children"];
    if (!list.is_array()) where.Fail("'children' must be a list");
    for (const json& c : list) Object(c, go, path);
  }
  return *go;
}

void Builder::ApplyFields() {
  platform::TypeRegistry& registry = runtime_.registry();
  Converter converter(content_, registry, scope_);
  for (PendingFields& p : pending_) {
    // dynamic_cast to void* yields the address of the complete object, which can differ from the
    // Component pointer when Component is not the first base; FieldInfo::Set receives only a raw
    // address and cannot adjust it.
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
    // Comes after the component's fields are set, because it reads the events back from the
    // instance. It needs only the type of each call's target, so targets whose own fields are
    // still queued do no harm.
    CheckEvents(p);
  }
}

// Ids of objects and of components share one map, so the same text cannot name one of each.
// emplace leaves the first entry in place when the key exists, and its false result is what
// reveals the duplicate.
void Builder::Id(const json& id, engine::Object& object, const Where& where) {
  if (!id.is_string() || id.get<std::string>().empty()) where.Fail("'id' must be a text");
  std::string key = id.get<std::string>();
  if (!scope_.ids.emplace(key, &object).second) where.Fail("the id '" + key + "' is used twice");
}

int Builder::Layer(const json& j, const Where& where) {
  // JSON 3.0 is a float to the library, so it skips this branch and fails as neither name nor
  // number. Of the integers, 0 and 31 pass, while -1 and 32 fail.
  if (j.is_number_integer()) {
    // Read wide: 4294967297 read as an int would wrap to layer 1.
    const bool inRange = j.is_number_unsigned() ? j.get<std::uint64_t>() < kLayerCount
                                                : j.get<std::int64_t>() >= 0 &&
                                                      j.get<std::int64_t>() < kLayerCount;
    if (!inRange) where.Fail("layer numbers are 0..31, not " + j.dump());
    return static_cast<int>(j.get<std::int64_t>());
  }
  if (!j.is_string()) where.Fail("'layer' must be a layer name or number");
  int layer = content_.layers().NameToLayer(j.get<std::string>());
  if (layer < 0) where.Fail("unknown layer '" + j.get<std::string>() + "'");
  return layer;
}

void Builder::TransformValues(const json& j, Transform& t, const Where& where) {
  if (!j.is_object()) where.Fail("'transform' must be an object");
  CheckKeys(j, {"position", "rotation", "scale"}, where, "a transform");
  Converter c(content_, runtime_.registry(), scope_);
  // A transform far beyond any arena breaks physics and rendering with no hint of the cause; a
  // world a thousand kilometres across is more than any scene can mean (floats step by 6 cm there).
  auto bounded = [&](const char* name) {
    Where w = where;
    w.field = std::string("transform.") + name;
    const glm::vec3 v = c.Numbers<3>(j[name], "[x, y, z]", w);
    for (int i = 0; i < 3; ++i) {
      // Written as a negated <= so that NaN, for which the comparison is false, fails as well.
      // 1000000 passes and 1000001 fails.
      if (!(std::abs(v[i]) <= kMaxTransformValue)) {
        w.Fail("out of range: components lie within -1e6 and 1e6");
      }
    }
    return v;
  };
  if (j.contains("position")) t.SetLocalPosition(bounded("position"));
  if (j.contains("rotation")) t.SetLocalRotation(c.Rotation(j["rotation"], where));
  if (j.contains("scale")) t.SetLocalScale(bounded("scale"));
}

void Builder::AddComponent(const json& j, GameObject& go, const Where& objectWhere) {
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
    // Stores the address of the JSON fields, not a copy, together with where, so a later error
    // still names this component.
    pending_.push_back(PendingFields{raw, type, &j["fields"], where});
  }
}

void Builder::CopyFields(const json& changes, GameObject& copy, const Where& objectWhere) {
  if (!changes.is_object()) {
    objectWhere.Fail(
        "'components' of a template copy maps a component type of its root to the fields to set");
  }
  platform::TypeRegistry& registry = runtime_.registry();
  for (auto it = changes.begin(); it != changes.end(); ++it) {
    Where where = objectWhere;
    where.component = it.key();
    const platform::TypeInfo* type = registry.Find(it.key());
    if (!type) where.Fail("unknown type '" + it.key() + "'");
    // Matching is by exact type: a key that names a base class does not find a component of a
    // derived class. Two matches fail rather than picking the first, since a type name cannot tell
    // them apart.
    std::vector<Component*> found;
    for (Component* c : copy.components())
      if (registry.Find(typeid(*c)) == type) found.push_back(c);
    if (found.empty()) where.Fail("the template's root has no component of that type");
    if (found.size() > 1) {
      where.Fail("the template's root has " + std::to_string(found.size()) +
                 " components of that type");
    }
    if (!it.value().is_object()) where.Fail("the fields to set must be an object");
    // Written with the file's own fields, after the copy took the template's: the file's win,
    // and its references resolve among the file's ids.
    pending_.push_back(PendingFields{found.front(), type, &it.value(), where});
  }
}

void Builder::CheckEvents(const PendingFields& p) {
  void* instance = dynamic_cast<void*>(p.component);
  platform::TypeRegistry& registry = runtime_.registry();
  const platform::TypeInfo* eventType = registry.Find<ContentEventBase>();
  // Walks all fields of the type, not just those the file sets, so calls that a copy took from its
  // template are checked here too.
  for (const platform::FieldInfo& f : p.type->Fields()) {
    // ContentEvent<...> fields carry the shape of ContentEventBase, so one comparison finds events
    // whatever their arguments. If the base is not registered, eventType is null and no field
    // qualifies.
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
      // Decides which form of the method to look up. "argument": false is a Bool, not None, so
      // SetActive is sought with one parameter; a call with neither "argument" nor "dynamic" seeks
      // a parameterless method.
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

// Asks only whether the value can be read as the parameter's kind; the converted number is
// discarded. For a Bool parameter the text "true" does not fit, because As<bool> finds no bool in
// it.
bool Builder::ArgumentFits(const Value& v, const ValueShape& shape) {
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

}  // namespace velmora::engine::detail
