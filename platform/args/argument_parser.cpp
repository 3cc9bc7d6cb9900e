/*
 * Turns declared options into reader callbacks, then parses a command line in two passes. The
 * declaring calls append to one option list, wrapping each target in a lambda that keeps a
 * reference to it. Parse first lets CLI11 split the arguments, noting only which option index got
 * which text, and afterwards runs the readers over those notes. Targets therefore stay untouched
 * when the splitting fails or help is asked for.
 */
#include "platform/args/argument_parser.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <utility>

namespace velmora::platform {
namespace {

// Empty pieces are dropped. For "-v,--verbose" the commas are found at 2 and, by the clamp to the
// size, 12; start then becomes 13 and ends the loop.
std::vector<std::string> Spellings(const std::string& names) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= names.size()) {
    const std::size_t comma = std::min(names.find(',', start), names.size());
    if (comma > start) out.push_back(names.substr(start, comma - start));
    start = comma + 1;
  }
  return out;
}

}  // namespace

std::string ArgumentParser::LongName(const std::string& names) {
  const std::vector<std::string> spellings = Spellings(names);
  return spellings.empty() ? names : spellings.back();
}

ArgumentParser& ArgumentParser::Add(std::string names, Kind kind, Reader read) {
  options_.push_back({std::move(names), kind, std::move(read)});
  return *this;
}

ArgumentParser& ArgumentParser::Flag(std::string names, bool& target) {
  return Add(std::move(names), Kind::Flag, [&target](const std::string&) -> Result<void> {
    target = true;
    return {};
  });
}

ArgumentParser& ArgumentParser::Text(std::string names, std::string& target) {
  return Add(std::move(names), Kind::Value, [&target](const std::string& v) -> Result<void> {
    target = v;
    return {};
  });
}

ArgumentParser& ArgumentParser::Path(std::string names, std::filesystem::path& target) {
  return Add(std::move(names), Kind::Value, [&target](const std::string& v) -> Result<void> {
    target = v;
    return {};
  });
}

ArgumentParser& ArgumentParser::Each(std::string names, Reader read) {
  return Add(std::move(names), Kind::Value, std::move(read));
}

ArgumentParser& ArgumentParser::Words(std::vector<std::string>& target) {
  words_ = &target;
  return *this;
}

Result<bool> ArgumentParser::Parse(int argc, const char* const* argv) {
  // With argc 0 both bounds equal argv, so the list is empty and no program name is skipped.
  return Parse(std::vector<std::string>(argv + std::min(argc, 1), argv + std::max(argc, 0)));
}

Result<bool> ArgumentParser::Parse(const std::vector<std::string>& args) {
  // CLI11 would name its own type for a value missing at the end; the programs have always said
  // it in their words.
  if (!args.empty()) {
    for (const Option& option : options_) {
      if (option.kind != Kind::Value) continue;
      for (const std::string& spelling : Spellings(option.names))
        if (args.back() == spelling) return Fail(LongName(option.names) + " needs a value");
    }
  }
  // What was given, in the command line's order, read once CLI11 has split all of it.
  std::vector<std::pair<std::size_t, std::string>> given;
  bool help = false;
  std::vector<std::string> rest;
  try {
    CLI::App app;
    // Removes CLI11's built-in help, which would throw and land in the catch below as a failure.
    app.set_help_flag();
    app.allow_extras();
    app.add_flag("-h,--help", help);
    for (std::size_t i = 0; i < options_.size(); ++i) {
      CLI::Option* option = nullptr;
      if (options_[i].kind == Kind::Flag) {
        option = app.add_flag_callback(options_[i].names, [&given, i] { given.emplace_back(i, ""); });
      } else {
        option = app.add_option_function<std::string>(
            options_[i].names, [&given, i](const std::string& v) { given.emplace_back(i, v); });
        option->expected(1);
      }
      // Runs the callback at each occurrence, so "--a 1 --b 2 --a 3" leaves three entries in that
      // order; TakeLast keeps a repeat from being an error.
      option->trigger_on_parse()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    }
    // CLI11 takes arguments from the back of the vector it is given.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    app.parse(reversed);
    rest = app.remaining();
  } catch (const CLI::Error& e) {
    return Fail(e.what());
  }
  if (help) return true;
  // A failing reader stops here, but targets filled by earlier entries keep their new values.
  for (const auto& [index, value] : given) {
    options_[index].given = true;
    if (Result<void> read = options_[index].read(value); !read) return Fail(read.error());
  }
  for (const std::string& word : rest) {
    // A lone "-" counts as a word, while "-5" is refused as an unknown option.
    const bool option = word.size() > 1 && word[0] == '-';
    if (option) return Fail("unknown option '" + word + "'");
    if (!words_) return Fail("unexpected argument '" + word + "'");
    words_->push_back(word);
  }
  return false;
}

// Matches the last spelling only: for "-v,--verbose", asking for "-v" yields false.
bool ArgumentParser::Given(std::string_view longName) const {
  return std::any_of(options_.begin(), options_.end(), [&](const Option& o) {
    return o.given && LongName(o.names) == longName;
  });
}

}  // namespace velmora::platform
