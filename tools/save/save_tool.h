#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace velmora::save_tool {

// velmora-save: inspects and edits the save game in a data directory with the same code and keys
// as the game.
//
//   velmora-save [--data-dir DIR] [--core-asset FILE] raw        the stored text of the current
//   slot velmora-save [--data-dir DIR] [--core-asset FILE] decode     that text decoded, as JSON
//   velmora-save [--data-dir DIR] [--core-asset FILE] encode     JSON on standard input -> stored
//   text velmora-save [--data-dir DIR] [--core-asset FILE] import F   stores text file F as the
//   current slot velmora-save keygen [--mask WORD]                            new key texts for a
//   Core asset
//
// Errors are one line on `err` and exit status 1; nothing is written unless import succeeds. A
// wrong command line is one line and the usage on `err`, exit status 2; --help prints the usage.
int Run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
        std::ostream& err);

// The preference file of the game in a data directory.
std::filesystem::path PreferencesFile(const std::filesystem::path& dataDir);

}  // namespace velmora::save_tool
