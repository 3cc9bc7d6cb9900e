/*
 * Builds the four immutable cultures on first use and answers each lookup with a pointer or
 * reference into that one table. Locale text passes through FromLocaleName, which cuts off the
 * suffix and hands the rest to Find; a name Find does not know becomes the invariant culture.
 * Current prefers the override pointer, which ScopedCulture swaps in and later puts back, and
 * otherwise falls back to an environment reading made once and then kept.
 */
#include "platform/format/culture.h"
#include "platform/errors/assert.h"

#include <atomic>
#include <cctype>
#include <cstdlib>

namespace velmora::platform {
namespace {

// Non-breaking spaces as today's locale data uses them.
constexpr const char* kNoBreakSpace = "\u00A0";
constexpr const char* kNarrowNoBreakSpace = "\u202F";

// Built with designated initialisers: each text is constructed in place.
NumberFormat EnglishUsNumbers() {
  // Fields left out keep the NumberFormat defaults, here "." and "," with groups of 3. The named
  // fields must stay in the struct's declaration order to compile.
  return NumberFormat{
      .percentPositivePattern = 1,  // "n%"
      .percentNegativePattern = 1,  // "-n%"
      .currencySymbol = "$",
      .currencyPositivePattern = 0,  // "$n"
      .currencyNegativePattern = 1,  // "-$n"
  };
}

DateTimeFormat EnglishUsDates() {
  return DateTimeFormat{
      .shortDatePattern = "M/d/yyyy",
      .longDatePattern = "dddd, MMMM d, yyyy",
      .shortTimePattern = "h:mm tt",
      .longTimePattern = "h:mm:ss tt",
      .monthDayPattern = "MMMM d",
      .yearMonthPattern = "MMMM yyyy",
  };
}

// With the default groups of 3 and two decimals, 1234567.5 reads "1.234.567,50".
NumberFormat GermanNumbers() {
  return NumberFormat{
      .decimalSeparator = ",",
      .groupSeparator = ".",
      .percentPositivePattern = 0,  // "n %"
      .percentNegativePattern = 0,  // "-n %"
      .percentSpacing = kNoBreakSpace,
      .currencySymbol = "\u20AC",
      .currencyPositivePattern = 3,  // "n €"
      .currencyNegativePattern = 8,  // "-n €"
      .currencySpacing = kNoBreakSpace,
  };
}

// monthGenitiveNames is not named here: its default copies monthNames, which is declared before it
// and so already holds the German names.
DateTimeFormat GermanDates() {
  return DateTimeFormat{
      .shortDatePattern = "dd.MM.yyyy",
      .longDatePattern = "dddd, d. MMMM yyyy",
      .shortTimePattern = "HH:mm",
      .longTimePattern = "HH:mm:ss",
      .monthDayPattern = "d. MMMM",
      .yearMonthPattern = "MMMM yyyy",
      .dateSeparator = ".",
      .dayNames = {"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag",
                    "Samstag"},
      .abbreviatedDayNames = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"},
      .monthNames = {"Januar", "Februar", "M\u00E4rz", "April", "Mai", "Juni", "Juli", "August",
                      "September", "Oktober", "November", "Dezember"},
      .abbreviatedMonthNames = {"Jan.", "Feb.", "M\u00E4rz", "Apr.", "Mai", "Juni", "Juli",
                                  "Aug.", "Sept.", "Okt.", "Nov.", "Dez."},
  };
}

// The group separator is one UTF-16 unit but three UTF-8 bytes, so byte counts of grouped numbers
// exceed their alignment width.
NumberFormat FrenchNumbers() {
  return NumberFormat{
      .decimalSeparator = ",",
      .groupSeparator = kNarrowNoBreakSpace,
      .percentPositivePattern = 0,  // "n %"
      .percentNegativePattern = 0,  // "-n %"
      .percentSpacing = kNarrowNoBreakSpace,
      .currencySymbol = "\u20AC",
      .currencyPositivePattern = 3,  // "n €"
      .currencyNegativePattern = 8,  // "-n €"
      .currencySpacing = kNoBreakSpace,
  };
}

DateTimeFormat FrenchDates() {
  return DateTimeFormat{
      .shortDatePattern = "dd/MM/yyyy",
      .longDatePattern = "dddd d MMMM yyyy",
      .shortTimePattern = "HH:mm",
      .longTimePattern = "HH:mm:ss",
      .monthDayPattern = "d MMMM",
      .yearMonthPattern = "MMMM yyyy",
      .dayNames = {"dimanche", "lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi"},
      .abbreviatedDayNames = {"dim.", "lun.", "mar.", "mer.", "jeu.", "ven.", "sam."},
      .monthNames = {"janvier", "f\u00E9vrier", "mars", "avril", "mai", "juin", "juillet",
                      "ao\u00FBt", "septembre", "octobre", "novembre", "d\u00E9cembre"},
      .abbreviatedMonthNames = {"janv.", "f\u00E9vr.", "mars", "avr.", "mai", "juin", "juil.",
                                  "ao\u00FBt", "sept.", "oct.", "nov.", "d\u00E9c."},
  };
}

// With the default sign and two decimals, -5 as currency reads "(¤5.00)".
NumberFormat InvariantNumbers() {
  return NumberFormat{
      .currencyPositivePattern = 0,  // "¤n"
      .currencyNegativePattern = 0,  // "(¤n)"
  };
}

// Built once, never destroyed: cultures are handed out by reference for the whole process.
struct Table {
  // Kept outside the array because Find answers the empty name before its loop. The array bound
  // must match the number of entries: a spare slot would be a null pointer that Find dereferences.
  const Culture* invariant = new Culture("", InvariantNumbers(), DateTimeFormat());
  const Culture* cultures[3] = {
      new Culture("en-US", EnglishUsNumbers(), EnglishUsDates()),
      new Culture("de-DE", GermanNumbers(), GermanDates()),
      new Culture("fr-FR", FrenchNumbers(), FrenchDates()),
  };
};

// The function-local static makes the first call thread-safe and lets static initialisers
// elsewhere use cultures before main.
const Table& Cultures() {
  static const Table* table = new Table();
  return *table;
}

// Null means that no ScopedCulture is active.
std::atomic<const Culture*> g_override{nullptr};

// Compares byte by byte, folding case and treating "_" as "-", so "DE_de" matches "de-DE". The
// casts to unsigned char are needed because tolower is undefined for negative char values other
// than EOF.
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

Culture::Culture(std::string name, NumberFormat numbers, DateTimeFormat dateTimes)
    : name_(std::move(name)), numbers_(std::move(numbers)), dateTimes_(std::move(dateTimes)) {}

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
  // Without a suffix, end is npos and substr keeps the whole text. "de_DE.UTF-8" gives end 5 and
  // the name "de_DE"; "C.UTF-8" gives "C".
  const std::string_view name = locale.substr(0, end);
  if (name.empty() || name == "C" || name == "POSIX") return Invariant();
  // Find needs the full name, so a bare "de" ends up as the invariant culture.
  const Culture* culture = Find(name);
  return culture != nullptr ? *culture : Invariant();
}

const Culture& Culture::FromEnvironment() {
  for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
    const char* value = std::getenv(variable);
    // The first non-empty variable decides even if its culture is unknown: LC_ALL=xx_YY gives the
    // invariant culture without a look at LANG.
    if (value != nullptr && *value != '\0') return FromLocaleName(value);
  }
  return Invariant();
}

const Culture& Culture::Current() {
  // Acquire pairs with the release in ScopedCulture, so a thread that sees the pointer also sees
  // what was written before it was published.
  if (const Culture* culture = g_override.load(std::memory_order_acquire)) return *culture;
  // Runs on the first call that finds no override; later changes to the environment have no effect
  // on it.
  static const Culture& from_environment = FromEnvironment();
  return from_environment;
}

// The exchange installs the new culture and fetches the old one in a single atomic step. The
// outermost scope saves null, which later brings the environment's culture back.
ScopedCulture::ScopedCulture(const Culture& culture)
    : previous_(g_override.exchange(&culture, std::memory_order_acq_rel)) {}

// The lambda runs before the delegated constructor, so the lookup is finished before the override
// changes. If the assertion lets execution continue, an unknown name selects the invariant
// culture.
ScopedCulture::ScopedCulture(std::string_view name)
    : ScopedCulture([name]() -> const Culture& {
        const Culture* culture = Culture::Find(name);
        VELMORA_ASSERT(culture != nullptr, "ScopedCulture: unknown culture name");
        return culture != nullptr ? *culture : Culture::Invariant();
      }()) {}

// Stores the saved pointer without checking what is current, hence the stack order: if A is opened
// before B but destroyed first, B's destructor makes A's culture current again.
ScopedCulture::~ScopedCulture() {
  g_override.store(previous_, std::memory_order_release);
}

}  // namespace velmora::platform
