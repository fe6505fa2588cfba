// Dates and figures as Dutch readers write them: "za 9 jan 2027",
// "6,4", "44 %", "de 12e".
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace explain {

// "za": the weekday as Dutch dates abbreviate it.
[[nodiscard]] std::string WeekdayName(std::chrono::sys_days date);
// "za 9 jan", with the year "za 9 jan 2027".
[[nodiscard]] std::string DayName(std::chrono::sys_days date, bool withYear);
// "9 jan 2027 t/m 15 jan 2027"; one day as that day alone.
[[nodiscard]] std::string SpanName(std::chrono::sys_days first, std::chrono::sys_days last);
// A decimal point as a decimal comma: "6.4" as "6,4".
[[nodiscard]] std::string DecimalComma(std::string_view number);
// A percentage of the CSV ("44.4") as a whole percent ("44 %"), halves up.
[[nodiscard]] std::string WholePercent(std::string_view percentage);
// "de 1e", "de 12e".
[[nodiscard]] std::string Ordinal(int rank);
// "a", "a en b", "a, b en c".
[[nodiscard]] std::string Listed(const std::vector<std::string>& items);

// The characters a terminal shows for a UTF-8 text: its code points.
[[nodiscard]] std::size_t Shown(std::string_view text);

}  // namespace explain
