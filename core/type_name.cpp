/*
 * Demangles a type's name and cuts it down to its last component, falling back to the raw name
 * when demangling fails.
 */
#include "core/type_name.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string_view>

namespace velmora {

std::string ShortTypeName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> demangled(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
  const std::string_view full = status == 0 && demangled ? demangled.get() : type.name();

  // The last "::" outside template brackets starts the short name.
  size_t start = 0;
  // Separators inside brackets belong to arguments: velmora::Box<velmora::Item> sets start to 9
  // once and yields Box<velmora::Item>.
  int depth = 0;
  for (size_t i = 0; i < full.size(); ++i) {
    const char c = full[i];
    if (c == '<' || c == '(') ++depth;
    if (c == '>' || c == ')') --depth;
    if (depth == 0 && c == ':' && i + 1 < full.size() && full[i + 1] == ':') start = i + 2;
  }
  return std::string(full.substr(start));
}

}  // namespace velmora
