#include "hour_record.h"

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

InputError::InputError(const std::string& file, std::size_t line, std::string_view column,
                       const std::string& what)
    : std::runtime_error(Located(file, line, column, what)) {}

}  // namespace records
