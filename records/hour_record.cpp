#include "hour_record.h"

#include <cstdio>

namespace records {
namespace {

std::string Located(const std::string& file, std::size_t line, std::string_view column,
                    const std::string& what) {
  std::string text = file;
  if (line > 0) text += ':' + std::to_string(line);
  text += ": ";
  if (!column.empty()) text.append("kolom ").append(column).append(": ");
  return text + what;
}

}  // namespace

std::string ShownDate(std::chrono::sys_days date) {
  const std::string digits = DateText(date);
  return digits.substr(0, 4) + '-' + digits.substr(4, 2) + '-' + digits.substr(6, 2);
}

std::string ShownSpan(std::chrono::sys_days first, std::chrono::sys_days last) {
  return last == first ? ShownDate(first) : ShownDate(first) + " t/m " + ShownDate(last);
}

std::string DateText(std::chrono::sys_days date) {
  const std::chrono::year_month_day ymd{date};
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02u%02u", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
  return text;
}

InputError::InputError(const std::string& file, std::size_t line, std::string_view column,
                       const std::string& what)
    : std::runtime_error(Located(file, line, column, what)) {}

}  // namespace records
