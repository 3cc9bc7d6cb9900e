#pragma once
// The one argument parser of every program (the game, its window host, the tools, the samples and
// the benchmark pages): options are declared once with where their value goes, the command line is
// split by CLI11, and every value is read and checked here, numbers by kind and range
// (checked_number.h), in the order the command line gives them. A bad command line is a
// Result's failure with one error line for the program to print (with its usage) and exit 2 on;
// nothing escapes as an exception. The parser keeps references to the targets it fills: declare,
// parse once, then read the targets. One thread.
//
//   platform::ArgumentParser parser;
//   parser.Flag("--headless", headless).Number("--frames", frames, {.min = 0}).Path("--data-dir", dir);
//   platform::Result<bool> help = parser.Parse(argc, argv);
//   if (!help) { fprintf(stderr, "spinslice: %s\n%s", help.error().c_str(), kUsage); return 2; }

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/args/checked_number.h"
#include "platform/errors/result.h"

namespace velmora::platform {

class ArgumentParser {
 public:
  /// Reads one value of an option; a failure is the whole error line ("--tap needs ...").
  using Reader = std::function<Result<void>(const std::string& value)>;

  /// An option without a value, set to true when given. `names`: comma-separated spellings, the
  /// long one last ("-v,--verbose").
  ArgumentParser& Flag(std::string names, bool& target);
  /// An option with a text value (the last one given wins).
  ArgumentParser& Text(std::string names, std::string& target);
  ArgumentParser& Path(std::string names, std::filesystem::path& target);
  /// An option whose value is a number of T inside `range`.
  template <class T>
    requires std::is_arithmetic_v<T>
  ArgumentParser& Number(std::string names, T& target, NumberRange<T> range = {}) {
    return Each(names, [&target, range, name = LongName(names)](const std::string& v) -> Result<void> {
      Result<T> number = ReadNumber<T>(v, range);
      if (!number) return Fail(BadNumberLine(name, v, range));
      target = number.value();
      return {};
    });
  }
  template <class T>
  ArgumentParser& Number(std::string names, std::optional<T>& target, NumberRange<T> range = {}) {
    return Each(names, [&target, range, name = LongName(names)](const std::string& v) -> Result<void> {
      Result<T> number = ReadNumber<T>(v, range);
      if (!number) return Fail(BadNumberLine(name, v, range));
      target = number.value();
      return {};
    });
  }
  /// An option read by `read` every time it is given (it may be given any number of times), in
  /// the order of the command line among all options declared with Each or Number.
  ArgumentParser& Each(std::string names, Reader read);
  /// The words that are no option (commands, files, a host), in their order. Without this, such
  /// a word is an error ("unexpected argument 'x'").
  ArgumentParser& Words(std::vector<std::string>& target);

  /// Reads `args` (without the program's name) into the targets. Success: whether help was asked
  /// for (-h or --help; then nothing else is read and the caller prints its usage). Failure: the
  /// line that says what is wrong ("unknown option '--x'", "--frames needs a value", a reader's
  /// line). Call once.
  [[nodiscard]] Result<bool> Parse(const std::vector<std::string>& args);
  [[nodiscard]] Result<bool> Parse(int argc, const char* const* argv);

  /// Whether the option with this long name ("--seeds") was given in the last Parse.
  [[nodiscard]] bool Given(std::string_view longName) const;

  /// The long name of comma-separated `names` ("-v,--verbose" -> "--verbose").
  static std::string LongName(const std::string& names);

 private:
  enum class Kind { Flag, Value };
  struct Option {
    std::string names;
    Kind kind;
    Reader read;  // Value: the value; Flag: called with "" when given
    bool given = false;
  };
  ArgumentParser& Add(std::string names, Kind kind, Reader read);

  std::vector<Option> options_;
  std::vector<std::string>* words_ = nullptr;
};

}  // namespace velmora::platform
