#pragma once
// The content format described from the type registry: a catalogue of every registered type with
// its fields (kind and default), and a JSON Schema (draft 2020-12) per content file form (scene,
// object template, configuration asset) so an editor can validate and complete content files.
//
// Both read the registry only; defaults come from a fresh instance of each type that can be
// created, so they need the running Runtime that components and assets expect when they are made.
// Use from the main thread, after every library's types are registered.

#include <string>

#include <nlohmann/json.hpp>

#include "platform/registry/type_registry.h"

namespace velmora::engine {

/// The schemas of the three file forms. Each is self-contained (its own `$defs`), so a validator or
/// an editor needs no other file.
struct ContentSchemas {
  nlohmann::ordered_json scene;
  nlohmann::ordered_json objectTemplate;
  nlohmann::ordered_json asset;
};

/// The schemas for every component and asset type `registry` holds.
[[nodiscard]] ContentSchemas MakeContentSchemas(const platform::TypeRegistry& registry);

/// A readable catalogue: one block per component and asset type (what it is, its assembly, its
/// base), one line per field with its kind as a content file writes it and its default, and the
/// members of every enumeration a field uses. Sorted by type name.
[[nodiscard]] std::string DescribeContentTypes(const platform::TypeRegistry& registry);

}  // namespace velmora::engine
