#pragma once
// Floating-point std::to_chars and std::from_chars for a standard library without them: the
// libc++ of Debian's emscripten (3.1.6) has only the integer forms. The browser build puts these
// into namespace std (cmake/web/libcxx_gaps.h, forced into every C++ file there);
// the desktop uses its library's own, and the tests check these against them.
//
// Same contract as the standard's: shortest round-trip text without a precision (float and
// double), printf's rounding with one; from_chars takes no leading blank or '+', no "0x" in hex,
// accepts inf/infinity/nan, and on a value out of range reports result_out_of_range and leaves
// `value` alone. The C library's printf and strtod are exact here (musl), so the digits agree.

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <type_traits>

namespace velmora::platform::charconv {

namespace internal {

inline std::to_chars_result Copy(char* first, char* last, const char* text, std::size_t size) {
  if (static_cast<std::size_t>(last - first) < size) return {last, std::errc::value_too_large};
  std::memcpy(first, text, size);
  return {first + size, std::errc()};
}

template <class T>
T Parse(const char* text) {
  if constexpr (std::is_same_v<T, float>) return std::strtof(text, nullptr);
  else return std::strtod(text, nullptr);
}

// The shortest digits that read back as `value` (> 0, finite), and the decimal exponent of the
// first: value ~= d.ddd x 10^exponent.
template <class T>
void ShortestDigits(T value, std::string& digits, int& exponent) {
  constexpr int kMax = std::is_same_v<T, float> ? 9 : 17;
  char buffer[64];
  for (int precision = 1; precision <= kMax; ++precision) {
    std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, static_cast<double>(value));
    if (precision == kMax || Parse<T>(buffer) == value) break;
  }
  const char* e = std::strchr(buffer, 'e');
  digits.clear();
  for (const char* p = buffer; p < e; ++p)
    if (*p != '.') digits += *p;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  exponent = std::atoi(e + 1);
}

inline std::string Scientific(const std::string& digits, int exponent) {
  std::string out(1, digits[0]);
  if (digits.size() > 1) out += '.' + digits.substr(1);
  char tail[16];
  std::snprintf(tail, sizeof tail, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  return out + tail;
}

inline std::string Fixed(const std::string& digits, int exponent) {
  if (exponent < 0) return "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
  if (digits.size() <= whole) return digits + std::string(whole - digits.size(), '0');
  return digits.substr(0, whole) + '.' + digits.substr(whole);
}

inline std::string WithoutHexPrefix(const char* text) {
  std::string out = text;
  const std::size_t at = out.find("0x");
  if (at != std::string::npos) out.erase(at, 2);
  return out;
}

// The exact hex form from the bits (printf's %a differs between C libraries for subnormals):
// 1.mmmp±e, or 0.mmmp-126 / 0.mmmp-1022 for subnormals, trailing zero digits dropped.
template <class T>
std::string ShortestHex(T magnitude) {
  constexpr bool kFloat = std::is_same_v<T, float>;
  using Bits = std::conditional_t<kFloat, std::uint32_t, std::uint64_t>;
  constexpr int kMantissaBits = kFloat ? 23 : 52;
  constexpr int kBias = kFloat ? 127 : 1023;
  constexpr int kDigits = kFloat ? 6 : 13;
  Bits bits;
  std::memcpy(&bits, &magnitude, sizeof bits);
  const int biased = static_cast<int>(bits >> kMantissaBits);
  Bits mantissa = bits & ((Bits(1) << kMantissaBits) - 1);
  if (biased == 0 && mantissa == 0) return "0p+0";
  if constexpr (kFloat) mantissa <<= 1;  // 23 bits shown as six hex digits
  std::string hex;
  for (int i = kDigits - 1; i >= 0; --i) hex += "0123456789abcdef"[(mantissa >> (4 * i)) & 0xf];
  while (!hex.empty() && hex.back() == '0') hex.pop_back();
  const int exponent = biased == 0 ? 1 - kBias : biased - kBias;
  std::string out = biased == 0 ? "0" : "1";
  if (!hex.empty()) out += '.' + hex;
  out += 'p';
  out += exponent < 0 ? '-' : '+';
  return out + std::to_string(std::abs(exponent));
}

template <class T>
std::to_chars_result Special(char* first, char* last, T value, bool& handled) {
  handled = true;
  if (std::isnan(value)) return std::signbit(value) ? Copy(first, last, "-nan", 4) : Copy(first, last, "nan", 3);
  if (std::isinf(value)) return value < 0 ? Copy(first, last, "-inf", 4) : Copy(first, last, "inf", 3);
  handled = false;
  return {first, std::errc()};
}

}  // namespace internal

template <class T>
std::to_chars_result ToChars(char* first, char* last, T value, std::chars_format format,
                             bool plain = false) {
  bool handled = false;
  std::to_chars_result special = internal::Special(first, last, value, handled);
  if (handled) return special;
  std::string out = std::signbit(value) ? "-" : "";
  const T magnitude = std::fabs(value);
  if (format == std::chars_format::hex) {
    out += internal::ShortestHex(magnitude);
    return internal::Copy(first, last, out.data(), out.size());
  }
  if (magnitude == 0) {
    out += format == std::chars_format::scientific ? "0e+00" : "0";
    return internal::Copy(first, last, out.data(), out.size());
  }
  std::string digits;
  int exponent = 0;
  internal::ShortestDigits(magnitude, digits, exponent);
  const std::string scientific = internal::Scientific(digits, exponent);
  // Where the shortest digits would be padded with zeros, the exact integer is as short and
  // nearer the value, and the standard prefers the nearest.
  std::string fixed;
  if (exponent + 1 > static_cast<int>(digits.size())) {
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.0f", static_cast<double>(magnitude));
    fixed = buffer;
  } else {
    fixed = internal::Fixed(digits, exponent);
  }
  if (plain) {
    out += fixed.size() <= scientific.size() ? fixed : scientific;
  } else if (format == std::chars_format::scientific) {
    out += scientific;
  } else if (format == std::chars_format::fixed) {
    out += fixed;
  } else {
    // general: printf's %g choice at its default precision (6), with the shortest digits.
    out += exponent < -4 || exponent >= 6 ? scientific : fixed;
  }
  return internal::Copy(first, last, out.data(), out.size());
}

template <class T>
std::to_chars_result ToChars(char* first, char* last, T value, std::chars_format format,
                             int precision) {
  if (precision < 0) precision = 6;
  bool handled = false;
  std::to_chars_result special = internal::Special(first, last, value, handled);
  if (handled) return special;
  const char* spec = format == std::chars_format::fixed        ? "%.*f"
                     : format == std::chars_format::scientific ? "%.*e"
                     : format == std::chars_format::hex        ? "%.*a"
                                                               : "%.*g";
  const int size = std::snprintf(nullptr, 0, spec, precision, static_cast<double>(value));
  std::string out(static_cast<std::size_t>(size) + 1, '\0');
  std::snprintf(out.data(), out.size(), spec, precision, static_cast<double>(value));
  out.resize(static_cast<std::size_t>(size));
  if (format == std::chars_format::hex) out = internal::WithoutHexPrefix(out.c_str());
  return internal::Copy(first, last, out.data(), out.size());
}

template <class T>
std::from_chars_result FromChars(const char* first, const char* last, T& value,
                                 std::chars_format format = std::chars_format::general) {
  const char* p = first;
  std::string text;
  if (p < last && *p == '-') text += *p++;
  auto match = [&](const char* word) {
    const std::size_t n = std::strlen(word);
    if (static_cast<std::size_t>(last - p) < n) return false;
    for (std::size_t i = 0; i < n; ++i)
      if (std::tolower(static_cast<unsigned char>(p[i])) != word[i]) return false;
    return true;
  };
  if (match("inf") || match("nan")) {
    const bool nan = match("nan");
    p += 3;
    if (!nan && match("inity")) p += 5;
    if (nan && p < last && *p == '(') {
      const char* q = p + 1;
      while (q < last && (std::isalnum(static_cast<unsigned char>(*q)) || *q == '_')) ++q;
      if (q < last && *q == ')') p = q + 1;
    }
    const T magnitude = nan ? std::numeric_limits<T>::quiet_NaN() : std::numeric_limits<T>::infinity();
    value = text.empty() ? magnitude : -magnitude;
    return {p, std::errc()};
  }
  const bool hex = format == std::chars_format::hex;
  auto isDigit = [&](char c) {
    return hex ? std::isxdigit(static_cast<unsigned char>(c)) != 0 : c >= '0' && c <= '9';
  };
  if (hex) text += "0x";
  int digits = 0;
  while (p < last && isDigit(*p)) text += *p++, ++digits;
  if (p < last && *p == '.') {
    text += *p++;
    while (p < last && isDigit(*p)) text += *p++, ++digits;
  }
  if (digits == 0) return {first, std::errc::invalid_argument};
  const bool exponentAllowed = hex || (format & std::chars_format::scientific) == std::chars_format::scientific;
  const bool exponentRequired = !hex && format == std::chars_format::scientific;
  bool hasExponent = false;
  const char marker = hex ? 'p' : 'e';
  if (exponentAllowed && p < last && std::tolower(static_cast<unsigned char>(*p)) == marker) {
    const char* q = p + 1;
    std::string exponent(1, marker);
    if (q < last && (*q == '+' || *q == '-')) exponent += *q++;
    if (q < last && *q >= '0' && *q <= '9') {
      while (q < last && *q >= '0' && *q <= '9') exponent += *q++;
      text += exponent;
      p = q;
      hasExponent = true;
    }
  }
  if (exponentRequired && !hasExponent) return {first, std::errc::invalid_argument};
  if (hex && !hasExponent) text += "p0";
  errno = 0;
  const T parsed = internal::Parse<T>(text.c_str());
  if (errno == ERANGE) {
    // Denormal results are in range; only overflow and underflow to zero are not.
    if (std::isinf(parsed) || parsed == 0) return {p, std::errc::result_out_of_range};
  }
  value = parsed;
  return {p, std::errc()};
}

}  // namespace velmora::platform::charconv
