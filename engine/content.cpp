/*
 * Turns content paths into live objects: a path is normalised, its file is read inside the root
 * and parsed, and the result is kept in a cache keyed by that path. Asset, template and scene
 * loads each run inside Transaction, and they may start one another while one is being built. Only
 * the outermost load settles the outcome: on failure it drops what the whole chain created, on
 * success it wakes the new assets. Errors travel as LoadError inside a load and become one text
 * line at its edge. LoadSettings fills the scene list that the index lookups and CheckAll use.
 */
#include "engine/content.h"

// The content store: the build list, the cache of loaded assets and templates with its load
// transactions, and the checks of whole files. Reading values and building objects are in
// content_convert.cpp and content_build.cpp.

#include <algorithm>
#include <map>
#include <set>

#include "engine/game_object.h"
#include "engine/internal/content_loading.h"
#include "engine/internal/runtime_impl.h"
#include "engine/layers.h"
#include "engine/log.h"
#include "engine/scriptable_object.h"
#include "platform/registry/type_registry.h"
#include "platform/storage/regular_files.h"

namespace velmora::engine {

namespace detail {

// Joins the parts that are set into one line and throws, so callers need no return after it. The
// first part after the file gets a colon and later ones a space: a.json, object Canvas/Hint and
// field speed give "a.json: object 'Canvas/Hint' field 'speed': " and the problem.
void Where::Fail(const std::string& problem) const {
  std::string s = file;
  if (!object.empty()) s += ": object '" + object + "'";
  if (!component.empty())
    s += (object.empty() ? ": component '" : " component '") + component + "'";
  if (!field.empty())
    s += (object.empty() && component.empty() ? ": field '" : " field '") + field + "'";
  s += ": " + problem;
  // Names and keys come from the file and may hold any character: the error stays one line.
  std::string line;
  line.reserve(s.size());
  for (const char c : s) {
    // The unsigned type matters: bytes of 0x80 and above, as in UTF-8 names, would be negative in
    // a signed char and be escaped as control characters.
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u != 0x7f) {
      line += c;
    } else if (c == '\n') {
      line += "\\n";
    } else if (c == '\t') {
      line += "\\t";
    } else {
      static const char kHex[] = "0123456789abcdef";
      line += "\\x";
      // High half first, then low half: byte 0x1b becomes \x1b.
      line += kHex[u >> 4];
      line += kHex[u & 15];
    }
  }
  throw LoadError{line};
}

std::string Normalize(std::string_view path) {
  std::string p(path);
  // Backslashes go first so that the loop below also sees a leading ".\" as "./". For example
  // ".\scenes\a.json" becomes "scenes/a.json". A ".." inside the path stays; Contains and ReadText
  // resolve it themselves.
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
    // Both integer forms share one word because the JSON library stores non-negative whole numbers
    // as unsigned, a difference the reader of an error never sees.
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

// Needs a JSON object, since iterator keys exist only there; ParseFile guarantees that for a whole
// document. The first key outside the list ends the load, which is how misspelt optional keys are
// noticed.
void CheckKeys(const json& j, std::initializer_list<std::string_view> allowed, const Where& where,
               std::string_view what) {
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (std::find(allowed.begin(), allowed.end(), it.key()) == allowed.end())
      where.Fail("unknown key '" + it.key() + "' in " + std::string(what));
  }
}

// Drops folders and the last extension only: "assets/core.json" gives "core", "a.b.json" gives
// "a.b".
std::string FileStem(const std::string& path) {
  return std::filesystem::path(path).stem().string();
}

// The deepest nesting of brackets in `text` outside strings; stops counting past `limit`.
int NestingDepth(std::string_view text, int limit) {
  int depth = 0;
  int deepest = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        // Steps over the escaped character, so an escaped quote does not end the string and
        // brackets after it are still treated as text.
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
      // One level past the limit is enough for the caller's comparison: with a limit of 2, "[[[["
      // returns 3 without reading the fourth bracket.
      if (deepest > limit) break;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

// The order is deliberate: size and path are checked by the read, nesting by a flat scan, and only
// then does the parser run. Every failure leaves as a LoadError that starts with the path.
json ParseFile(const Content& content, const std::string& path) {
  platform::Result<std::string> text = content.ReadText(path);
  if (!text) throw LoadError{path + ": " + text.error()};
  // The loader's walks and the JSON library's dumps recurse per level: a file nested thousands
  // deep would overflow the stack. Real content nests a few dozen levels.
  if (NestingDepth(text.value(), Content::kMaxContentDepth) > Content::kMaxContentDepth) {
    throw LoadError{path + ": malformed JSON: nested deeper than " +
                    std::to_string(Content::kMaxContentDepth) + " levels"};
  }
  try {
    json doc = json::parse(text.value());
    // Callers look up keys in the result straight away, which a top-level list or number would not
    // support.
    if (!doc.is_object()) throw LoadError{path + ": the file must hold a JSON object"};
    return doc;
  } catch (const json::exception& e) {
    // Parse errors, and numbers out of a double's range (1e400), which the library reports as
    // another kind of error.
    std::string what = e.what();
    // Cuts off the library's bracketed exception tag. The tag spells parse_error with an
    // underscore, so the search with a space finds the readable part after it. A message with
    // neither phrase is kept whole.
    auto pos = what.find("parse error");
    if (pos == std::string::npos) pos = what.find("number overflow");
    throw LoadError{path +
                    ": malformed JSON: " + (pos == std::string::npos ? what : what.substr(pos))};
  }
}

}  // namespace detail

using detail::CheckKeys;
using detail::Converter;
using detail::FileScope;
using detail::FileStem;
using detail::json;
using detail::LoadError;
using detail::Normalize;
using detail::ParseFile;
using detail::Where;
using platform::Value;

// The cache and the state of the running load. A template takes two entries under one path:
// templateScenes owns the scene, while templates holds a plain pointer to the root object built in
// it, so both must be added and dropped together.
struct Content::Store {
  std::map<std::string, std::unique_ptr<ScriptableObject>> assets;
  std::map<std::string, std::unique_ptr<Scene>> templateScenes;
  std::map<std::string, GameObject*> templates;
  // Only grows: ReloadTemplates appends to it and the scenes stay until the Store is destroyed.
  std::vector<std::unique_ptr<Scene>> retiredTemplates;
  std::set<std::string> loadingAssets;
  // Paths of the templates being built right now, one for each level of nesting. LoadTemplate uses
  // it to detect a template inside itself and to measure the depth.
  std::set<std::string> loadingTemplates;
  // The outermost load: what it created, undone when it fails; assets awoken when it succeeds.
  int depth = 0;
  std::vector<std::string> createdAssets;
  std::vector<std::string> createdTemplates;

  // The end of the outermost load: on success the assets it created are to be awoken, on failure
  // everything it created is forgotten.
  void EndOutermostLoad(bool success, std::vector<ScriptableObject*>& toWake) {
    if (success) {
      // Creation order is waking order. An asset is recorded before its fields are converted, so
      // one loaded for those fields comes after it and is woken later.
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

// Defined here because Store is complete only in this file, and destroying the unique_ptr needs
// the complete type.
Content::~Content() = default;

bool Content::Contains(std::string_view path) const {
  if (root_.empty()) return false;
  // Normalising folds inner ".." parts, so any that remain stand at the front and checking the
  // first part is enough: "scenes/../a.json" becomes "a.json" and passes, "scenes/../../a.json"
  // becomes "../a.json" and does not.
  const std::filesystem::path relative = std::filesystem::path(Normalize(path)).lexically_normal();
  if (relative.empty() || relative.is_absolute() || relative.has_root_name()) return false;
  // Lexically: the text of a content file is what may be hostile. Where the path leads through
  // links is checked when the file is read (ReadText).
  return *relative.begin() != "..";
}

namespace {

// Compares whole path parts, not characters, so /data/content2 is not within /data/content. A
// folder counts as within itself. Both paths should already be canonical, since links and ".." are
// not resolved here.
bool Within(const std::filesystem::path& path, const std::filesystem::path& folder) {
  const auto [end, unused] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  (void)unused;
  return end == folder.end();
}

std::string CannotRead(std::string_view why) {
  return "the file cannot be read: " + std::string(why);
}

}  // namespace

platform::Result<std::string> Content::ReadText(std::string_view path) const {
  if (!Contains(path)) return platform::Fail("the path leaves the content folder");
  const std::filesystem::path relative = std::filesystem::path(Normalize(path)).lexically_normal();
  // Links are followed only where they stay inside: under the root as it really is, or under the
  // root's own entry the path goes through (a root may be made of links to folders elsewhere, as
  // tests and benchmarks make theirs). A link planted deeper that leads out is refused.
  std::error_code ec;
  // canonical resolves every link and requires the target to exist, so a missing file is already
  // detected here.
  const std::filesystem::path real = std::filesystem::canonical(root_ / relative, ec);
  if (ec) {
    // LoadSettings compares against this exact text to word its own error; change both together.
    if (ec == std::errc::no_such_file_or_directory) return platform::Fail("the file does not exist");
    return platform::Fail(CannotRead(ec.message()));
  }
  std::error_code rootError, topError;
  const std::filesystem::path realRoot = std::filesystem::canonical(root_, rootError);
  const std::filesystem::path realTop = std::filesystem::canonical(root_ / *relative.begin(), topError);
  // Refused only when both tests fail, and a folder that cannot be resolved counts as a failed
  // test. If root/templates links to /shared/templates, then templates/a.json resolves to
  // /shared/templates/a.json: outside the real root, but within the resolved top entry, so it is
  // read.
  if ((rootError || !Within(real, realRoot)) && (topError || !Within(real, realTop))) {
    return platform::Fail("the path leaves the content folder (through a link, to " + real.string() +
                          ")");
  }
  // The resolved path, not followed again: what was checked is what is read.
  platform::Result<std::string> text =
      platform::ReadRegularFile(real, kMaxFileBytes, platform::Links::Refuse);
  if (!text) return platform::Fail(CannotRead(text.error()));
  return text;
}

// ---------------------------------------------------------------------------------------------
// Settings, scenes, templates and assets

platform::Result<void> Content::LoadSettings() {
  // Cleared first so a repeated call does not append to the old list. After a failure partway, the
  // scenes already accepted remain, and CheckAll still checks them.
  scenes_.clear();
  std::error_code ec;
  if (!root_.empty() && !std::filesystem::is_directory(root_, ec))
    return platform::Fail("the content folder " + root_.string() + " does not exist");
  try {
    std::error_code ec;
    // symlink_status looks at the entry itself, so a dangling link counts as present and is
    // reported by the read, whereas an absent file is simply skipped. An empty root skips both
    // files and succeeds with no scenes.
    if (!root_.empty() &&
        std::filesystem::exists(std::filesystem::symlink_status(root_ / "build.json", ec))) {
      json doc = ParseFile(*this, "build.json");
      Where where{"build.json", "", "", ""};
      CheckKeys(doc, {"scenes"}, where, "the build list");
      if (!doc.contains("scenes") || !doc["scenes"].is_array())
        where.Fail("\"scenes\" must list the scene files");
      for (const json& s : doc["scenes"]) {
        if (!s.is_string()) where.Fail("\"scenes\" must list the scene files as text");
        std::string path = Normalize(s.get<std::string>());
        // Reads the scene only to prove that it can be read; its contents are parsed when it is
        // built or checked.
        if (platform::Result<std::string> scene = ReadText(path); !scene) {
          where.Fail(scene.error() == "the file does not exist"
                         ? "the scene '" + path + "' does not exist"
                         : "the scene '" + path + "': " + scene.error());
        }
        scenes_.push_back(path);
      }
    }
    if (!root_.empty() && std::filesystem::exists(std::filesystem::symlink_status(
                              root_ / "physics_layers.json", ec))) {
      platform::Result<std::string> text = ReadText("physics_layers.json");
      if (!text) throw LoadError{"physics_layers.json: " + text.error()};
      platform::Result<PhysicsLayers> layers =
          PhysicsLayers::Parse(text.value(), "physics_layers.json");
      if (!layers) throw LoadError{layers.error()};
      // Assigned only after a successful parse, so a bad or absent file leaves the current layers
      // as they were.
      layers_ = std::move(layers).value();
    }
  } catch (const LoadError& e) {
    return platform::Fail(e.line);
  }
  return {};
}

// Accepts any int: the -1 that FindScene returns for an unknown scene gives an empty path.
std::string Content::scenePath(int buildIndex) const {
  if (buildIndex < 0 || buildIndex >= sceneCount()) return {};
  return scenes_[static_cast<std::size_t>(buildIndex)];
}

// The first match wins, so of two listed scenes with the same stem the lower index is returned
// unless the full path is given. Both "loader" and "scenes/loader.json" find the scene stored as
// "scenes/loader.json".
int Content::FindScene(std::string_view nameOrPath) const {
  std::string key = Normalize(nameOrPath);
  for (std::size_t i = 0; i < scenes_.size(); ++i)
    if (scenes_[i] == key || FileStem(scenes_[i]) == key) return static_cast<int>(i);
  return -1;
}

namespace {
// Runs `body` as part of a load transaction: the outermost one undoes what a failure created.
template <class S, class F>
platform::Result<void> Transaction(S& store, F&& body, const std::function<void(bool)>& finish) {
  // Read before the increment: only a load that starts at depth zero may finish the transaction. A
  // nested failure is just returned to its caller, and what it created stays listed until the
  // outermost load ends.
  bool outer = store.depth == 0;
  ++store.depth;
  platform::Result<void> done;
  try {
    body();
  } catch (const LoadError& e) {
    done = platform::Fail(e.line);
  }
  --store.depth;
  if (outer) finish(done.ok());
  return done;
}
}  // namespace

// The cache is consulted before anything is read, so a cached asset comes back without touching
// its file. On a miss the asset is created, filled and validated in one transaction, and woken
// only after that has ended.
Loaded<ScriptableObject> Content::LoadAsset(std::string_view pathView) {
  std::string path = Normalize(pathView);
  Store& store = *store_;
  if (auto it = store.assets.find(path); it != store.assets.end()) return {it->second.get(), {}};
  Loaded<ScriptableObject> result;
  std::vector<ScriptableObject*> toWake;
  platform::Result<void> done = Transaction(
      store,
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
        // Checked before creation, so CreateAs is reached only for a creatable type that derives
        // from ScriptableObject.
        if (!type->IsA(*base) || !type->CanCreate())
          where.Fail("'" + typeName + "' is not a configuration asset type that can be created");
        std::unique_ptr<ScriptableObject> asset = type->CreateAs<ScriptableObject>();
        asset->SetName(FileStem(path));
        asset->path_ = path;
        ScriptableObject* raw = asset.get();
        // Cached before its fields are read, so a request for the same path during conversion gets
        // this object instead of starting another load. The raw pointer stays valid because the
        // move transfers ownership, not the object.
        store.assets[path] = std::move(asset);
        store.createdAssets.push_back(path);
        if (doc.contains("fields")) {
          if (!doc["fields"].is_object()) where.Fail("\"fields\" must be an object");
          FileScope scope{path, {}};
          Converter converter(*this, registry_, scope);
          // Casting to void pointer gives the start of the most derived object, which can differ
          // from the address of its ScriptableObject base. The field setters work on the
          // registered concrete type.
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
        // Runs once all fields are set, so it can compare them with one another. An empty text
        // means accepted; any other text fails the load like a bad field.
        if (std::string why = raw->Validate(); !why.empty()) where.Fail(why);
        result.value = raw;
      },
      [&](bool success) { store.EndOutermostLoad(success, toWake); });
  if (!done) return {nullptr, done.error()};
  // In a nested load the list is empty here because finish did not run; the outermost call holds
  // the assets of the whole chain. Waking comes after the transaction has closed, so a load
  // started from Awake is a transaction of its own.
  WakeAssets(toWake);
  return result;
}

// Exceptions are logged one asset at a time, so a throwing Awake neither stops the remaining
// assets nor fails the load; that asset stays cached.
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

// An empty error means the load itself worked and the cast in Asset gave null, so the type is the
// problem.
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
  // Reached only while the root is not yet in the cache, that is while its objects are being
  // built. Once the root is stored, the lookup above answers, so a field may refer to its own
  // template although the template may not contain itself.
  if (store.loadingTemplates.count(path))
    return {nullptr, path + ": the template contains an instance of itself"};
  // With kMaxTemplateDepth templates already under construction, one more is refused.
  if (store.loadingTemplates.size() >= kMaxTemplateDepth)
    return {nullptr, path + ": templates nest deeper than " + std::to_string(kMaxTemplateDepth) +
                         " (a template in a template in ...)"};
  Runtime& runtime = Runtime::Get();
  Loaded<GameObject> result;
  std::vector<ScriptableObject*> toWake;
  store.loadingTemplates.insert(path);
  platform::Result<void> done = Transaction(
      store,
      [&] {
        json doc = ParseFile(*this, path);
        auto scene = NewScene(FileStem(path), -1, path);
        Scene& sceneRef = *scene;
        // Stored and recorded before any object is built, so a failure in the builder lets the
        // rollback destroy the half-built scene.
        store.templateScenes[path] = std::move(scene);
        store.createdTemplates.push_back(path);
        FileScope scope{path, {}};
        detail::Builder builder(*this, runtime, sceneRef, scope);
        GameObject& root = builder.Object(doc, nullptr, "");
        // The root is reachable while its own fields are applied (a template may refer to itself).
        store.templates[path] = &root;
        builder.ApplyFields();
        result.value = &root;
      },
      [&](bool success) { store.EndOutermostLoad(success, toWake); });
  // Must happen on success and failure alike: a path left behind would make the next load after a
  // failure report a template inside itself.
  store.loadingTemplates.erase(path);
  if (!done) return {nullptr, done.error()};
  WakeAssets(toWake);
  return result;
}

// Unlike assets and templates, the scene is not cached: each call builds a new one and hands it to
// the caller. Assets and templates loaded along the way do stay cached on success, and the new
// assets are woken before the scene is returned.
platform::Result<std::unique_ptr<Content::SceneObjects>> Content::BuildScene(
    Runtime& runtime, std::string_view pathView) {
  std::string path = Normalize(pathView);
  Store& store = *store_;
  auto built = std::make_unique<SceneObjects>();
  std::vector<ScriptableObject*> toWake;
  platform::Result<void> done = Transaction(
      store,
      [&] {
        json doc = detail::ResolveScene(*this, path);
        Where where{path, "", "", ""};
        std::string name = FileStem(path);
        if (doc.contains("name")) {
          if (!doc["name"].is_string()) where.Fail("\"name\" must be a string");
          name = doc["name"].get<std::string>();
        }
        built->scene = NewScene(name, -1, path);
        FileScope scope{path, {}};
        detail::Builder builder(*this, runtime, *built->scene, scope);
        if (doc.contains("objects")) {
          if (!doc["objects"].is_array()) where.Fail("\"objects\" must be a list");
          for (const json& o : doc["objects"])
            built->roots.push_back(&builder.Object(o, nullptr, ""));
        }
        // Fields come after all objects exist, so a reference may point to an object that stands
        // later in the file.
        builder.ApplyFields();
      },
      [&](bool success) { store.EndOutermostLoad(success, toWake); });
  if (!done) return platform::Fail(done.error());
  WakeAssets(toWake);
  return built;
}

platform::Result<std::vector<std::string>> Content::SceneBases(std::string_view path) const {
  try {
    return detail::SceneBases(*this, Normalize(path));
  } catch (const LoadError& e) {
    return platform::Fail(e.line);
  }
}

// ---------------------------------------------------------------------------------------------
// Reloading

std::string Content::ReloadAsset(std::string_view pathView) {
  const std::string path = Normalize(pathView);
  Store& store = *store_;
  auto it = store.assets.find(path);
  if (it == store.assets.end()) {
    Loaded<ScriptableObject> first = LoadAsset(path);
    return first ? std::string() : first.error;
  }
  // The fresh copy is built beside the kept one, so a file with an error changes nothing.
  std::unique_ptr<ScriptableObject> kept = std::move(it->second);
  // With the entry gone, LoadAsset misses the cache and really reads the file.
  store.assets.erase(it);
  Loaded<ScriptableObject> fresh = LoadAsset(path);
  std::unique_ptr<ScriptableObject> loaded;
  if (fresh) loaded = std::move(store.assets[path]);
  // Runs before the error check on purpose: the kept object returns to the cache whether or not
  // the fresh load worked, so existing pointers to it stay valid.
  store.assets[path] = std::move(kept);
  if (!fresh) return fresh.error;
  ScriptableObject& target = *store.assets[path];
  const ScriptableObject& replacement = *loaded;
  // Looks up the dynamic types of both objects. Fields can be copied one by one only when the two
  // are the same registered type.
  const platform::TypeInfo* type = registry_.Find(typeid(target));
  if (!type || type != registry_.Find(typeid(replacement)))
    return path + ": the asset's type changed; it applies after a restart";
  void* to = dynamic_cast<void*>(&target);
  const void* from = dynamic_cast<const void*>(loaded.get());
  // Copies values from the fresh object, which passed Validate in LoadAsset, into the one that
  // holders already point to. Awake is not called again on the kept object.
  for (const platform::FieldInfo& f : type->Fields()) {
    std::string error;
    if (!f.Set(to, f.Get(from), &error)) return path + ": field '" + f.name + "': " + error;
  }
  return {};
}

std::string Content::ReloadTemplates(std::string_view pathView) {
  const std::string path = Normalize(pathView);
  Store& store = *store_;
  std::map<std::string, std::unique_ptr<Scene>> scenes = std::move(store.templateScenes);
  std::map<std::string, GameObject*> roots = std::move(store.templates);
  // A moved-from map is valid but not guaranteed empty, and a leftover entry would make
  // LoadTemplate answer from the cache.
  store.templateScenes.clear();
  store.templates.clear();
  Loaded<GameObject> fresh = LoadTemplate(path);
  if (!fresh) {
    // The failed load has removed its own entries, so putting both maps back restores the scenes
    // together with the root pointers into them.
    store.templateScenes = std::move(scenes);
    store.templates = std::move(roots);
    return fresh.error;
  }
  // The fresh template is checked; the others load again from their files on their next use.
  for (auto& [p, scene] : scenes) store.retiredTemplates.push_back(std::move(scene));
  return {};
}

// ---------------------------------------------------------------------------------------------
// Checking

std::string Content::CheckFile(std::string_view pathView) {
  std::string path = Normalize(pathView);
  std::string kind;
  try {
    json doc = ParseFile(*this, path);
    // The kind is judged from the keys, not the folder. Scene keys are tested first, then "type"
    // marks an asset, and anything else is taken as a template, whose root object has no "type"
    // key of its own.
    const bool scene = doc.contains("objects") || doc.contains("extends");
    kind = scene ? "scene" : doc.contains("type") ? "asset" : "template";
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
  // The built scene is owned by this local and is destroyed on return.
  auto built = BuildScene(Runtime::Get(), path);
  return built ? std::string() : built.error();
}

std::vector<std::string> Content::CheckAll() {
  std::vector<std::string> errors;
  if (platform::Result<void> settings = LoadSettings(); !settings) {
    errors.push_back(settings.error());
  } else if (scenes_.empty()) {
    // The game boots build index 0: without it there is nothing to start.
    errors.push_back("build.json: the build list names no scene (the game starts scene 0)");
  }
  // A set, so a scene that is both in the build list and found in the scenes folder is checked
  // once, and the errors come out in path order.
  std::set<std::string> files(scenes_.begin(), scenes_.end());
  // Every entry is listed by its path in the folder and read through ReadText, as the game reads
  // it: a link that leads out is refused in the same words. Nothing here may throw: a link loop
  // or an unreadable folder is one line, and the other files are still checked.
  for (const char* folder : {"scenes", "templates", "assets", "resources"}) {
    std::error_code ec;
    const std::filesystem::path dir = root_ / folder;
    if (root_.empty() || !std::filesystem::is_directory(dir, ec)) continue;
    std::filesystem::recursive_directory_iterator it(dir, ec);
    const std::filesystem::recursive_directory_iterator end;
    for (; !ec && it != end; it.increment(ec)) {
      const std::filesystem::path& entry = it->path();
      // Relative to the root and with forward slashes, the same form as the build list's paths, so
      // duplicates match on every platform.
      const std::string name = entry.lexically_relative(root_).generic_string();
      std::error_code kind;
      const bool regular = it->is_regular_file(kind);
      if (entry.extension() == ".json" && (regular || kind)) {
        files.insert(name);  // a loop or an unreadable link is reported by its read
      } else if (kind && kind != std::errc::no_such_file_or_directory) {
        errors.push_back(name + ": " + kind.message());
      }
    }
    if (ec) {
      // Names the entry the walk had reached, or the top folder when the walk could not start or
      // has no entry left to name.
      const std::string at = it != end ? it->path().lexically_relative(root_).generic_string()
                                       : std::string(folder);
      errors.push_back(at + ": the folder cannot be read: " + ec.message());
    }
  }
  for (const std::string& f : files) {
    std::string e = CheckFile(f);
    if (!e.empty()) errors.push_back(e);
  }
  return errors;
}

}  // namespace velmora::engine
