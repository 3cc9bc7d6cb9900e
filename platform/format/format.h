// Composite formatting: "{0} of {1}" with numbered placeholders, as .NET's String.Format.
//
// Format items: "{index[,alignment][:format]}".
//   index      decimal digits, 0-based, below 1000000 and below the number of arguments;
//   alignment  optional "-" and digits below 1000000: the item is padded with blanks to that many
//              characters (UTF-16 code units, as .NET counts), on the left for a positive value
//              (right-aligned), on the right for a negative one;
//   format     any text without braces, handed to the argument (a number format, see
//              number_format.h; a date-time format; ignored by texts and bools).
// Blanks are allowed after the index, around the alignment and before the closing brace.
// "{{" and "}}" outside items write one brace.
//
// Argument kinds and their text: none -> "" ; bool -> "True"/"False" ; char -> that character ;
// integers, float, double -> number_format.h ; text -> as is ; any Formattable (DateTime,
// TimeSpan, exact decimals, big integers...) -> its ToString(format, culture).
//
// Errors (exceptions, platform/errors/errors.h):
//   FormatError "Index (zero based) must be greater than or equal to zero and less than the size
//     of the argument list." for an index at or beyond the number of arguments;
//   FormatError "Input string was not in a correct format." for a bad item or a lone brace;
//   FormatError from an argument's own format ("Format specifier was invalid.");
//   ArgumentNoneError with ParamName "format" or "args" when the format or the argument list is
//     none: what() is "Value cannot be null. (Parameter 'format')".
// Everything here is thread-safe; arguments are read during the call only.
#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/format/culture.h"
#include "platform/format/number_format.h"

namespace velmora::platform {

// A value that formats itself: member ToString(format, culture). Used by exact decimals, big
// integers, date-times and time spans. An empty format asks for the type's default text.
template <class T>
concept Formattable = requires(const T& value, std::string_view format, const Culture& culture) {
  { value.ToString(format, culture) } -> std::convertible_to<std::string>;
};

// The same contract for types that prefer a virtual interface.
class IFormattable {
 public:
  virtual ~IFormattable() = default;
  virtual std::string ToString(std::string_view format, const Culture& culture) const = 0;
};

// One argument of a composite format: a small non-owning view (like std::format_arg). Texts and
// Formattable objects are referenced, not copied: build argument lists in the call expression,
// or keep the referenced values alive while the list is used. Constructing from a temporary
// std::string is therefore refused.
class FormatArg {
 public:
  enum class Kind : std::uint8_t {
    None,
    Bool,
    Char,
    Signed,
    Unsigned,
    Float,
    Double,
    Text,
    Object
  };

  // none (null): formats as ""
  constexpr FormatArg() noexcept = default;
  constexpr FormatArg(std::nullptr_t) noexcept {}  // NOLINT(google-explicit-constructor)

  template <class T>
  requires(std::same_as<T, bool>) constexpr FormatArg(
      T value) noexcept  // NOLINT(google-explicit-constructor)
      : kind_(Kind::Bool) {
    value_.b = value;
  }

  template <class T>
  requires(
      std::is_integral_v<T> && !std::same_as<T, bool> &&
      !std::same_as<
          T, char>) constexpr FormatArg(T value) noexcept  // NOLINT(google-explicit-constructor)
      : kind_(std::is_signed_v<T> ? Kind::Signed : Kind::Unsigned),
        bits_(static_cast<std::uint8_t>(sizeof(T) * 8)) {
    if constexpr (std::is_signed_v<T>) {
      value_.i = value;
    } else {
      value_.u = value;
    }
  }

  constexpr FormatArg(float value) noexcept : kind_(Kind::Float) {  // NOLINT
    value_.f = value;
  }
  constexpr FormatArg(double value) noexcept : kind_(Kind::Double) {  // NOLINT
    value_.d = value;
  }
  constexpr FormatArg(long double value) noexcept : kind_(Kind::Double) {  // NOLINT
    value_.d = static_cast<double>(value);
  }

  // A char is a one-character text (as .NET's char), not a number.
  template <class T>
  requires(std::same_as<T, char>) constexpr FormatArg(T value) noexcept
      : kind_(Kind::Char) {  // NOLINT
    value_.c = value;
  }
  // A null C string is none.
  FormatArg(const char* text) noexcept {  // NOLINT
    if (text != nullptr) {
      kind_ = Kind::Text;
      value_.text = std::string_view(text);
    }
  }
  constexpr FormatArg(std::string_view text) noexcept : kind_(Kind::Text) {  // NOLINT
    value_.text = text;
  }
  FormatArg(const std::string& text) noexcept : kind_(Kind::Text) {  // NOLINT
    value_.text = text;
  }
  FormatArg(std::string&&) = delete;  // would dangle
  // A null pointer to text is none.
  FormatArg(const std::string* text) noexcept {  // NOLINT
    if (text != nullptr) {
      kind_ = Kind::Text;
      value_.text = *text;
    }
  }

  template <Formattable T>
  FormatArg(const T& object) noexcept : kind_(Kind::Object) {  // NOLINT
    value_.object = {&object, &FormatObject<T>};
  }
  template <Formattable T>
  requires(!std::is_reference_v<T>) FormatArg(T&&)
  = delete;  // a temporary would dangle

  // An absent optional is none.
  template <class T>
  FormatArg(const std::optional<T>& value) noexcept  // NOLINT
      : FormatArg(value ? FormatArg(*value) : FormatArg()) {}

  Kind kind() const noexcept { return kind_; }
  bool IsNone() const noexcept { return kind_ == Kind::None; }

  // Appends this argument's text for `format` (the part after ':' in the item, may be empty).
  void AppendTo(std::string& out, std::string_view format, const Culture& culture) const;

 private:
  using ObjectFormatter = std::string (*)(const void*, std::string_view, const Culture&);
  template <class T>
  static std::string FormatObject(const void* object, std::string_view format,
                                  const Culture& culture) {
    return std::string(static_cast<const T*>(object)->ToString(format, culture));
  }

  struct ObjectRef {
    const void* object;
    ObjectFormatter formatter;
  };
  union Value {
    bool b;
    char c;
    std::int64_t i;
    std::uint64_t u;
    float f;
    double d;
    std::string_view text;
    ObjectRef object;
    constexpr Value() noexcept : i(0) {}
  };

  Kind kind_ = Kind::None;
  std::uint8_t bits_ = 0;
  Value value_;
};

using FormatArgs = std::span<const FormatArg>;

// The general form. `format` or `args` set to std::nullopt stands for "none" and throws
// ArgumentNoneError("format") / ("args"). Result as described at the top of this file.
[[nodiscard]] std::string FormatComposite(const Culture& culture,
                                          std::optional<std::string_view> format,
                                          std::optional<FormatArgs> args);
// Appending form of FormatComposite; on an exception `out` may hold a partial result.
void AppendComposite(std::string& out, const Culture& culture, std::string_view format,
                     FormatArgs args);

// Convenience: Format("{0} of {1}", 3, total) with the current culture.
template <class... A>
[[nodiscard]] std::string Format(std::string_view format, const A&... args) {
  const FormatArg list[sizeof...(A) + 1] = {FormatArg(args)..., FormatArg()};
  return FormatComposite(Culture::Current(), format, FormatArgs(list, sizeof...(A)));
}

// Convenience with an explicit culture: Format(Culture::Invariant(), "{0:F2}", x).
template <class... A>
[[nodiscard]] std::string Format(const Culture& culture, std::string_view format,
                                 const A&... args) {
  const FormatArg list[sizeof...(A) + 1] = {FormatArg(args)..., FormatArg()};
  return FormatComposite(culture, format, FormatArgs(list, sizeof...(A)));
}

// Counts UTF-16 code units of UTF-8 text (the measure of alignment).
[[nodiscard]] std::size_t Utf16Length(std::string_view text) noexcept;

// The longest prefix of UTF-8 `text` that takes at most `units` UTF-16 code units, counted as
// Utf16Length counts them; it ends before the first byte of a character that does not fit.
[[nodiscard]] std::string_view Utf16Prefix(std::string_view text, std::size_t units) noexcept;

}  // namespace velmora::platform
