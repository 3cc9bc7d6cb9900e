// Cultures: the number and date-time conventions used when values become text.
//
// A Culture is an immutable, program-lifetime object (never destroyed; pointers and references to
// it stay valid). Built in: the invariant culture (name ""), "en-US", "de-DE" and "fr-FR".
// Texts are UTF-8.
//
// The current culture is process-wide. It comes from the user's environment the first time it is
// asked for (LC_ALL, then LC_NUMERIC, then LANG; "de_DE.UTF-8" -> "de-DE"; "C", "POSIX", unset,
// or a culture that is not built in -> invariant). Tests replace it with a ScopedCulture.
// Current() may be called from any thread; ScopedCulture is meant for tests and the main thread.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::platform {

// Number conventions of a culture (the fields of .NET's NumberFormatInfo that the formatter uses).
struct NumberFormat {
  std::string decimalSeparator = ".";
  std::string groupSeparator = ",";
  // Digits per group from the decimal point leftwards; the last size repeats; a last size of 0
  // stops grouping. {3} gives 1,234,567.
  std::vector<int> groupSizes = {3};
  std::string negativeSign = "-";
  std::string positiveSign = "+";
  std::string percentSymbol = "%";
  std::string perMilleSymbol = "\u2030";
  std::string nanSymbol = "NaN";
  std::string positiveInfinitySymbol = "\u221E";
  std::string negativeInfinitySymbol = "-\u221E";
  int numberDecimalDigits = 2;   // default precision of "N" and "F"
  int percentDecimalDigits = 2;  // default precision of "P"
  // "P" layouts: positive 0 "n %", 1 "n%", 2 "%n", 3 "% n";
  // negative 0 "-n %", 1 "-n%", 2 "-%n", 3 "%-n", 4 "%n-", 5 "n-%", 6 "n%-", 7 "-% n",
  // 8 "n %-", 9 "% n-", 10 "% -n", 11 "n- %". The blank is percentSpacing.
  int percentPositivePattern = 0;
  int percentNegativePattern = 0;
  std::string percentSpacing = " ";
  std::string currencySymbol = "\u00A4";
  int currencyDecimalDigits = 2;
  // "C" layouts: positive 0 "$n", 1 "n$", 2 "$ n", 3 "n $"; negative 0 "($n)", 1 "-$n", 2 "$-n",
  // 3 "$n-", 4 "(n$)", 5 "-n$", 6 "n-$", 7 "n$-", 8 "-n $", 9 "-$ n", 10 "n $-", 11 "$ n-",
  // 12 "$ -n", 13 "n- $", 14 "($ n)", 15 "(n $)", 16 "$- n". The blank is currencySpacing.
  int currencyPositivePattern = 0;
  int currencyNegativePattern = 0;
  std::string currencySpacing = " ";
};

// Date-time conventions of a culture (.NET's DateTimeFormatInfo, the parts the formatter uses).
// Patterns use the custom date-time format syntax of platform/datetime/date_time.h.
struct DateTimeFormat {
  std::string shortDatePattern = "MM/dd/yyyy";         // "d"
  std::string longDatePattern = "dddd, dd MMMM yyyy";  // "D"
  std::string shortTimePattern = "HH:mm";              // "t"
  std::string longTimePattern = "HH:mm:ss";            // "T"
  std::string monthDayPattern = "MMMM dd";             // "M"
  std::string yearMonthPattern = "yyyy MMMM";          // "Y"
  std::string dateSeparator = "/";                      // custom "/"
  std::string timeSeparator = ":";                      // custom ":"
  std::string amDesignator = "AM";
  std::string pmDesignator = "PM";
  std::array<std::string, 7> dayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                          "Thursday", "Friday", "Saturday"};
  std::array<std::string, 7> abbreviatedDayNames = {"Sun", "Mon", "Tue", "Wed",
                                                      "Thu", "Fri", "Sat"};
  std::array<std::string, 12> monthNames = {"January",   "February", "March",    "April",
                                             "May",       "June",     "July",     "August",
                                             "September", "October",  "November", "December"};
  // Month names as they appear right after a day number ("d MMMM"); equal to monthNames in
  // the built-in cultures.
  std::array<std::string, 12> monthGenitiveNames = monthNames;
  std::array<std::string, 12> abbreviatedMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
};

class Culture {
 public:
  // The culture-independent conventions (name ""): "." decimal separator, "," groups of 3.
  static const Culture& Invariant();

  // A built-in culture by name, ignoring case and accepting "_" for "-" ("de_de" finds "de-DE").
  // "" finds the invariant culture. Returns nullptr for an unknown name.
  static const Culture* Find(std::string_view name);

  // The culture named by a POSIX locale text such as "de_DE.UTF-8" or "fr_FR@euro" (codeset and
  // modifier ignored). "C", "POSIX", "" and unknown cultures give the invariant culture.
  static const Culture& FromLocaleName(std::string_view locale);

  // Reads LC_ALL, LC_NUMERIC, LANG now (the first one set and non-empty wins), as FromLocaleName.
  static const Culture& FromEnvironment();

  // The current culture: the innermost ScopedCulture if any, otherwise FromEnvironment() as read
  // on the first call of the process.
  static const Culture& Current();

  // "en-US", "de-DE", "fr-FR"; "" for the invariant culture.
  const std::string& Name() const { return name_; }
  const NumberFormat& Numbers() const { return numbers_; }
  const DateTimeFormat& DateTimes() const { return dateTimes_; }
  bool IsInvariant() const { return name_.empty(); }

  // Built-in cultures are the only instances.
  Culture(const Culture&) = delete;
  Culture& operator=(const Culture&) = delete;

  // For the built-in table only.
  Culture(std::string name, NumberFormat numbers, DateTimeFormat dateTimes);

 private:
  std::string name_;
  NumberFormat numbers_;
  DateTimeFormat dateTimes_;
};

// Makes `culture` the current culture until destroyed, then restores the previous one.
// Nest in stack order. Process-wide: meant for tests and the main thread.
class ScopedCulture {
 public:
  explicit ScopedCulture(const Culture& culture);
  // Looks the culture up by name (Culture::Find); asserts that it exists.
  explicit ScopedCulture(std::string_view name);
  ~ScopedCulture();
  ScopedCulture(const ScopedCulture&) = delete;
  ScopedCulture& operator=(const ScopedCulture&) = delete;

 private:
  const Culture* previous_;
};

}  // namespace velmora::platform
