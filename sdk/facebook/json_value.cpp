/*
 * Turns a registry value into ordered JSON by visiting whichever alternative it holds, one
 * compile-time branch per type. Lists and records call ValueToJson again for their elements, so
 * nesting is followed to its full depth. Single floats and the components of vectors, quaternions
 * and colours pass through WidenFloat, while doubles go to the JSON library unchanged.
 */
#include "sdk/facebook/json_value.h"

#include <charconv>
#include <cstdlib>
#include <string>
#include <type_traits>

#include "engine/object.h"
#include "platform/registry/type_registry.h"

namespace velmora::facebook {
namespace {

// A float widened directly to double shows its binary error (0.1f -> 0.10000000149011612); going
// through the float's shortest text keeps what the caller wrote.
double WidenFloat(float value) {
  // The shortest text of a float, such as -1.1754944e-38, is well under 32 characters, which
  // leaves room for the terminator that strtod needs and to_chars does not write.
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (ec != std::errc()) return static_cast<double>(value);
  *end = '\0';
  return std::strtod(buffer, nullptr);
}

template <class V>
nlohmann::ordered_json VectorJson(const V& v, int n) {
  // Starting from an explicit array makes n = 0 give [] instead of null.
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (int i = 0; i < n; ++i) out.push_back(WidenFloat(v[i]));
  return out;
}

}  // namespace

nlohmann::ordered_json ValueToJson(const platform::Value& value) {
  return std::visit(
      [](const auto& v) -> nlohmann::ordered_json {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return nullptr;
        } else if constexpr (std::is_same_v<T, float>) {
          // This branch has to stay ahead of the arithmetic one, which also matches float and
          // would widen 0.1f to 0.10000000149011612.
          return WidenFloat(v);
        } else if constexpr (std::is_same_v<T, std::uint8_t>) {
          return static_cast<unsigned>(v);
        } else if constexpr (std::is_arithmetic_v<T> || std::is_same_v<T, std::string>) {
          return v;
        } else if constexpr (std::is_same_v<T, platform::EnumValue>) {
          // With type information the member is written as text; without it the bare number is
          // kept.
          if (v.type != nullptr) return v.type->Format(v.value);
          return v.value;
        } else if constexpr (std::is_same_v<T, glm::vec2>) {
          return VectorJson(v, 2);
        } else if constexpr (std::is_same_v<T, glm::vec3>) {
          return VectorJson(v, 3);
        } else if constexpr (std::is_same_v<T, glm::vec4>) {
          return VectorJson(v, 4);
        } else if constexpr (std::is_same_v<T, glm::quat>) {
          // The order is x, y, z, w, with w last.
          return nlohmann::ordered_json::array(
              {WidenFloat(v.x), WidenFloat(v.y), WidenFloat(v.z), WidenFloat(v.w)});
        } else if constexpr (std::is_same_v<T, platform::Color>) {
          return nlohmann::ordered_json{{"r", WidenFloat(v.r)},
                                        {"g", WidenFloat(v.g)},
                                        {"b", WidenFloat(v.b)},
                                        {"a", WidenFloat(v.a)}};
        } else if constexpr (std::is_same_v<T, platform::ValueList>) {
          nlohmann::ordered_json out = nlohmann::ordered_json::array();
          for (const platform::Value& item : v) out.push_back(ValueToJson(item));
          return out;
        } else if constexpr (std::is_same_v<T, platform::ValueRecord>) {
          nlohmann::ordered_json out = nlohmann::ordered_json::object();
          // Assigning by key means that a repeated field name keeps its first position but takes
          // the last value.
          for (const platform::NamedValue& field : v.fields)
            out[field.name] = ValueToJson(field.value);
          return out;
        } else {
          // A new alternative in the value type stops the build here until it gets a branch of its
          // own.
          static_assert(std::is_same_v<T, platform::ObjectReference>);
          if (v.target == nullptr) return nullptr;
          // The cast is unchecked: target must point to a living engine::Object.
          return static_cast<const engine::Object*>(v.target)->name();
        }
      },
      value.storage());
}

}  // namespace velmora::facebook
