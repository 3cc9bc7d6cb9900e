/*
 * Picks one of three patterns by the size of the span and passes it, with six values, to the
 * platform formatter.
 */
#include "time/time_formatter.h"

#include <cstdlib>

#include "platform/format/format.h"

namespace velmora {

std::string TimeFormatter::Format(platform::TimeSpan timeSpan) const {
  return Format(timeSpan, platform::Culture::Current());
}

std::string TimeFormatter::Format(platform::TimeSpan timeSpan,
                                  const platform::Culture& culture) const {
  const std::string* pattern = &formatSeconds;
  // The sign is ignored here, so -25 hours, whose day part is -1, takes the days pattern.
  if (std::abs(timeSpan.Days()) > 0) {
    pattern = &formatDays;
  } else if (std::abs(timeSpan.Hours()) > 0) {
    pattern = &formatHours;
  }
  return platform::Format(culture, *pattern, timeSpan.Days(), timeSpan.Hours(),
                          timeSpan.TotalHours(), timeSpan.Minutes(), timeSpan.TotalMinutes(),
                          timeSpan.Seconds());
}

}  // namespace velmora
