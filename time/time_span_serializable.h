#pragma once

#include <cstdint>

#include "platform/datetime/time_span.h"

namespace velmora::platform {
template <class T>
class TypeBuilder;
}

namespace velmora {

/// A duration kept as a plain tick count (100 ns units) so that content can edit and saves can
/// store it like any other field. Converts to and from platform::TimeSpan both ways.
struct TimeSpanSerializable {
  static constexpr float TICKS_PER_SECOND = 10'000'000.0f;

  std::int64_t ticks = 0;

  TimeSpanSerializable() = default;
  /// `seconds` taken to the nearest whole millisecond (halves away from zero). Throws
  /// platform::OverflowError when the duration does not fit and platform::ArgumentError for NaN.
  explicit TimeSpanSerializable(double seconds);
  /// `minutes` x 600 000 000 ticks; every int32 fits.
  explicit TimeSpanSerializable(std::int32_t minutes);
  TimeSpanSerializable(platform::TimeSpan span) : ticks(span.Ticks()) {}  // NOLINT: conversion

  [[nodiscard]] platform::TimeSpan Span() const { return platform::TimeSpan(ticks); }
  void SetSpan(platform::TimeSpan span) { ticks = span.Ticks(); }
  operator platform::TimeSpan() const { return Span(); }  // NOLINT: conversion

  /// The duration in seconds, computed in float (ticks / TICKS_PER_SECOND).
  [[nodiscard]] float Seconds() const { return static_cast<float>(ticks) / TICKS_PER_SECOND; }

  static void Reflect(platform::TypeBuilder<TimeSpanSerializable>& type);  // time_types.cpp

  friend bool operator==(const TimeSpanSerializable&, const TimeSpanSerializable&) = default;
};

}  // namespace velmora
