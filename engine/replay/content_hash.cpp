/*
 * Builds one hash for a directory tree by collecting the relative names of its regular files,
 * sorting them, and feeding each name, size and content into a single FnvHash.
 */
#include "engine/replay/content_hash.h"

#include <algorithm>
#include <fstream>
#include <vector>

#include "engine/replay/fnv_hash.h"

namespace velmora::engine {

platform::Result<std::uint64_t> HashContent(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<std::string> files;
  fs::recursive_directory_iterator it(root, fs::directory_options::follow_directory_symlink, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_regular_file(ec)) files.push_back(fs::relative(it->path(), root, ec).generic_string());
  }
  if (ec) return platform::Fail(root.string() + ": " + ec.message());
  // Directory iteration has no specified order, and the hash depends on order, so the names are
  // sorted before anything is fed in.
  std::sort(files.begin(), files.end());
  FnvHash hash;
  std::vector<char> bytes;
  for (const std::string& name : files) {
    std::ifstream in(root / name, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) return platform::Fail((root / name).string() + ": cannot be read");
    hash.Text(name);
    // The size marks where the content ends and the next name begins, so bytes shifted across that
    // border change the input.
    hash.Integer(bytes.size());
    hash.Bytes(bytes.data(), bytes.size());
  }
  return hash.value();
}

}  // namespace velmora::engine
