/*
 * Supplies the default display text, taken from the object's run-time class.
 */
#include "analytics/analytics_platform.h"

#include <typeinfo>

#include "core/type_name.h"

namespace velmora {

std::string IAnalyticsPlatform::ToString() const {
  return ShortTypeName(typeid(*this));
}

}  // namespace velmora
