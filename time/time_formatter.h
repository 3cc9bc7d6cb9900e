#pragma once

#include <string>

#include "platform/datetime/time_span.h"
#include "platform/format/culture.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora {

/// Renders a duration with one of three editable composite patterns, picked by its size:
/// `formatDays` when the day part is not zero, else `formatHours` when the hour part is not zero,
/// else `formatSeconds`. Every pattern may use the placeholders
///   {0} day part (int)       {1} hour part 0..23 (int)     {2} total hours (double)
///   {3} minute part (int)    {4} total minutes (double)    {5} second part 0..59 (int)
/// Parts carry the duration's sign (-30 s has second part -30). A bad pattern throws the
/// formatter's platform::FormatError.
struct TimeFormatter {
  std::string formatDays = "{0:0} days";
  std::string formatHours = "{2:0} hours";
  std::string formatSeconds = "{3:0}:{5:00}";

  /// With the current culture.
  [[nodiscard]] std::string Format(platform::TimeSpan timeSpan) const;
  [[nodiscard]] std::string Format(platform::TimeSpan timeSpan,
                                   const platform::Culture& culture) const;

  static void Reflect(platform::TypeBuilder<TimeFormatter>& type);  // time_types.cpp
};

}  // namespace velmora
