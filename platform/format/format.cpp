/*
 * Expands composite format texts in one pass from left to right. FormatComposite rejects absent
 * inputs, then AppendComposite copies literal runs, parses each item and has FormatArg::AppendTo
 * write the argument's text directly into the output, where it is padded afterwards. The parsing
 * helpers share one cursor, passed by reference, and report bad syntax by throwing. Nothing is
 * rolled back on a throw, so text already appended stays in the caller's string.
 */
#include "platform/format/format.h"

#include "platform/errors/errors.h"

namespace velmora::platform {
namespace {

constexpr const char* kIndexOutOfRange =
    "Index (zero based) must be greater than or equal to zero and less than the size of the "
    "argument list.";
// Limits on item index and alignment, as the reference formatter has them; they also keep a
// hostile format text from asking for gigabytes of padding.
constexpr int kIndexLimit = 1'000'000;
constexpr int kWidthLimit = 1'000'000;

[[noreturn]] void ThrowBadFormat() {
  throw FormatError();
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Skips the space character only; a tab inside an item is a format error.
void SkipBlanks(std::string_view format, std::size_t& pos) {
  while (pos < format.size() && format[pos] == ' ') ++pos;
}

// Needs at least one digit and leaves pos after the last one. The limit is exclusive and tested
// after each digit, so value never exceeds 9,999,999 with the limits used here and cannot overflow
// int.
int ParseNumber(std::string_view format, std::size_t& pos, int limit) {
  if (pos >= format.size() || !IsDigit(format[pos])) ThrowBadFormat();
  int value = 0;
  while (pos < format.size() && IsDigit(format[pos])) {
    value = value * 10 + (format[pos] - '0');
    if (value >= limit) ThrowBadFormat();
    ++pos;
  }
  return value;
}

// UTF-16 units that byte `c` starts: none for a continuation byte, two for a character outside the
// basic plane (a surrogate pair), else one.
std::size_t Utf16UnitsAt(unsigned char c) noexcept {
  if ((c & 0xC0) == 0x80) return 0;
  return c >= 0xF0 ? 2 : 1;
}

}  // namespace

// "aé😀" is 7 bytes and counts 1 + 1 + 2 = 4 units.
std::size_t Utf16Length(std::string_view text) noexcept {
  std::size_t length = 0;
  for (unsigned char c : text) length += Utf16UnitsAt(c);
  return length;
}

std::string_view Utf16Prefix(std::string_view text, std::size_t units) noexcept {
  std::size_t used = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    used += Utf16UnitsAt(static_cast<unsigned char>(text[i]));
    // Continuation bytes add nothing, so the limit can only be crossed at a lead byte and the cut
    // never splits a character. For "a😀" and 2 units, the count goes from 1 to 3 and "a" is
    // returned.
    if (used > units) return text.substr(0, i);
  }
  return text;
}

// Only numbers and objects use the format and culture. Integers are stored widened to 64 bits, so
// bits_ passes on the width of the original type.
void FormatArg::AppendTo(std::string& out, std::string_view format, const Culture& culture) const {
  switch (kind_) {
    case Kind::None:
      return;
    case Kind::Bool:
      out += value_.b ? "True" : "False";
      return;
    case Kind::Char:
      out += value_.c;
      return;
    case Kind::Signed:
      AppendSigned(out, value_.i, bits_, format, culture);
      return;
    case Kind::Unsigned:
      AppendUnsigned(out, value_.u, bits_, format, culture);
      return;
    case Kind::Float:
      AppendFloat(out, value_.f, format, culture);
      return;
    case Kind::Double:
      AppendDouble(out, value_.d, format, culture);
      return;
    case Kind::Text:
      out += value_.text;
      return;
    case Kind::Object:
      // The stored function pointer casts the untyped pointer back to its real type; the object
      // must still be alive here.
      out += value_.object.formatter(value_.object.object, format, culture);
      return;
  }
}

void AppendComposite(std::string& out, const Culture& culture, std::string_view format,
                     FormatArgs args) {
  std::size_t pos = 0;
  const std::size_t end = format.size();
  while (pos < end) {
    // Copy the literal run up to the next brace.
    std::size_t brace = format.find_first_of("{}", pos);
    if (brace == std::string_view::npos) {
      out.append(format.substr(pos));
      return;
    }
    out.append(format.substr(pos, brace - pos));
    pos = brace;
    // A closing brace met here is outside an item, so it must be doubled. "{{{0}}}" with 5 gives
    // "{5}": the first pair, the item, then the last pair.
    if (format[pos] == '}') {
      if (pos + 1 < end && format[pos + 1] == '}') {
        out += '}';
        pos += 2;
        continue;
      }
      ThrowBadFormat();
    }
    if (pos + 1 < end && format[pos + 1] == '{') {
      out += '{';
      pos += 2;
      continue;
    }

    // A format item: {index[,alignment][:format]}
    ++pos;
    const int index = ParseNumber(format, pos, kIndexLimit);
    SkipBlanks(format, pos);
    int width = 0;
    bool left_align = false;
    if (pos < end && format[pos] == ',') {
      ++pos;
      SkipBlanks(format, pos);
      if (pos < end && format[pos] == '-') {
        left_align = true;
        ++pos;
      }
      width = ParseNumber(format, pos, kWidthLimit);
      SkipBlanks(format, pos);
    }
    std::string_view item_format;
    if (pos < end && format[pos] == ':') {
      const std::size_t start = ++pos;
      // The first closing brace ends the item, so doubled braces are not an escape in here.
      while (pos < end && format[pos] != '}') {
        if (format[pos] == '{') ThrowBadFormat();
        ++pos;
      }
      item_format = format.substr(start, pos - start);
    }
    // Catches an item cut off by the end of the text as well as stray characters such as the "x"
    // in "{0x}".
    if (pos >= end || format[pos] != '}') ThrowBadFormat();
    ++pos;
    // Tested after the whole item is parsed, so a malformed item reports bad syntax even when its
    // index is also too large.
    if (static_cast<std::size_t>(index) >= args.size()) throw FormatError(kIndexOutOfRange);

    // An offset rather than a pointer, because appending may reallocate the string.
    const std::size_t item_start = out.size();
    args[static_cast<std::size_t>(index)].AppendTo(out, item_format, culture);
    if (width > 0) {
      const std::size_t length = Utf16Length(std::string_view(out).substr(item_start));
      // The width is a minimum and longer text is never cut. "ab" has length 2, so "{0,5}" inserts
      // 3 blanks before it and "{0,-5}" appends 3 after it.
      if (length < static_cast<std::size_t>(width)) {
        const std::size_t padding = static_cast<std::size_t>(width) - length;
        if (left_align) {
          out.append(padding, ' ');
        } else {
          out.insert(item_start, padding, ' ');
        }
      }
    }
  }
}

std::string FormatComposite(const Culture& culture, std::optional<std::string_view> format,
                            std::optional<FormatArgs> args) {
  // The format is checked first, so it is the one named when both are absent.
  if (!format) throw ArgumentNoneError("format");
  if (!args) throw ArgumentNoneError("args");
  std::string out;
  // The size is only an estimate, 8 bytes for each argument; longer results make the string grow.
  out.reserve(format->size() + 8 * args->size());
  AppendComposite(out, culture, *format, *args);
  return out;
}

}  // namespace velmora::platform
