#include "command_line.h"

#include <algorithm>

namespace cli {
namespace {

const OptionSpec* FindLong(std::span<const OptionSpec> options, std::string_view name) {
  const auto found = std::find_if(options.begin(), options.end(),
                                  [&](const OptionSpec& option) { return option.longName == name; });
  return found == options.end() ? nullptr : &*found;
}

const OptionSpec* FindShort(std::span<const OptionSpec> options, char name) {
  const auto found = std::find_if(options.begin(), options.end(),
                                  [&](const OptionSpec& option) { return option.shortName == name; });
  return found == options.end() ? nullptr : &*found;
}

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// Appends `text` to `out` in lines of at most `width` columns, every line
// after the first indented by `indent` blanks.
void Wrap(std::string& out, std::string_view text, std::size_t column, std::size_t indent,
          std::size_t width = 80) {
  bool first = true;
  while (!text.empty()) {
    const std::size_t space = text.find(' ');
    const std::string_view word = text.substr(0, space);
    text.remove_prefix(space == std::string_view::npos ? text.size() : space + 1);
    if (!first && column + 1 + word.size() > width) {
      out += '\n' + std::string(indent, ' ');
      column = indent;
    } else if (!first) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
    first = false;
  }
  out += '\n';
}

}  // namespace

std::vector<std::string> ParsedCommandLine::Names() const {
  std::vector<std::string> names;
  for (const auto& [name, values] : values_) names.push_back(name);
  return names;
}

bool ParsedCommandLine::Has(std::string_view longName) const {
  return values_.find(longName) != values_.end();
}

std::optional<std::string> ParsedCommandLine::Value(std::string_view longName) const {
  const auto found = values_.find(longName);
  if (found == values_.end()) return std::nullopt;
  return found->second.front();
}

std::vector<std::string> ParsedCommandLine::Values(std::string_view longName) const {
  const auto found = values_.find(longName);
  return found == values_.end() ? std::vector<std::string>{} : found->second;
}

ParsedCommandLine ParseCommandLine(std::span<const OptionSpec> options,
                                   std::span<const std::string> arguments) {
  ParsedCommandLine parsed;
  const auto take = [&](const OptionSpec& option, std::string value) {
    auto& values = parsed.values_[std::string(option.longName)];
    if (!values.empty() && !option.repeatable) {
      throw UsageError("--" + std::string(option.longName) + " mag maar één keer worden gegeven");
    }
    values.push_back(std::move(value));
  };
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (optionsEnded || argument == "-" || argument.empty() || argument.front() != '-') {
      parsed.positional_.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    const OptionSpec* option = nullptr;
    std::optional<std::string> attached;  // "--van=2024-01-01", "-ouit.csv"
    std::string shown;
    if (argument.starts_with("--")) {
      const std::size_t equals = argument.find('=');
      const std::string name = argument.substr(2, equals == std::string::npos ? equals : equals - 2);
      option = FindLong(options, name);
      if (equals != std::string::npos) attached = argument.substr(equals + 1);
      shown = "--" + name;
      if (option == nullptr) throw UsageError("onbekende optie " + Quoted(shown));
    } else {
      option = FindShort(options, argument[1]);
      if (argument.size() > 2) attached = argument.substr(2);
      shown = argument.substr(0, 2);
      if (option == nullptr) throw UsageError("onbekende optie " + Quoted(shown));
    }
    if (option->valueName.empty()) {
      if (attached) throw UsageError(Quoted(shown) + " neemt geen waarde");
      take(*option, {});
    } else if (attached) {
      take(*option, *attached);
    } else if (i + 1 < arguments.size()) {
      take(*option, arguments[++i]);
    } else {
      // An option with a fixed set of values names them.
      std::string values;
      for (std::string_view rest = option->words; !rest.empty();) {
        const std::size_t space = rest.find(' ');
        values += (values.empty() ? "" : ", ") + std::string(rest.substr(0, space));
        rest.remove_prefix(space == std::string_view::npos ? rest.size() : space + 1);
      }
      throw UsageError("waarde ontbreekt bij " + Quoted(shown) +
                       (values.empty() ? "" : " (" + values + ")"));
    }
  }
  return parsed;
}

std::string OptionSynopsis(const OptionSpec& option) {
  std::string text;
  if (option.shortName != 0) text += std::string{'-', option.shortName} + ", ";
  text += "--" + std::string(option.longName);
  if (!option.valueName.empty()) text += " <" + std::string(option.valueName) + ">";
  return text;
}

std::string HelpText(const HelpPage& page, std::span<const OptionSpec> options) {
  std::string text = "Gebruik: " + std::string(page.program) + " [opties] " +
                     std::string(page.arguments) + "\n" + std::string(page.description) +
                     "\nOpties:\n";
  std::size_t width = 0;
  for (const OptionSpec& option : options) width = std::max(width, OptionSynopsis(option).size());
  const std::size_t helpColumn = 2 + width + 2;
  for (const OptionSpec& option : options) {
    const std::string synopsis = OptionSynopsis(option);
    text += "  " + synopsis + std::string(helpColumn - 2 - synopsis.size(), ' ');
    Wrap(text, option.help, helpColumn, helpColumn);
  }
  text += "\nArgumenten:\n  " + std::string(page.arguments) + "  ";
  Wrap(text, page.argumentHelp, 4 + page.arguments.size(), 4 + page.arguments.size());
  return text;
}

}  // namespace cli
