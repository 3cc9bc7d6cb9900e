// velmora-content-check [--content DIR]: loads every scene of the build list and every template,
// asset and resource file with all of the game's types registered, and prints one line per faulty
// file (file, object and field); then holds every level (a scene that extends the level rig) to
// the rig's contract (level_contract.h), one line per fault. Exit status 0 when all are sound, 1
// when any is not, 2 on bad use.
//
// The component catalogue, for content authors and editors:
//   --types                     lists every component and asset type with its fields, their
//                               kinds and defaults, and the enumerations they use
//   --schema DIR                writes scene.schema.json, template.schema.json and
//                               asset.schema.json (JSON Schema 2020-12) into DIR
//
// Editor-only file-system modes, on the same content root:
//   --empty-folders [--remove]  lists the folders that hold no file (one per line, relative to
//                               the root); with --remove also removes them
//   --open PATH                 opens PATH (a folder, or a file's folder) in the desktop's file
//                               browser, without a shell; exit status 1 with a line saying why
//                               when the path is no folder or the opener fails
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "app/types/register_all_types.h"
#include "engine/application.h"
#include "engine/content.h"
#include "engine/content_schema.h"
#include "engine/runtime.h"
#include "platform/args/argument_parser.h"
#include "platform/registry/type_registry.h"
#include "tools/content/level_contract.h"
#include "util/files/empty_folders.h"

namespace {

constexpr const char* kUsage =
    "usage: velmora-content-check [--content DIR] [--types | --schema DIR | --empty-folders "
    "[--remove] | --open PATH]\n";

}  // namespace

int main(int argc, char** argv) {
  using namespace velmora;
  std::filesystem::path root = std::filesystem::path(VELMORA_SOURCE_DIR) / "content";
  bool emptyFolders = false;
  bool remove = false;
  bool types = false;
  std::optional<std::filesystem::path> schemaDir;
  std::optional<std::filesystem::path> open;
  std::filesystem::path schema;
  std::filesystem::path openPath;
  platform::ArgumentParser parser;
  parser.Path("--content", root)
      .Flag("--empty-folders", emptyFolders)
      .Flag("--types", types)
      .Path("--schema", schema)
      .Flag("--remove", remove)
      .Path("--open", openPath);
  const platform::Result<bool> help = parser.Parse(argc, argv);
  if (!help) {
    std::fprintf(stderr, "velmora-content-check: %s\n%s", help.error().c_str(), kUsage);
    return 2;
  }
  if (help.value()) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (parser.Given("--schema")) schemaDir = schema;
  if (parser.Given("--open")) open = openPath;
  if (!std::filesystem::is_directory(root)) {
    std::fprintf(stderr, "velmora-content-check: no content folder at %s\n", root.string().c_str());
    return 2;
  }
  if (remove && !emptyFolders) {
    std::fprintf(stderr, "velmora-content-check: --remove goes with --empty-folders\n");
    return 2;
  }
  if (open) {
    // The opener's own failure (no file browser, no desktop) is this command's failure too.
    const platform::Result<void> opened = engine::Application::OpenFolderAndWait(*open);
    if (opened) return 0;
    std::fprintf(stderr, "velmora-content-check: %s\n", opened.error().c_str());
    return 1;
  }
  if (emptyFolders) {
    const auto folders = remove ? empty_folders::Remove(root) : empty_folders::Find(root);
    for (const auto& folder : folders) {
      std::printf("%s%s\n", remove ? "removed " : "", folder.string().c_str());
    }
    if (folders.empty()) std::printf("content: no empty folders\n");
    return 0;
  }
  platform::TypeRegistry registry;
  app::RegisterAllTypes(registry);
  engine::RuntimeOptions options;
  options.registry = &registry;
  options.contentRoot = root;
  engine::Runtime runtime(options);
  if (types) {
    std::fputs(engine::DescribeContentTypes(registry).c_str(), stdout);
    return 0;
  }
  if (schemaDir) {
    std::error_code ec;
    std::filesystem::create_directories(*schemaDir, ec);
    const engine::ContentSchemas schemas = engine::MakeContentSchemas(registry);
    const std::pair<const char*, const nlohmann::ordered_json*> files[] = {
        {"scene.schema.json", &schemas.scene},
        {"template.schema.json", &schemas.objectTemplate},
        {"asset.schema.json", &schemas.asset}};
    for (const auto& [name, schema] : files) {
      const std::filesystem::path path = *schemaDir / name;
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out << schema->dump(1, '\t') << "\n";
      out.close();
      if (!out) {
        std::fprintf(stderr, "velmora-content-check: cannot write %s\n", path.string().c_str());
        return 1;
      }
    }
    std::printf("content: schemas written to %s\n", schemaDir->string().c_str());
    return 0;
  }
  std::vector<std::string> errors = runtime.content().CheckAll();
  // A level that does not load is already one line of the loader's.
  for (std::string& fault : content_check::CheckLevels(runtime))
    if (std::find(errors.begin(), errors.end(), fault) == errors.end())
      errors.push_back(std::move(fault));
  for (const auto& line : errors) std::fprintf(stderr, "%s\n", line.c_str());
  if (errors.empty()) std::printf("content: all files sound\n");
  return errors.empty() ? 0 : 1;
}
