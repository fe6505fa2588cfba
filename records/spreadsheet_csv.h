// A CSV as a spreadsheet with Dutch settings (Excel, LibreOffice) opens it:
// ";" between the fields and a decimal comma in numbers ("6,6"), quotes
// only where a field holds ";", a quote or a line break. The program's own
// CSV (commas, decimal points) stays the default: data tools read it.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace records {

// One field as the spreadsheet wants it.
[[nodiscard]] std::string SpreadsheetField(std::string_view field);

// Copies the CSV in `from` (from its start) to `to`, field by field.
// Throws std::runtime_error when `from` cannot be read.
void CopyForSpreadsheet(std::FILE* from, std::FILE* to);

}  // namespace records
