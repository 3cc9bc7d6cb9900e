#pragma once
// The JSON form of a registry value, as the SDK stand-in and development tools write parameters:
// none -> null, bool, integers and floating numbers as numbers (a float through its shortest
// decimal text, so 0.1f writes 0.1), texts, enumeration members by name, vectors, quaternions and
// lists as arrays, colours as {"r","g","b","a"}, records as objects in field order, object
// references by the object's name (null when empty).

#include <nlohmann/json.hpp>

#include "platform/registry/value.h"

namespace velmora::facebook {

[[nodiscard]] nlohmann::ordered_json ValueToJson(const platform::Value& value);

}  // namespace velmora::facebook
