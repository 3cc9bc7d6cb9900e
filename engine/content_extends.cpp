#include "engine/internal/content_loading.h"

// Scenes that extend another: a scene with "extends" starts from the objects of the scene it
// names, changes them where its "overrides" say, and puts its own "objects" into the base's slot
// (or after the base's objects). What comes out is one scene document, built as any other, so
// every check of the builder holds for the merged objects, and the ids of the base and of the
// extending scene share one scope (a level refers to its rig's objects and the other way round
// through fields the level overrides).

#include <algorithm>

namespace velmora::engine::detail {

namespace {

bool IsSlot(const json& o) {
  return o.is_object() && o.contains("slot");
}

void CheckSlot(const json& o, const Where& where) {
  CheckKeys(o, {"slot"}, where, "a slot");
  if (!(o["slot"].is_boolean() && o["slot"].get<bool>()))
    where.Fail("a slot is written { \"slot\": true }");
}

// The objects under `list` whose name path (names joined by '/') is `path`.
void Match(json& list, std::string_view path, std::vector<json*>& found) {
  const std::size_t cut = path.find('/');
  const std::string_view head = path.substr(0, cut);
  for (json& o : list) {
    if (!o.is_object() || IsSlot(o) || !o.contains("name") || !o["name"].is_string()) continue;
    if (o["name"].get<std::string>() != head) continue;
    if (cut == std::string_view::npos) {
      found.push_back(&o);
    } else if (o.contains("children") && o["children"].is_array()) {
      Match(o["children"], path.substr(cut + 1), found);
    }
  }
}

// Sets the members of `from` over those of `onto` (an object, made one when absent).
void MergeMembers(json& onto, const json& from) {
  if (!onto.is_object()) onto = json::object();
  for (auto it = from.begin(); it != from.end(); ++it) onto[it.key()] = it.value();
}

void ApplyComponents(json& object, const json& components, Where where) {
  if (!components.is_object()) where.Fail("'components' of an override maps a component to fields");
  for (auto it = components.begin(); it != components.end(); ++it) {
    where.component = it.key();
    std::vector<json*> matches;
    if (object.contains("components") && object["components"].is_array()) {
      for (json& c : object["components"]) {
        if (!c.is_object()) continue;
        const bool byId = c.contains("id") && c["id"] == it.key();
        const bool byType = c.contains("type") && c["type"] == it.key();
        if (byId || byType) matches.push_back(&c);
      }
    }
    if (matches.empty()) where.Fail("the object has no component of that type or id");
    if (matches.size() > 1) {
      where.Fail("the object has " + std::to_string(matches.size()) +
                 " components of that type: name one by its \"id\"");
    }
    if (!it.value().is_object()) where.Fail("an override of a component is an object of fields");
    MergeMembers((*matches.front())["fields"], it.value());
  }
}

// A template copy names its root's components by type, in a map of its own ("components" of a
// template instance): the override's fields join the copy's.
void CopyComponents(json& object, const json& components, Where where) {
  if (!components.is_object()) where.Fail("'components' of an override maps a component to fields");
  json& mine = object["components"];
  if (!mine.is_object()) mine = json::object();
  for (auto it = components.begin(); it != components.end(); ++it) {
    where.component = it.key();
    if (!it.value().is_object()) where.Fail("an override of a component is an object of fields");
    MergeMembers(mine[it.key()], it.value());
  }
}

void ApplyOverride(json& object, const json& change, const std::string& base, const Where& where) {
  if (!change.is_object()) where.Fail("an override must be a JSON object");
  CheckKeys(change, {"tag", "layer", "active", "transform", "components", "children"}, where,
            "an override");
  const bool copy = object.contains("template");
  if (copy && change.contains("children"))
    where.Fail("the object is a copy of " + object["template"].dump() + " in " + base +
               ": its children are the template's");
  for (const char* key : {"tag", "layer", "active"})
    if (change.contains(key)) object[key] = change[key];
  if (change.contains("transform")) {
    if (!change["transform"].is_object()) where.Fail("'transform' must be an object");
    MergeMembers(object["transform"], change["transform"]);
  }
  if (change.contains("components")) {
    if (copy) {
      CopyComponents(object, change["components"], where);
    } else {
      ApplyComponents(object, change["components"], where);
    }
  }
  if (change.contains("children")) {
    if (!change["children"].is_array()) where.Fail("'children' must be a list");
    json& children = object["children"];
    if (!children.is_array()) children = json::array();
    for (const json& c : change["children"]) children.push_back(c);
  }
}

// The top-level objects of `objects` with its own objects put into the slot, or after them.
json FillSlot(const json& base, const json& own, const Where& where) {
  json out = json::array();
  bool filled = false;
  for (const json& o : base) {
    if (!IsSlot(o)) {
      out.push_back(o);
      continue;
    }
    if (filled) where.Fail("the scene it extends has more than one slot");
    for (const json& mine : own) out.push_back(mine);
    filled = true;
  }
  if (!filled)
    for (const json& mine : own) out.push_back(mine);
  return out;
}

json Resolve(const Content& content, const std::string& path, std::vector<std::string>& chain) {
  json doc = ParseFile(content, path);
  const Where where{path, "", "", ""};
  CheckKeys(doc, {"name", "objects", "extends", "overrides"}, where, "a scene");
  if (doc.contains("name") && !doc["name"].is_string()) where.Fail("\"name\" must be a string");
  if (doc.contains("objects") && !doc["objects"].is_array())
    where.Fail("\"objects\" must be a list");
  json own = doc.contains("objects") ? doc["objects"] : json::array();
  for (const json& o : own)
    if (IsSlot(o)) CheckSlot(o, where);
  if (!doc.contains("extends")) {
    if (doc.contains("overrides"))
      where.Fail("\"overrides\" change the scene named by \"extends\", and there is none");
    return doc;
  }
  if (!doc["extends"].is_string() || doc["extends"].get<std::string>().empty())
    where.Fail("\"extends\" must be the path of a scene");
  const std::string basePath = Normalize(doc["extends"].get<std::string>());
  if (std::find(chain.begin(), chain.end(), basePath) != chain.end() || basePath == path)
    where.Fail("the scene extends itself (through " + basePath + ")");
  if (chain.size() >= Content::kMaxExtendsDepth) {
    where.Fail("scenes extend one another deeper than " +
               std::to_string(Content::kMaxExtendsDepth));
  }
  chain.push_back(path);
  json base;
  try {
    base = Resolve(content, basePath, chain);
  } catch (const LoadError& e) {
    throw LoadError{path + ": in the scene it extends: " + e.line};
  }
  chain.pop_back();
  json objects = base.contains("objects") ? base["objects"] : json::array();
  if (doc.contains("overrides")) {
    const json& overrides = doc["overrides"];
    if (!overrides.is_object())
      where.Fail("\"overrides\" maps object paths of the scene it extends to their changes");
    for (auto it = overrides.begin(); it != overrides.end(); ++it) {
      Where at = where;
      at.object = it.key();
      std::vector<json*> found;
      Match(objects, it.key(), found);
      if (found.empty()) at.Fail("no object of that path in " + basePath + " to override");
      if (found.size() > 1) {
        at.Fail("the path names " + std::to_string(found.size()) + " objects of " + basePath +
                ": give them names of their own");
      }
      ApplyOverride(*found.front(), it.value(), basePath, at);
    }
  }
  json merged = json::object();
  if (doc.contains("name")) merged["name"] = doc["name"];
  merged["objects"] = FillSlot(objects, own, where);
  return merged;
}

}  // namespace

json ResolveScene(const Content& content, const std::string& path) {
  std::vector<std::string> chain;
  json doc = Resolve(content, path, chain);
  // A slot nobody filled (the rig loaded on its own) holds nothing.
  if (doc.contains("objects")) {
    json& objects = doc["objects"];
    objects.erase(std::remove_if(objects.begin(), objects.end(), IsSlot), objects.end());
  }
  doc.erase("extends");
  doc.erase("overrides");
  return doc;
}

std::vector<std::string> SceneBases(const Content& content, const std::string& path) {
  std::vector<std::string> bases;
  std::string at = path;
  for (;;) {
    json doc = ParseFile(content, at);
    if (!doc.contains("extends") || !doc["extends"].is_string()) return bases;
    at = Normalize(doc["extends"].get<std::string>());
    if (at == path || std::find(bases.begin(), bases.end(), at) != bases.end())
      throw LoadError{path + ": the scene extends itself (through " + at + ")"};
    if (bases.size() >= Content::kMaxExtendsDepth) {
      throw LoadError{path + ": scenes extend one another deeper than " +
                      std::to_string(Content::kMaxExtendsDepth)};
    }
    bases.push_back(at);
  }
}

}  // namespace velmora::engine::detail
