#pragma once
// What the content loader's parts share: the error line of a failed load, the file scope of ids,
// the JSON-to-value converter and the object builder. Internal to engine/content*.cpp.

#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content.h"
#include "engine/math.h"
#include "platform/registry/type_registry.h"

namespace velmora::engine {

class Component;
class Transform;

namespace detail {

using nlohmann::json;
using platform::Value;
using platform::ValueShape;

// Thrown inside the loader only; every public entry point turns it into one error line.
struct LoadError {
  std::string line;
};

// Where in a file a fault is: the parts that apply make up the error line.
struct Where {
  std::string file;
  std::string object;
  std::string component;
  std::string field;

  [[noreturn]] void Fail(const std::string& problem) const;
};

std::string Normalize(std::string_view path);
std::string JsonKind(const json& j);
void CheckKeys(const json& j, std::initializer_list<std::string_view> allowed, const Where& where,
               std::string_view what);
std::string FileStem(const std::string& path);
// The file as a JSON object; LoadError when missing, malformed or not an object.
json ParseFile(const Content& content, const std::string& path);
// A scene file with the scene it extends merged in (content_extends.cpp): "name" when it has one
// and "objects". LoadError on a fault of the file or of a scene it extends.
json ResolveScene(const Content& content, const std::string& path);
// The scenes `path` extends, nearest first; empty when it extends none.
std::vector<std::string> SceneBases(const Content& content, const std::string& path);

// The ids of one file, so that {"ref": id} resolves within it.
struct FileScope {
  std::string file;
  std::unordered_map<std::string, Object*> ids;
};

// JSON -> Value, guided by the field's shape.
class Converter {
 public:
  Converter(Content& content, platform::TypeRegistry& registry, FileScope& scope)
      : content_(content), registry_(registry), scope_(scope) {}

  Value Convert(const json& j, const ValueShape& shape, Where& where);
  Quaternion Rotation(const json& j, const Where& where);

  template <int N>
  glm::vec<N, float> Numbers(const json& j, const char* form, const Where& where) {
    if (!j.is_array() || j.size() != N) Mismatch(form, j, where);
    glm::vec<N, float> out(0.0f);
    for (int i = 0; i < N; ++i) {
      if (!j[i].is_number()) Mismatch(form, j, where);
      out[i] = ToFloat(j[i].get<double>(), where);
    }
    return out;
  }

  // `value` as a float; a value beyond the float range (it would become infinity) fails.
  static float ToFloat(double value, const Where& where);

 private:
  [[noreturn]] void Mismatch(const std::string& expected, const json& got, const Where& where);
  static std::string Short(const json& j);
  Value Any(const json& j, const Where& where);
  Value Integer(const json& j, const Where& where);
  Value Names(const json& j, const Where& where);
  Value Enum(const json& j, const ValueShape& shape, const Where& where);
  platform::Color Colour(const json& j, const Where& where);
  Value List(const json& j, const ValueShape& shape, Where& where);
  Value Record(const json& j, const ValueShape& shape, Where& where);
  Value Reference(const json& j, const Where& where);

  Content& content_;
  platform::TypeRegistry& registry_;
  FileScope& scope_;
};

struct PendingFields {
  Component* component;
  const platform::TypeInfo* type;
  const json* fields;
  Where where;
};

// Builds a file's objects and components; fields are written once every object of the file exists,
// so references to later objects resolve.
class Builder {
 public:
  Builder(Content& content, Runtime& runtime, Scene& scene, FileScope& scope)
      : content_(content), runtime_(runtime), scene_(scene), scope_(scope) {}

  GameObject& Object(const json& j, GameObject* parent, const std::string& parentPath);

  // Writes every component's fields, once all objects of the file exist.
  void ApplyFields();

 private:
  void Id(const json& id, engine::Object& object, const Where& where);
  int Layer(const json& j, const Where& where);
  void TransformValues(const json& j, Transform& t, const Where& where);
  void AddComponent(const json& j, GameObject& go, const Where& objectWhere);
  // A template copy's "components": {type: fields} set on the components of the copy's root.
  void CopyFields(const json& changes, GameObject& copy, const Where& objectWhere);
  // Adds `objects` to the file's count; fails the file past Content::kMaxObjectsPerFile.
  void Count(std::size_t objects, const Where& where);

  // A content-bound call must name a method the target has, with a matching parameter.
  void CheckEvents(const PendingFields& p);
  static bool ArgumentFits(const Value& v, const ValueShape& shape);

  Content& content_;
  Runtime& runtime_;
  Scene& scene_;
  FileScope& scope_;
  std::vector<PendingFields> pending_;
  std::size_t objects_ = 0;
};

}  // namespace detail
}  // namespace velmora::engine
