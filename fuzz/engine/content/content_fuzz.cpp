// Loading a mutated scene, template or asset, with every type of the game registered: the loader
// gives an error line or a sound object, never a crash, a hang or an escaping exception. Each
// input is a new file beside the shipped content, so that its references to shipped templates
// and assets resolve and a file loaded once is not served from the cache the next time.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/types/register_all_types.h"
#include "engine/content.h"
#include "engine/runtime.h"
#include "platform/registry/type_registry.h"

namespace {

namespace fs = std::filesystem;
using namespace velmora;

struct World {
  fs::path root;
  platform::TypeRegistry registry;
  std::unique_ptr<engine::Runtime> runtime;
  long count = 0;

  World() {
    root = fs::temp_directory_path() / ("velmora_content_fuzz_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "fuzz");
    const fs::path shipped = fs::path(VELMORA_SOURCE_DIR) / "content";
    for (const char* entry : {"assets", "scenes", "templates", "resources", "physics_layers.json"}) {
      if (fs::exists(shipped / entry)) fs::create_symlink(shipped / entry, root / entry);
    }
    app::RegisterAllTypes(registry);
    engine::RuntimeOptions options;
    options.registry = &registry;
    options.contentRoot = root;
    runtime = std::make_unique<engine::Runtime>(options);
  }
  ~World() {
    runtime.reset();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

World& TheWorld() {
  static World world;
  return world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  World& world = TheWorld();
  const std::string path = "fuzz/" + std::to_string(world.count++) + ".json";
  {
    std::ofstream out(world.root / path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const std::string error = world.runtime->content().CheckFile(path);
  // An error is one line, starting with the file it is about.
  if (error.find('\n') != std::string::npos) std::abort();
  if (!error.empty() && error.find(".json") == std::string::npos) std::abort();
  std::error_code ec;
  fs::remove(world.root / path, ec);
  return 0;
}
