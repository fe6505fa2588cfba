// A command line read against a table of options, byte for byte: option
// values and file names are kept as the bytes the shell passed, so any byte
// string is a valid file name. The same table gives the help text (and the
// manual page and shell completion, see reeks_options.h).
//
// Grammar: "--name value", "--name=value", "-x value", "-xvalue"; "--" ends
// the options; "-" alone is a positional argument. A flag takes no value. An
// option that is not repeatable may be given once.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// What the shell may complete after an option.
enum class Completion { kNone, kWords, kStations, kFiles, kDate, kNumber };

struct OptionSpec {
  std::string_view longName;   // "versie", given as --versie
  char shortName = 0;          // 'o', given as -o; 0 for none
  std::string_view valueName;  // "versie", shown as <versie>; empty for a flag
  std::string_view help;       // one sentence or a few, in Dutch
  bool repeatable = false;
  Completion completion = Completion::kNone;
  std::string_view words;  // with kWords: the values, separated by spaces
};

// A command line that breaks the grammar or the table: says what, in Dutch.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ParsedCommandLine {
 public:
  [[nodiscard]] bool Has(std::string_view longName) const;
  // The value of an option given once; nullopt when not given.
  [[nodiscard]] std::optional<std::string> Value(std::string_view longName) const;
  // Every value of a repeatable option, in the order given.
  [[nodiscard]] std::vector<std::string> Values(std::string_view longName) const;
  [[nodiscard]] const std::vector<std::string>& Positional() const { return positional_; }
  // The long names of the options given.
  [[nodiscard]] std::vector<std::string> Names() const;

 private:
  friend ParsedCommandLine ParseCommandLine(std::span<const OptionSpec>,
                                            std::span<const std::string>);
  std::map<std::string, std::vector<std::string>, std::less<>> values_;
  std::vector<std::string> positional_;
};

// Reads `arguments` (without the program's name). Throws UsageError.
ParsedCommandLine ParseCommandLine(std::span<const OptionSpec> options,
                                   std::span<const std::string> arguments);

// How an option reads in help and manual: "-o, --uitvoer <bestand>".
[[nodiscard]] std::string OptionSynopsis(const OptionSpec& option);

struct HelpPage {
  std::string_view program;      // "dagwaarde-reeks"
  std::string_view arguments;    // "[bestand...]"
  std::string_view description;  // lines, each ending in "\n"
  std::string_view argumentHelp;
};

// "Gebruik: ...", the description, the options and the arguments, wrapped
// to 80 columns.
[[nodiscard]] std::string HelpText(const HelpPage& page, std::span<const OptionSpec> options);

}  // namespace cli
