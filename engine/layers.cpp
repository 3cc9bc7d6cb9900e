/*
 * Keeps 32 layer names and a symmetric collision matrix, stored as one row of bits per layer, and
 * turns names into layer numbers and masks. Parse reads the names first and the ignored pairs
 * second, because the pairs are resolved through the names just read. The LayerMask functions and
 * the value codec look names up in PhysicsLayers::Current(), so their answers depend on the
 * runtime that is current at the call. A failed lookup gives -1, which callers test before they
 * shift by it.
 */
#include "engine/layers.h"

#include <nlohmann/json.hpp>

#include "engine/content.h"
#include "engine/runtime.h"
#include "platform/args/checked_number.h"

namespace velmora::engine {

// Layer 3 and layers 6 to 31 stay unnamed, yet they collide like the others, since the rows are
// filled without regard to names.
PhysicsLayers::PhysicsLayers() {
  names_[0] = "Default";
  names_[1] = "TransparentFX";
  names_[2] = "Ignore Raycast";
  names_[4] = "Water";
  names_[5] = "UI";
  collides_.fill(0xFFFFFFFFu);
}

platform::Result<PhysicsLayers> PhysicsLayers::Parse(std::string_view text, std::string_view file) {
  const std::string where = std::string(file) + ": ";
  // The false turns exceptions off: malformed text comes back as a discarded value, which the next
  // check reports.
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    return platform::Fail(where + "is not a JSON object");
  }
  // Unknown keys are errors so that a misspelt "ignoreCollisions" cannot leave its pairs colliding
  // unnoticed.
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    if (it.key() != "layers" && it.key() != "ignoreCollisions") {
      return platform::Fail(where + "unknown key '" + it.key() + "'");
    }
  }
  PhysicsLayers layers;
  // A "layers" object replaces the built-in names entirely: with only "8": "Floor" given,
  // "Default" is an unknown name in the pairs below.
  layers.names_.fill(std::string());
  if (doc.contains("layers")) {
    const nlohmann::json& l = doc["layers"];
    if (!l.is_object()) {
      return platform::Fail(where + "'layers' must map layer numbers to names");
    }
    for (auto it = l.begin(); it != l.end(); ++it) {
      const platform::Result<int> number =
          platform::ReadNumber<int>(it.key(), {.min = 0, .max = kLayerCount - 1});
      const int index = number ? number.value() : -1;
      if (index < 0) {
        return platform::Fail(where + "layer '" + it.key() + "': the layer number must be 0..31");
      }
      if (!it.value().is_string()) {
        return platform::Fail(where + "layer '" + it.key() + "': the name must be a string");
      }
      std::string name = it.value().get<std::string>();
      // Several layers may have an empty name, which means unnamed. Other names must be unique, or
      // NameToLayer could not reach the second one.
      if (!name.empty() && layers.NameToLayer(name) >= 0) {
        return platform::Fail(where + "layer '" + it.key() + "': the name '" + name +
                              "' is used twice");
      }
      layers.names_[index] = name;
    }
  } else {
    // Without a "layers" key the built-in names return, so pairs may still use "Water" or "UI".
    layers = PhysicsLayers();
  }
  if (doc.contains("ignoreCollisions")) {
    const nlohmann::json& pairs = doc["ignoreCollisions"];
    if (!pairs.is_array()) {
      return platform::Fail(where + "'ignoreCollisions' must be a list of [name, name] pairs");
    }
    for (const nlohmann::json& p : pairs) {
      if (!p.is_array() || p.size() != 2 || !p[0].is_string() || !p[1].is_string()) {
        return platform::Fail(where + "'ignoreCollisions' must be a list of [name, name] pairs");
      }
      // Both names may be the same, which stops a layer from colliding with itself.
      int a = layers.NameToLayer(p[0].get<std::string>());
      int b = layers.NameToLayer(p[1].get<std::string>());
      if (a < 0 || b < 0) {
        return platform::Fail(where + "'ignoreCollisions': unknown layer '" +
                              (a < 0 ? p[0].get<std::string>() : p[1].get<std::string>()) + "'");
      }
      layers.SetCollides(a, b, false);
    }
  }
  return layers;
}

int PhysicsLayers::NameToLayer(std::string_view name) const {
  // Without this test an empty name would match the first unnamed slot, layer 3 in the built-in
  // table.
  if (name.empty()) return -1;
  for (int i = 0; i < kLayerCount; ++i)
    if (names_[i] == name) return i;
  return -1;
}

const std::string& PhysicsLayers::LayerToName(int layer) const {
  // The result is a reference, so the fallback needs a string that outlives the call.
  static const std::string empty;
  return layer >= 0 && layer < kLayerCount ? names_[layer] : empty;
}

void PhysicsLayers::SetName(int layer, std::string name) {
  if (layer >= 0 && layer < kLayerCount) names_[layer] = std::move(name);
}

bool PhysicsLayers::Collides(int a, int b) const {
  // The range test must come before the shift, which is undefined for a count of 32 or more.
  if (a < 0 || b < 0 || a >= kLayerCount || b >= kLayerCount) return false;
  return (collides_[a] >> b) & 1u;
}

// Writes both rows, because Collides and CollisionMask read just one: for layers 8 and 9, bit 9 of
// row 8 and bit 8 of row 9 change together.
void PhysicsLayers::SetCollides(int a, int b, bool collide) {
  if (a < 0 || b < 0 || a >= kLayerCount || b >= kLayerCount) return;
  if (collide) {
    collides_[a] |= 1u << b;
    collides_[b] |= 1u << a;
  } else {
    collides_[a] &= ~(1u << b);
    collides_[b] &= ~(1u << a);
  }
}

std::uint32_t PhysicsLayers::CollisionMask(int layer) const {
  return layer >= 0 && layer < kLayerCount ? collides_[layer] : 0;
}

const PhysicsLayers& PhysicsLayers::Current() {
  static const PhysicsLayers defaults;
  Runtime* rt = Runtime::Current();
  return rt ? rt->content().layers() : defaults;
}

int LayerMask::NameToLayer(std::string_view name) {
  return PhysicsLayers::Current().NameToLayer(name);
}

std::string LayerMask::LayerToName(int layer) {
  return PhysicsLayers::Current().LayerToName(layer);
}

// With the built-in names, "Water" and "UI" give 16 | 32 = 48. A repeated name changes nothing.
LayerMask LayerMask::GetMask(std::initializer_list<std::string_view> names) {
  LayerMask mask;
  for (std::string_view n : names) {
    int layer = NameToLayer(n);
    if (layer >= 0) mask.value |= 1u << layer;
  }
  return mask;
}

}  // namespace velmora::engine

namespace velmora::platform {

// Unlike GetMask, an unknown name fails the read here. The mask is built in a local, so a bad list
// leaves `out` untouched.
bool ValueCodec<engine::LayerMask>::Read(engine::LayerMask& out, const Value& in,
                                         const TypeRegistry&, std::string& error) {
  if (const ValueList* list = in.As<ValueList>()) {
    engine::LayerMask mask;
    for (const Value& item : *list) {
      const std::string* name = item.As<std::string>();
      if (!name) {
        error = "a layer mask lists layer names";
        return false;
      }
      int layer = engine::LayerMask::NameToLayer(*name);
      if (layer < 0) {
        error = "unknown layer '" + *name + "'";
        return false;
      }
      mask.value |= 1u << layer;
    }
    out = mask;
    return true;
  }
  std::uint64_t bits = 0;
  // The range covers signed and unsigned 32-bit numbers, so a mask written as a negative number is
  // accepted too.
  if (!detail::ReadInteger(in, -2147483648LL, 0xFFFFFFFFull, ValueKind::UInt32, bits, error))
    return false;
  out.value = static_cast<std::uint32_t>(bits);
  return true;
}

}  // namespace velmora::platform
