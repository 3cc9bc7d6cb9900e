#include "platform/format/culture.h"

#include <atomic>
#include <cassert>
#include <cctype>
#include <cstdlib>

namespace velmora::platform {
namespace {

// Non-breaking spaces as today's locale data uses them.
constexpr const char* kNoBreakSpace = "\u00A0";
constexpr const char* kNarrowNoBreakSpace = "\u202F";

// Built with designated initialisers: each text is constructed in place.
NumberFormat EnglishUsNumbers() {
  return NumberFormat{
      .percent_positive_pattern = 1,  // "n%"
      .percent_negative_pattern = 1,  // "-n%"
      .currency_symbol = "$",
      .currency_positive_pattern = 0,  // "$n"
      .currency_negative_pattern = 1,  // "-$n"
  };
}

DateTimeFormat EnglishUsDates() {
  return DateTimeFormat{
      .short_date_pattern = "M/d/yyyy",
      .long_date_pattern = "dddd, MMMM d, yyyy",
      .short_time_pattern = "h:mm tt",
      .long_time_pattern = "h:mm:ss tt",
      .month_day_pattern = "MMMM d",
      .year_month_pattern = "MMMM yyyy",
  };
}

NumberFormat GermanNumbers() {
  return NumberFormat{
      .decimal_separator = ",",
      .group_separator = ".",
      .percent_positive_pattern = 0,  // "n %"
      .percent_negative_pattern = 0,  // "-n %"
      .percent_spacing = kNoBreakSpace,
      .currency_symbol = "\u20AC",
      .currency_positive_pattern = 3,  // "n €"
      .currency_negative_pattern = 8,  // "-n €"
      .currency_spacing = kNoBreakSpace,
  };
}

DateTimeFormat GermanDates() {
  return DateTimeFormat{
      .short_date_pattern = "dd.MM.yyyy",
      .long_date_pattern = "dddd, d. MMMM yyyy",
      .short_time_pattern = "HH:mm",
      .long_time_pattern = "HH:mm:ss",
      .month_day_pattern = "d. MMMM",
      .year_month_pattern = "MMMM yyyy",
      .date_separator = ".",
      .day_names = {"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag",
                    "Samstag"},
      .abbreviated_day_names = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"},
      .month_names = {"Januar", "Februar", "M\u00E4rz", "April", "Mai", "Juni", "Juli", "August",
                      "September", "Oktober", "November", "Dezember"},
      .abbreviated_month_names = {"Jan.", "Feb.", "M\u00E4rz", "Apr.", "Mai", "Juni", "Juli",
                                  "Aug.", "Sept.", "Okt.", "Nov.", "Dez."},
  };
}

NumberFormat FrenchNumbers() {
  return NumberFormat{
      .decimal_separator = ",",
      .group_separator = kNarrowNoBreakSpace,
      .percent_positive_pattern = 0,  // "n %"
      .percent_negative_pattern = 0,  // "-n %"
      .percent_spacing = kNarrowNoBreakSpace,
      .currency_symbol = "\u20AC",
      .currency_positive_pattern = 3,  // "n €"
      .currency_negative_pattern = 8,  // "-n €"
      .currency_spacing = kNoBreakSpace,
  };
}

DateTimeFormat FrenchDates() {
  return DateTimeFormat{
      .short_date_pattern = "dd/MM/yyyy",
      .long_date_pattern = "dddd d MMMM yyyy",
      .short_time_pattern = "HH:mm",
      .long_time_pattern = "HH:mm:ss",
      .month_day_pattern = "d MMMM",
      .year_month_pattern = "MMMM yyyy",
      .day_names = {"dimanche", "lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi"},
      .abbreviated_day_names = {"dim.", "lun.", "mar.", "mer.", "jeu.", "ven.", "sam."},
      .month_names = {"janvier", "f\u00E9vrier", "mars", "avril", "mai", "juin", "juillet",
                      "ao\u00FBt", "septembre", "octobre", "novembre", "d\u00E9cembre"},
      .abbreviated_month_names = {"janv.", "f\u00E9vr.", "mars", "avr.", "mai", "juin", "juil.",
                                  "ao\u00FBt", "sept.", "oct.", "nov.", "d\u00E9c."},
  };
}

NumberFormat InvariantNumbers() {
  return NumberFormat{
      .currency_positive_pattern = 0,  // "¤n"
      .currency_negative_pattern = 0,  // "(¤n)"
  };
}

// Built once, never destroyed: cultures are handed out by reference for the whole process.
struct Table {
  const Culture* invariant = new Culture("", InvariantNumbers(), DateTimeFormat());
  const Culture* cultures[3] = {
      new Culture("en-US", EnglishUsNumbers(), EnglishUsDates()),
      new Culture("de-DE", GermanNumbers(), GermanDates()),
      new Culture("fr-FR", FrenchNumbers(), FrenchDates()),
  };
};

const Table& Cultures() {
  static const Table* table = new Table();
  return *table;
}

std::atomic<const Culture*> g_override{nullptr};

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i] == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(a[i])));
    char y = b[i] == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(b[i])));
    if (x != y) return false;
  }
  return true;
}

}  // namespace

Culture::Culture(std::string name, NumberFormat numbers, DateTimeFormat date_times)
    : name_(std::move(name)), numbers_(std::move(numbers)), date_times_(std::move(date_times)) {}

const Culture& Culture::Invariant() {
  return *Cultures().invariant;
}

const Culture* Culture::Find(std::string_view name) {
  const Table& table = Cultures();
  if (name.empty()) return table.invariant;
  for (const Culture* culture : table.cultures) {
    if (SameName(name, culture->Name())) return culture;
  }
  return nullptr;
}

const Culture& Culture::FromLocaleName(std::string_view locale) {
  // language[_territory][.codeset][@modifier]
  const std::size_t end = locale.find_first_of(".@");
  const std::string_view name = locale.substr(0, end);
  if (name.empty() || name == "C" || name == "POSIX") return Invariant();
  const Culture* culture = Find(name);
  return culture != nullptr ? *culture : Invariant();
}

const Culture& Culture::FromEnvironment() {
  for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return FromLocaleName(value);
  }
  return Invariant();
}

const Culture& Culture::Current() {
  if (const Culture* culture = g_override.load(std::memory_order_acquire)) return *culture;
  static const Culture& from_environment = FromEnvironment();
  return from_environment;
}

ScopedCulture::ScopedCulture(const Culture& culture)
    : previous_(g_override.exchange(&culture, std::memory_order_acq_rel)) {}

ScopedCulture::ScopedCulture(std::string_view name)
    : ScopedCulture([name]() -> const Culture& {
        const Culture* culture = Culture::Find(name);
        assert(culture != nullptr && "ScopedCulture: unknown culture name");
        return culture != nullptr ? *culture : Culture::Invariant();
      }()) {}

ScopedCulture::~ScopedCulture() {
  g_override.store(previous_, std::memory_order_release);
}

}  // namespace velmora::platform
