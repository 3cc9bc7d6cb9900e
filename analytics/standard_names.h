/*
 * Holds compile-time texts and one limit, with no state or behaviour. StandardEvents takes its
 * names from the first struct and StandardProperties from the second, copying each into a
 * std::string when it makes a call. Changing a text changes what is sent, even though the code
 * still compiles.
 */
#pragma once
// The standard analytics vocabulary: event, parameter and user-property names as they go on the
// wire to the analytics platforms (mixed case and underscores as written).

#include <cstdint>
#include <string_view>

namespace velmora {

struct StandardEventsConfig {
  static constexpr std::string_view RV_OFFERED = "rvOffered";
  static constexpr std::string_view RV_STARTED = "rvStarted";
  static constexpr std::string_view RV_COMPLETED = "rvCompleted";
  static constexpr std::string_view TUTORIAL_BEGIN = "tutorial_begin";
  static constexpr std::string_view TUTORIAL_COMPLETE = "tutorial_complete";
  static constexpr std::string_view EVENT_STARTED = "eventStarted";
  // One key serves the offered, started and completed events alike.
  static constexpr std::string_view STANDARD_EVENT_PROPERTY_PLACEMENT = "placement";
  static constexpr std::string_view TUTORIAL_PROPERTY_VERSION = "tutorialVersion";
  static constexpr std::string_view TUTORIAL_PROPERTY_STEP = "tutorialStep";
  static constexpr std::string_view EVENT_STARTED_PROPERTY_NAME = "eventName";
};

struct StandardPropertiesConfig {
  static constexpr std::string_view START_APP_VERSION = "start_Version";
  static constexpr std::string_view SEGMENT = "segment";
  static constexpr std::string_view RV_COUNT = "rv_Count";
};

struct PlayTimeConfig {
  static constexpr std::string_view FIRST_SESSION_MINUTES = "first_Session_Minutes";
  static constexpr std::string_view GAME_TIME = "game_Time";
  // Easily confused with the parameter key below it: this text ends in "Played", that one in
  // "Passed".
  static constexpr std::string_view MINUTES_PLAYED = "minutesPlayed";
  static constexpr std::string_view MINUTES_PLAYED_PROPERTY_MINUTES = "minutesPassed";
  static constexpr int32_t FIRST_SESSION_MAX_MINUTES = 10;
};

}  // namespace velmora
