/*
 * Checks how cultures are found by name, derived from locale names and environment variables, and
 * made current for a scope. The environment test changes variables of the whole process, so it
 * goes through a guard that puts the old values back. The last test pins separators and symbols
 * that number formatting depends on.
 */
#include "platform/format/culture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace velmora::platform {
namespace {

TEST(CultureTest, FindIgnoresCaseAndAcceptsUnderscores) {
  ASSERT_NE(Culture::Find("de-DE"), nullptr);
  // Equal pointers show that both spellings lead to the same Culture object.
  EXPECT_EQ(Culture::Find("de_de"), Culture::Find("de-DE"));
  EXPECT_EQ(Culture::Find("EN-us")->Name(), "en-US");
  EXPECT_EQ(Culture::Find(""), &Culture::Invariant());
  // An unknown name gives null, and so does a language without its region, so callers have to
  // check before dereferencing.
  EXPECT_EQ(Culture::Find("xx-YY"), nullptr);
  EXPECT_EQ(Culture::Find("de"), nullptr);
}

TEST(CultureTest, LocaleNamesMapOntoCultures) {
  struct Case {
    const char* locale;
    const char* culture;
  };
  // The encoding after the dot and the modifier after the @ are dropped. A locale without a
  // matching culture, such as ja_JP, gives the same result as C and raises no error.
  const Case cases[] = {
      {"de_DE.UTF-8", "de-DE"},
      {"fr_FR@euro", "fr-FR"},
      {"en_US", "en-US"},
      {"fr_FR.ISO-8859-1@euro", "fr-FR"},
      {"C", ""},
      {"POSIX", ""},
      {"", ""},
      {"C.UTF-8", ""},
      {"ja_JP.UTF-8", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Culture::FromLocaleName(c.locale).Name(), c.culture) << c.locale;
  }
}

// Sets or clears an environment variable for the scope of a test.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied before the variable changes, because setenv and unsetenv may
    // invalidate the pointer getenv returned.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    // A variable that was unset before is unset again, not left behind with an empty value.
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive this object, as a string literal does.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(CultureTest, EnvironmentPrecedenceIsLcAllThenLcNumericThenLang) {
  struct Case {
    const char* lc_all;
    const char* lc_numeric;
    const char* lang;
    const char* culture;
  };
  const Case cases[] = {
      {"de_DE.UTF-8", "fr_FR.UTF-8", "en_US.UTF-8", "de-DE"},
      {nullptr, "fr_FR.UTF-8", "en_US.UTF-8", "fr-FR"},
      {"", "", "en_US.UTF-8", "en-US"},  // empty values do not count
      {nullptr, nullptr, "de_DE", "de-DE"},
      {"C", nullptr, "de_DE", ""},
      {nullptr, nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    // All three variables are set or cleared for each row, so the machine's own settings cannot
    // leak into the result.
    ScopedEnv all("LC_ALL", c.lc_all);
    ScopedEnv numeric("LC_NUMERIC", c.lc_numeric);
    ScopedEnv lang("LANG", c.lang);
    EXPECT_EQ(Culture::FromEnvironment().Name(), c.culture);
  }
}

TEST(CultureTest, ScopedCultureNestsAndRestores) {
  const Culture& before = Culture::Current();
  {
    ScopedCulture outer("de-DE");
    EXPECT_EQ(Culture::Current().Name(), "de-DE");
    {
      ScopedCulture inner(Culture::Invariant());
      EXPECT_TRUE(Culture::Current().IsInvariant());
    }
    EXPECT_EQ(Culture::Current().Name(), "de-DE");
  }
  // Compares addresses: the very same culture object has to be current again, not just one with an
  // equal name.
  EXPECT_EQ(&Culture::Current(), &before);
}

TEST(CultureTest, NumberConventions) {
  const NumberFormat& de = Culture::Find("de-DE")->Numbers();
  EXPECT_EQ(de.decimalSeparator, ",");
  EXPECT_EQ(de.groupSeparator, ".");
  const NumberFormat& fr = Culture::Find("fr-FR")->Numbers();
  EXPECT_EQ(fr.groupSeparator, "\u202F");
  const NumberFormat& inv = Culture::Invariant().Numbers();
  EXPECT_EQ(inv.positiveInfinitySymbol, "\u221E");
  EXPECT_EQ(inv.nanSymbol, "NaN");
  EXPECT_EQ(inv.groupSizes, std::vector<int>{3});
}

}  // namespace
}  // namespace velmora::platform
