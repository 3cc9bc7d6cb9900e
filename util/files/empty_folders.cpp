#include "util/files/empty_folders.h"

#include <algorithm>
#include <system_error>

namespace velmora::empty_folders {
namespace {

namespace fs = std::filesystem;

// Whether `folder` holds no file at any depth; appends the empty folders found below it (and
// it, when empty) to `found`, relative to `root`.
bool Collect(const fs::path& root, const fs::path& folder, std::vector<fs::path>& found) {
  std::error_code ec;
  bool empty = true;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::file_status status = it->symlink_status(ec);
    if (!ec && fs::is_directory(status)) {
      empty = Collect(root, it->path(), found) && empty;
    } else {
      empty = false;
    }
  }
  // A folder that cannot be read is not known to be empty.
  if (ec) return false;
  if (empty && folder != root) found.push_back(folder.lexically_relative(root));
  return empty;
}

}  // namespace

std::vector<fs::path> Find(const fs::path& root) {
  std::vector<fs::path> found;
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(root, ec))) return found;
  Collect(root, root, found);
  std::sort(found.begin(), found.end());
  return found;
}

std::vector<fs::path> Remove(const fs::path& root) {
  const std::vector<fs::path> found = Find(root);
  std::vector<fs::path> removed;
  // Children sort after their parents: removing from the back empties each parent first.
  for (auto it = found.rbegin(); it != found.rend(); ++it) {
    std::error_code ec;
    if (fs::remove(root / *it, ec) && !ec) removed.push_back(*it);
  }
  std::reverse(removed.begin(), removed.end());
  return removed;
}

}  // namespace velmora::empty_folders
