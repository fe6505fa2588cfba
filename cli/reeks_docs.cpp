#include "reeks_docs.h"

#include <stdexcept>

namespace cli {
namespace {

// Text as roff reads it: a backslash escaped, a hyphen as a minus sign
// (options must be typeable as written), no line starting with a dot.
std::string Roff(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
  }
  if (!out.empty() && (out.front() == '.' || out.front() == '\'')) out.insert(0, "\\&");
  return out;
}

std::string ShellWord(std::string_view text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

std::string ManPageOptions(std::span<const OptionSpec> options) {
  std::string text;
  for (const OptionSpec& option : options) {
    text.append(".TP\n");
    if (option.shortName != 0) text.append("\\fB\\-").append(1, option.shortName).append("\\fR, ");
    text.append("\\fB\\-\\-").append(Roff(option.longName)).append("\\fR");
    if (!option.valueName.empty()) text.append(" \\fI").append(Roff(option.valueName)).append("\\fR");
    text.append("\n").append(Roff(option.help)).append("\n");
  }
  return text;
}

std::string ManPage(std::string_view page, std::span<const OptionSpec> options) {
  constexpr std::string_view kMark = "@OPTIES@\n";
  const std::size_t at = page.find(kMark);
  if (at == std::string_view::npos) throw std::runtime_error("de pagina heeft geen regel @OPTIES@");
  return std::string(page.substr(0, at)) + ManPageOptions(options) +
         std::string(page.substr(at + kMark.size()));
}

std::string BashCompletion(std::string_view program, std::span<const OptionSpec> options) {
  std::string name(program);
  std::string function = "_";
  for (char c : name) function += c == '-' ? '_' : c;
  std::string all;
  std::string cases;
  for (const OptionSpec& option : options) {
    std::string spellings = "--" + std::string(option.longName);
    all += (all.empty() ? "" : " ") + spellings;
    if (option.shortName != 0) {
      spellings += "|-" + std::string(1, option.shortName);
      all += " -" + std::string(1, option.shortName);
    }
    std::string action;
    switch (option.completion) {
      case Completion::kWords:
        action = "COMPREPLY=($(compgen -W " + ShellWord(option.words) + " -- \"$cur\"))";
        break;
      case Completion::kStations:
        action = "COMPREPLY=($(compgen -W \"$(\"$1\" --stations 2>/dev/null |\n"
                 "          awk -F, 'NR > 1 { gsub(/ /, \"\", $2); print $1; print $2 }')\" "
                 "-- \"$cur\"))";
        break;
      case Completion::kFiles:
        action = "_filedir";
        break;
      case Completion::kDate:
      case Completion::kNumber:
        action = "COMPREPLY=()";
        break;
      case Completion::kNone:
        continue;
    }
    cases += "    " + spellings + ")\n      " + action + "\n      return\n      ;;\n";
  }
  return "# bash completion for " + name + "                          -*- shell-script -*-\n"
         "# Made from the program's table of options; do not edit.\n\n" +
         function + "() {\n"
         "  local cur prev words cword\n"
         "  _init_completion || return\n"
         "  case $prev in\n" +
         cases +
         "  esac\n"
         "  if [[ $cur == -* ]]; then\n"
         "    COMPREPLY=($(compgen -W " + ShellWord(all) + " -- \"$cur\"))\n"
         "    return\n"
         "  fi\n"
         "  _filedir '@(zip|txt)'\n"
         "} &&\n"
         "  complete -F " + function + " " + name + "\n";
}

}  // namespace cli
