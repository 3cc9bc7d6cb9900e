#pragma once
// Physics layers: 32 layers with names and a collision matrix, loaded from
// content/physics_layers.json, and LayerMask, a set of layers as a 32-bit mask.
//
// physics_layers.json:
//   { "layers": { "0": "Default", "8": "Floor", "9": "Bumper" },
//     "ignoreCollisions": [["Bumper", "Bumper"]] }
// Every pair of layers collides unless listed in "ignoreCollisions".

#include <array>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "platform/registry/value_codec.h"

namespace velmora::engine {

inline constexpr int kLayerCount = 32;

class PhysicsLayers {
 public:
  /// The built-in names (0 "Default", 1 "TransparentFX", 2 "Ignore Raycast", 4 "Water", 5 "UI"),
  /// every pair colliding.
  PhysicsLayers();
  /// Reads the text of a physics_layers.json named `file` (the content reads the file); empty
  /// optional and `error` (one line naming the file) on a malformed file, an index outside
  /// 0..31, a duplicate name or an unknown name in a pair.
  [[nodiscard]] static std::optional<PhysicsLayers> Parse(std::string_view text,
                                                          std::string_view file,
                                                          std::string& error);

  /// Layer index by exact name, or -1.
  int NameToLayer(std::string_view name) const;
  /// The name, or "" for an unnamed layer or an index outside 0..31.
  const std::string& LayerToName(int layer) const;
  void SetName(int layer, std::string name);

  bool Collides(int a, int b) const;
  void SetCollides(int a, int b, bool collide);
  /// Bit i set when `layer` collides with layer i.
  std::uint32_t CollisionMask(int layer) const;

  /// The current runtime's layers, or the built-in defaults when no runtime exists.
  static const PhysicsLayers& Current();

 private:
  std::array<std::string, kLayerCount> names_;
  std::array<std::uint32_t, kLayerCount> collides_;
};

/// A set of layers. In content: a list of layer names (["Floor", "Bumper"]) or a number.
struct LayerMask {
  std::uint32_t value = 0;

  constexpr LayerMask() = default;
  constexpr explicit LayerMask(std::uint32_t bits) : value(bits) {}
  static constexpr LayerMask Everything() { return LayerMask(0xFFFFFFFFu); }

  /// Through PhysicsLayers::Current().
  static int NameToLayer(std::string_view name);
  static std::string LayerToName(int layer);
  /// Mask of the named layers; unknown names are skipped.
  static LayerMask GetMask(std::initializer_list<std::string_view> names);

  bool Contains(int layer) const {
    return layer >= 0 && layer < kLayerCount && (value >> layer) & 1u;
  }
  friend bool operator==(LayerMask, LayerMask) = default;
};

}  // namespace velmora::engine

namespace velmora::platform {
template <>
struct IsRecordType<engine::LayerMask> : std::false_type {};
/// Written as its UInt32 value; read from a number or a list of layer names.
template <>
struct ValueCodec<engine::LayerMask> {
  static ValueShape Shape() {
    return ValueShape{ValueKind::UInt32, &typeid(engine::LayerMask), nullptr};
  }
  static Value Write(engine::LayerMask v, const TypeRegistry&) { return Value(v.value); }
  static bool Read(engine::LayerMask& out, const Value& in, const TypeRegistry&,
                   std::string& error);
};
}  // namespace velmora::platform
