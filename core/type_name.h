#pragma once

#include <string>
#include <typeinfo>

namespace velmora {

/// The class name of a type without its namespaces or enclosing classes
/// ("velmora::AnalyticsService" -> "AnalyticsService"; template arguments are kept). Used in error
/// lines that name a service.
[[nodiscard]] std::string ShortTypeName(const std::type_info& type);

}  // namespace velmora
