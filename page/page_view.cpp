/*
 * Turns the CSV tables of a PageView into Dutch words and table rows and renders them through a
 * mustache template into one HTML string. RenderPage builds the data per place: ForecastTables,
 * ObservedTables and RecordTables make the tables, while PerVariant with GradesInWords,
 * OddsInWords or FieldInWords makes the pictures' alt texts. Rows are picked by the version code
 * in the column "versie", and VariantsOf fixes the order in which versions appear. ForecastTables
 * joins forecast and odds on date and version; RecordOf joins the check's figures with its days on
 * the lead. A text that does not parse as a date ends the page with an exception.
 */
#include "page_view.h"

#include <kainjow/mustache.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <map>
#include <stdexcept>

#include "blocks.h"
#include "day_lines.h"
#include "page_template.h"
#include "series.h"
#include "words.h"

namespace page {

namespace {

using kainjow::mustache::data;
using kainjow::mustache::list;
using kainjow::mustache::mustache;
using scoring::TScoreVariant;

// The checks of the odds on fewer days than this are said to be too few.
constexpr int kEnoughDays = 30;

// Ties a version code as the CSV writes it to the scoring variant. A new variant needs its entry
// in kVariants before Why can explain its rows.
struct VariantCode {
  std::string_view code;
  TScoreVariant variant;
};
constexpr std::array kVariants{VariantCode{"nmb", TScoreVariant::svNMB}, VariantCode{"wol", TScoreVariant::svWOL},
                               VariantCode{"zon", TScoreVariant::svZon}};

TScoreVariant VariantOf(std::string_view code) {
  for (const VariantCode& known : kVariants) {
    if (known.code == code) return known.variant;
  }
  // An unknown code stops the page rather than showing rows under a wrong heading or with another
  // version's field words.
  throw std::runtime_error("onbekende versie in de CSV: " + std::string(code));
}

// The whole text must be one integer: "7" gives 7, while "", "?", "6.5" and "7 " give nothing.
// Callers rely on this to pass over days without a numeric grade, so a partial parse must not
// count.
std::optional<int> Number(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Like Number, for a figure with a decimal point: "62.5" gives 62.5. std::from_chars ignores the
// locale, so "62,5" stops at the comma and gives nothing.
std::optional<double> Decimal(std::string_view text) {
  if (text.empty()) return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Takes exactly ten characters, as in "2026-06-10"; the length check also rejects text trailing
// after a date, which sscanf alone would let pass. An empty cell throws too, so callers must not
// hand over a date they do not have.
std::chrono::sys_days DateOf(const std::string& text) {
  int year = 0;
  unsigned month = 0;
  unsigned day = 0;
  if (text.size() != 10 || std::sscanf(text.c_str(), "%4d-%2u-%2u", &year, &month, &day) != 3) {
    throw std::runtime_error("geen datum in de CSV: " + text);
  }
  return std::chrono::year{year} / std::chrono::month{month} / std::chrono::day{day};
}

std::string DayName(const std::string& date) { return explain::DayName(DateOf(date), false); }

// The variants of a table's rows, in the order they first come.
std::vector<std::string> VariantsOf(const CsvTable& table) {
  std::vector<std::string> variants;
  for (std::size_t row = 0; row < table.Rows(); ++row) {
    const std::string& variant = table.At(row, "versie");
    // A linear search keeps the order of first appearance, which a set would lose; that order
    // becomes the order of the tables and of the alt texts.
    if (std::find(variants.begin(), variants.end(), variant) == variants.end()) variants.push_back(variant);
  }
  return variants;
}

// The version is named only where there are several to tell apart. With one version its code is
// not even looked up here.
std::string Caption(const std::string& lead, const std::string& variant, bool several) {
  return several ? lead + ", " + explain::VariantHeading(VariantOf(variant)) : lead;
}

// "bewolking 8/8 −3, wind 4 Bft −2": the fields that cost a point; what a
// day without a grade lacks.
std::string Why(const CsvTable& table, std::size_t row) {
  // Both arrays are indexed by scoring::Slot, so their order must follow the values of that enum,
  // and the two must stay in step with each other. Otherwise a cost would be shown beside another
  // field's value.
  constexpr std::array<std::string_view, 4> kFields{"nbw", "wind", "neerslag", "mist"};
  constexpr std::array<std::string_view, 4> kCosts{"aftrek_nbw", "aftrek_wind", "aftrek_neerslag", "aftrek_mist"};
  const TScoreVariant variant = VariantOf(table.At(row, "versie"));
  const std::string& grade = table.At(row, "dagwaarde");
  // No grade has two forms, an empty cell and "?". Both skip the costs and are explained from the
  // column "ontbreekt" instead; only the score and the missing fields of the DayScore are filled
  // in here.
  if (grade.empty() || grade == "?") {
    records::DayScore day;
    day.score = grade;
    day.missing = table.At(row, "ontbreekt");
    return explain::WithoutGrade(day);
  }
  std::vector<std::string> costly;
  for (const scoring::Slot slot : scoring::kSlots) {
    const std::optional<int> cost = Number(table.At(row, kCosts[slot]));
    // A cost that is empty, not a number or 0 leaves its field out. With costs 3, 2, 0 and 0 the
    // text lists only the first two slots; with four zeros it says that nothing was taken off.
    if (cost && *cost > 0) {
      costly.push_back(explain::FieldWords(variant, slot, table.At(row, kFields[slot]), *cost));
    }
  }
  return costly.empty() ? "niets afgetrokken" : explain::Listed(costly);
}

// Only an empty grade becomes a dash; "?" is shown as it stands.
std::string ShownGrade(const std::string& grade) { return grade.empty() ? "–" : grade; }

std::string Percent(const std::string& share) { return share.empty() ? "onbekend" : explain::WholePercent(share); }

// The odds of a day and variant: the chance of 7 or higher and the normal's.
struct DayOdds {
  // The defaults are what a forecast day shows when the odds have no row for its date and version.
  std::string chance = "onbekend";
  std::string normal = "onbekend";
};
std::map<std::pair<std::string, std::string>, DayOdds> OddsByDay(const CsvTable& odds) {
  std::map<std::pair<std::string, std::string>, DayOdds> found;
  for (std::size_t row = 0; row < odds.Rows(); ++row) {
    // Keyed by date and version together, since each version has its own odds for the same day. If
    // a pair occurs twice, the later row replaces the earlier one.
    found[{odds.At(row, "datum"), odds.At(row, "versie")}] =
        DayOdds{Percent(odds.At(row, "kans_7_of_hoger")), Percent(odds.At(row, "normaal_7_of_hoger"))};
  }
  return found;
}

// Per variant a table of the forecast's days, with their odds; `weekendOnly`:
// the coming weekend's days alone.
list ForecastTables(const CsvTable& forecast, const CsvTable& odds, bool weekendOnly) {
  // The number of versions is taken from the whole forecast, so a caption names its version even
  // if the weekend filter leaves a table for just one of them.
  const std::vector<std::string> variants = VariantsOf(forecast);
  const auto oddsOf = OddsByDay(odds);
  list tables;
  for (const std::string& variant : variants) {
    list days;
    std::vector<std::string> dates;
    for (std::size_t row = 0; row < forecast.Rows(); ++row) {
      // All dates of this version are gathered before any row is made, because WeekendOf has to
      // see the full list, from its first day on, to choose the weekend.
      if (forecast.At(row, "versie") == variant) dates.push_back(forecast.At(row, "datum"));
    }
    const std::vector<std::string> weekend = WeekendOf(dates);
    for (std::size_t row = 0; row < forecast.Rows(); ++row) {
      if (forecast.At(row, "versie") != variant) continue;
      const std::string& date = forecast.At(row, "datum");
      if (weekendOnly && std::find(weekend.begin(), weekend.end(), date) == weekend.end()) continue;
      // The forecast decides which days are shown; the odds only add to them. A day found in the
      // odds alone gets no row.
      const auto found = oddsOf.find({date, variant});
      const DayOdds dayOdds = found == oddsOf.end() ? DayOdds{} : found->second;
      data day;
      day.set("day", DayName(date));
      day.set("grade", ShownGrade(forecast.At(row, "dagwaarde")));
      day.set("why", Why(forecast, row));
      day.set("chance", dayOdds.chance);
      day.set("normal", dayOdds.normal);
      days.push_back(day);
    }
    // A version without days gets no table, so outside the weekend filter as well as within it the
    // result can be an empty list. RenderPage uses that to leave the weekend part out.
    if (days.empty()) continue;
    data table;
    const std::string lead = !weekendOnly ? "De verwachting" : weekend.size() == 1 ? "Zondag" : "Zaterdag en zondag";
    table.set("caption", Caption(lead, variant, variants.size() > 1));
    table.set("days", days);
    tables.push_back(table);
  }
  return tables;
}

// "wo 10 jun 0 % kans op 7 of hoger (normaal 64 %)", each day of `variant`.
std::string OddsInWords(const CsvTable& odds, const std::string& variant) {
  std::vector<std::string> days;
  for (std::size_t row = 0; row < odds.Rows(); ++row) {
    if (odds.At(row, "versie") != variant) continue;
    std::string words = DayName(odds.At(row, "datum")) + " " + Percent(odds.At(row, "kans_7_of_hoger")) +
                        " kans op 7 of hoger";
    // A missing normal drops the whole bracket, whereas a missing chance is still said as
    // "onbekend": the sentence cannot do without the chance.
    if (!odds.At(row, "normaal_7_of_hoger").empty()) {
      words += " (normaal " + Percent(odds.At(row, "normaal_7_of_hoger")) + ")";
    }
    days.push_back(words);
  }
  return days.empty() ? "geen dagen" : explain::Listed(days);
}

// Each variant's words after its name, where there are several.
template <typename Words>
std::string PerVariant(const std::vector<std::string>& variants, const Words& words) {
  // With two versions the result reads as "first heading: words; second heading: words"; with one
  // it is the bare words. The separator depends on text already being there, so `words` should
  // return something for each version, as the callers' functions do with their "geen ..." texts.
  std::string text;
  for (const std::string& variant : variants) {
    if (!text.empty()) text += "; ";
    if (variants.size() > 1) text += explain::VariantHeading(VariantOf(variant)) + ": ";
    text += words(variant);
  }
  return text;
}

// "Gemiddeld 6,1 over 28 dagen met een dagwaarde; de beste 9 (za 23 mei)".
std::string ObservedSummary(const CsvTable& observed, const std::string& variant) {
  int sum = 0;
  int count = 0;
  int best = 0;
  std::string bestDay;
  for (std::size_t row = 0; row < observed.Rows(); ++row) {
    if (observed.At(row, "versie") != variant) continue;
    const std::optional<int> grade = Number(observed.At(row, "dagwaarde"));
    // A day without a numeric grade counts neither in the sum nor in the number of days, so it
    // does not pull the mean down.
    if (!grade) continue;
    sum += *grade;
    ++count;
    // Strictly higher, so of equally good days the first row is named: with a 9 on 23 May and
    // again in a later row, it stays 23 May.
    if (*grade > best) {
      best = *grade;
      bestDay = DayName(observed.At(row, "datum"));
    }
  }
  if (count == 0) return "geen dag met een dagwaarde";
  char mean[16];
  // The cast makes this a real division: 171 over 28 days gives 6.107, printed as "6.1" and then
  // turned into "6,1" by DecimalComma.
  std::snprintf(mean, sizeof mean, "%.1f", static_cast<double>(sum) / count);
  return "Gemiddeld " + explain::DecimalComma(mean) + " over " + std::to_string(count) +
         (count == 1 ? " dag" : " dagen") + " met een dagwaarde; de beste " + std::to_string(best) + " (" +
         bestDay + ")";
}

list ObservedTables(const CsvTable& observed) {
  const std::vector<std::string> variants = VariantsOf(observed);
  list tables;
  std::string first;
  std::string last;
  // The span is taken over the rows of all versions, so their captions give the same period.
  // Comparing as text works because year, month and day stand in that order with leading zeros:
  // "2026-05-31" sorts before "2026-06-01".
  for (std::size_t row = 0; row < observed.Rows(); ++row) {
    const std::string& date = observed.At(row, "datum");
    if (first.empty() || date < first) first = date;
    if (last.empty() || date > last) last = date;
  }
  for (const std::string& variant : variants) {
    list days;
    for (std::size_t row = 0; row < observed.Rows(); ++row) {
      if (observed.At(row, "versie") != variant) continue;
      data day;
      day.set("day", DayName(observed.At(row, "datum")));
      day.set("grade", ShownGrade(observed.At(row, "dagwaarde")));
      day.set("why", Why(observed, row));
      days.push_back(day);
    }
    data table;
    // DateOf throws on an empty text, but this loop runs only if there is at least one row, and
    // then first and last are filled.
    table.set("caption", Caption(explain::SpanName(DateOf(first), DateOf(last)), variant, variants.size() > 1));
    table.set("summary", (variants.size() > 1 ? explain::VariantHeading(VariantOf(variant)) + ": " : std::string()) +
                             ObservedSummary(observed, variant) + ".");
    table.set("days", days);
    tables.push_back(table);
  }
  return tables;
}

// The lead is the number of days ahead: 0 gives "vandaag", 1 gives "1 dag", 3 gives "3 dagen".
std::string LeadName(int lead) {
  return lead == 0 ? "vandaag" : lead == 1 ? "1 dag" : std::to_string(lead) + " dagen";
}

// Returns a table per version and fills two texts on the side. `plainly` is set by the first
// version that has a record at lead 1 and stays empty if none has; `few` is set only when some
// lead was checked on too few days. The caller passes both in empty.
list RecordTables(const CsvTable& summary, const CsvTable& perDay, std::string& plainly, std::string& few) {
  const std::vector<std::string> variants = VariantsOf(summary);
  list tables;
  // -1 stands for no lead seen yet, so that an empty record does not lead to the warning about too
  // few days.
  int leastDays = -1;
  for (const std::string& variant : variants) {
    std::map<int, LeadRecord> leads = RecordOf(summary, perDay, variant);
    list rows;
    // RecordOf returns an ordered map, so the rows run from the nearest lead to the furthest.
    for (const auto& [lead, record] : leads) {
      data row;
      row.set("lead", LeadName(lead));
      row.set("days", std::to_string(record.days) + (record.days < kEnoughDays ? " (te weinig)" : ""));
      // Whole percent, rounded half up in integers: 2 of 3 gives (400 + 3) / 6 = 67, and 1 of 8
      // gives (200 + 8) / 16 = 13. A lead without a counted day is caught first, as it would
      // divide by zero.
      row.set("hits", record.counted == 0 ? "onbekend"
                                          : std::to_string((200 * record.hits + record.counted) / (2 * record.counted)) +
                                                " % (" + std::to_string(record.hits) + " van " +
                                                std::to_string(record.counted) + ")");
      row.set("skill", record.skill ? std::to_string(*record.skill) + " %" : "onbekend");
      rows.push_back(row);
      // The smallest number of days over all leads and versions, so one thinly checked lead is
      // enough for the general warning.
      if (leastDays < 0 || record.days < leastDays) leastDays = record.days;
    }
    // The count check comes before leads[1], because operator[] on a map would add an empty record
    // for a lead that is not there.
    if (plainly.empty() && leads.count(1) > 0) {
      const LeadRecord& tomorrow = leads[1];
      plainly = "De kansen voor morgen zeiden op " + std::to_string(tomorrow.hits) + " van de " +
                std::to_string(tomorrow.counted) + (tomorrow.counted == 1 ? " dag" : " dagen") +
                " goed of het een 7 of hoger werd" +
                (tomorrow.skill ? ", en waren " + std::to_string(*tomorrow.skill) + " % beter dan het klimaat" : "") +
                (variants.size() > 1 ? " (" + explain::VariantHeading(VariantOf(variant)) + ")" : "") +
                ". Goed gezegd: een kans van 50 % of meer op een dag van 7 of hoger, of minder op een lagere.";
    }
    data table;
    table.set("caption", Caption("Het afgelopen jaar, per aantal dagen vooruit", variant, variants.size() > 1));
    table.set("leads", rows);
    tables.push_back(table);
  }
  if (leastDays >= 0 && leastDays < kEnoughDays) {
    few = "Let op: dit is op minder dan " + std::to_string(kEnoughDays) +
          " dagen getoetst, te weinig om op te vertrouwen. Het logboek vult zich elke ochtend.";
  }
  return tables;
}

// "wo 10 jun: meestal 6 (van 2 tot 8)": each day of a field map.
std::string FieldInWords(const CsvTable& field, const std::string& variant) {
  // Per date a tally of how many cells have each grade. Both maps are sorted, so the dates come
  // out in order and the first and last key of a tally are its lowest and highest grade.
  std::map<std::string, std::map<int, int>> byDay;
  for (std::size_t row = 0; row < field.Rows(); ++row) {
    if (field.At(row, "versie") != variant) continue;
    // A date enters the map only together with a counted grade, so no tally below is empty and
    // max_element, begin and rbegin have something to point at.
    if (const std::optional<int> grade = Number(field.At(row, "dagwaarde"))) ++byDay[field.At(row, "datum")][*grade];
  }
  std::vector<std::string> days;
  for (const auto& [date, counts] : byDay) {
    // With grades 2, 6 and 8 in 1, 4 and 1 cells this finds 6. On a tie max_element keeps the
    // first, which is the lowest grade.
    const auto most = std::max_element(counts.begin(), counts.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    days.push_back(DayName(date) + " meestal " + std::to_string(most->first) + " (van " +
                   std::to_string(counts.begin()->first) + " tot " + std::to_string(counts.rbegin()->first) + ")");
  }
  return days.empty() ? "geen vak met een dagwaarde" : explain::Listed(days);
}

std::string Moment(std::chrono::sys_time<std::chrono::minutes> moment) {
  // Splits the moment into its day and the time since midnight. Nothing is converted to local
  // time, hence the "UT" in the text.
  const auto day = std::chrono::floor<std::chrono::days>(moment);
  const std::chrono::hh_mm_ss clock{moment - day};
  char time[8];
  std::snprintf(time, sizeof time, "%02d:%02d", static_cast<int>(clock.hours().count()),
                static_cast<int>(clock.minutes().count()));
  return explain::DayName(day, true) + " om " + time + " UT";
}

// The template's names are built from `key`: "odds" gives oddsPicture, oddsAlt, oddsWidth and
// oddsHeight. A changed key must be changed in the template as well.
void SetPicture(data& view, const std::string& key, const Picture& picture, const std::string& alt) {
  view.set(key + "Picture", picture.file);
  view.set(key + "Alt", alt);
  view.set(key + "Width", std::to_string(picture.width));
  view.set(key + "Height", std::to_string(picture.height));
}

}  // namespace

// Two passes, in this order: the summary decides which leads exist, and the days are then counted
// into those leads only. `days` and `skill` are copied from the summary, while `hits` and
// `counted` are worked out here, so `counted` need not equal `days`.
std::map<int, LeadRecord> RecordOf(const CsvTable& summary, const CsvTable& perDay, const std::string& variant) {
  std::map<int, LeadRecord> leads;
  for (std::size_t row = 0; row < summary.Rows(); ++row) {
    // The summary can hold rows from other sources under the same version and lead; without the
    // test on "bron" they would overwrite the figures of the odds.
    if (summary.At(row, "versie") != variant || summary.At(row, "bron") != "kansen") continue;
    const std::optional<int> lead = Number(summary.At(row, "vooruit"));
    if (!lead) continue;
    leads[*lead].days = Number(summary.At(row, "dagen")).value_or(0);
    leads[*lead].skill = Number(summary.At(row, "beter_dan_klimaat"));
  }
  for (std::size_t row = 0; row < perDay.Rows(); ++row) {
    if (perDay.At(row, "versie") != variant) continue;
    const std::optional<int> lead = Number(perDay.At(row, "vooruit"));
    const std::optional<double> chance = Decimal(perDay.At(row, "kans_7_of_hoger"));
    const std::optional<int> observed = Number(perDay.At(row, "waargenomen"));
    // A day counts only if lead, chance and observed grade are all known; a day not yet observed
    // is neither a hit nor a miss.
    if (!lead || !chance || !observed) continue;
    const auto found = leads.find(*lead);
    if (found == leads.end()) continue;
    ++found->second.counted;
    // Right when both sides agree: 62.5 % with an 8 and 40 % with a 5 are hits, 50 % with a 6 is
    // not. The chance is in percent, not a fraction.
    if ((*chance >= 50) == (*observed >= 7)) ++found->second.hits;
  }
  return leads;
}

std::vector<std::string> WeekendOf(const std::vector<std::string>& dates) {
  std::vector<std::string> weekend;
  for (const std::string& date : dates) {
    const std::chrono::weekday day{DateOf(date)};
    if (weekend.empty()) {
      // A Sunday opens the weekend only as the very first date. From Wednesday 10 June 2026 the
      // result is the 13th and 14th; from Sunday the 14th it is that day alone.
      if (day == std::chrono::Saturday || (day == std::chrono::Sunday && date == dates.front())) {
        weekend.push_back(date);
      }
    } else if (day == std::chrono::Sunday && DateOf(date) - DateOf(weekend.front()) == std::chrono::days{1}) {
      // Reached only when this Sunday is the day right after the Saturday chosen, so a list with
      // gaps does not join days of two weekends.
      weekend.push_back(date);
    }
    // A Sunday completes the weekend. Stopping here also keeps a Sunday that is listed twice from
    // being added twice.
    if (!weekend.empty() && std::chrono::weekday{DateOf(weekend.back())} == std::chrono::Sunday) break;
  }
  return weekend;
}

// A day without a grade keeps its place with a dash, so the words cover the same days as the table
// beside the picture.
std::string GradesInWords(const CsvTable& days, const std::string& variant) {
  std::vector<std::string> words;
  for (std::size_t row = 0; row < days.Rows(); ++row) {
    if (days.At(row, "versie") != variant) continue;
    words.push_back(DayName(days.At(row, "datum")) + " " + ShownGrade(days.At(row, "dagwaarde")));
  }
  return words.empty() ? "geen dagen" : explain::Listed(words);
}

std::string RenderPage(const PageView& view) {
  data page;
  page.set("title", "Dagwaarde: het weer van vandaag en de komende dagen");
  page.set("made", Moment(view.made));
  page.set("version", DAGWAARDE_VERSION);
  list places;
  int index = 0;
  for (const PlaceView& place : view.places) {
    ++index;
    data shown;
    // Numbered by position rather than by name, so two places with the same name still get
    // different ids.
    shown.set("id", "plaats-" + std::to_string(index));
    shown.set("name", place.name);
    shown.set("about", place.about);
    shown.set("forecast", ForecastTables(place.forecast, place.odds, false));
    const list weekend = ForecastTables(place.forecast, place.odds, true);
    // Set only when there are days, so that the template can tell a missing weekend by the absence
    // of the key.
    if (!weekend.empty()) shown.set("weekend", weekend);
    // Read from the first odds row and shown for the whole place. The row count is checked first,
    // as an empty table has no row 0; a missing number becomes "?".
    std::string members = place.odds.Rows() > 0 ? place.odds.At(0, "leden") : "";
    shown.set("members", members.empty() ? "?" : members);
    const std::vector<std::string> variants = VariantsOf(place.forecast);
    SetPicture(shown, "forecast", place.forecastPicture,
               "De verwachte dagwaarden voor " + place.name + ": " +
                   PerVariant(variants, [&](const std::string& v) { return GradesInWords(place.forecast, v); }) + ".");
    SetPicture(shown, "odds", place.oddsPicture,
               "De kansen op elke dagwaarde voor " + place.name + ": " +
                   PerVariant(VariantsOf(place.odds), [&](const std::string& v) { return OddsInWords(place.odds, v); }) +
                   ".");
    shown.set("observedAbout", place.observedAbout);
    shown.set("observed", ObservedTables(place.observed));
    SetPicture(shown, "observed", place.observedPicture,
               "De waargenomen dagwaarden van de afgelopen 30 dagen: " +
                   PerVariant(VariantsOf(place.observed),
                              [&](const std::string& v) { return GradesInWords(place.observed, v); }) +
                   ".");
    // Both tables are needed: one gives the figures per lead, the other the days from which the
    // hits are counted.
    if (place.record && place.recordDays) {
      std::string plainly;
      std::string few;
      // Has to run before the lines below, which read the two texts it fills in.
      const list tables = RecordTables(*place.record, *place.recordDays, plainly, few);
      shown.set("hasRecord", !tables.empty());
      shown.set("recordPlainly", plainly.empty() ? "Nog geen kansen voor morgen getoetst." : plainly);
      if (!few.empty()) shown.set("recordFew", few);
      shown.set("record", tables);
    } else {
      shown.set("hasRecord", false);
    }
    shown.set("noRecord",
              "Het logboek van de kansen heeft nog geen dagen om te toetsen. Het vult zich als de ochtendtaak elke "
              "dag de kansen bewaart.");
    places.push_back(shown);
  }
  page.set("places", places);
  page.set("gridKm", std::to_string(view.gridKm));
  const std::vector<std::string> countryVariants = VariantsOf(view.country);
  page.set("countryAlt", "Kaart van Nederland met de verwachte dagwaarde per vak voor vandaag en morgen: " +
                             PerVariant(countryVariants,
                                        [&](const std::string& v) { return FieldInWords(view.country, v); }) +
                             ".");
  page.set("countryWidth", std::to_string(view.countryPicture.width));
  page.set("countryHeight", std::to_string(view.countryPicture.height));
  page.set("weekendAlt", "Kaart van Nederland met per vak het gemiddelde van de verwachte dagwaarden van het "
                         "weekend; per dag: " +
                             PerVariant(VariantsOf(view.weekend),
                                        [&](const std::string& v) { return FieldInWords(view.weekend, v); }) +
                             ".");
  page.set("weekendWidth", std::to_string(view.weekendPicture.width));
  page.set("weekendHeight", std::to_string(view.weekendPicture.height));
  list sources;
  sources.push_back(data("Verwachting: Open-Meteo (CC BY 4.0), modellen KNMI HARMONIE-AROME (tot 2,5 dagen "
                         "vooruit) en ECMWF IFS (daarna), opgevraagd " +
                         Moment(view.made) + "."));
  // The time of the model run is named where it is known, and otherwise the time the page was
  // made, worded as the time of the request.
  sources.push_back(data(
      "Kansen: Open-Meteo (CC BY 4.0), ensemble van het Britse Met Office (MOGREPS-G), " +
      (view.modelRun ? "modelrun van " + Moment(*view.modelRun) : std::string("opgevraagd ") + Moment(view.made)) +
      "."));
  sources.push_back(data(std::string("Waarnemingen en de normaal (1991 tot en met 2020): KNMI, uurgegevens van het "
                                     "weer in Nederland (open data, CC0).")));
  sources.push_back(data(std::string("Hoe goed de kansen waren: de kansen uit het logboek van deze computer, naast "
                                     "wat het KNMI waarnam.")));
  if (view.placeNames) sources.push_back(data(std::string("Plaatsnamen: GeoNames (CC BY 4.0).")));
  sources.push_back(data(std::string("De kaart van Nederland: DCW-GMT 2.1.1 (Digital Chart of the World voor GMT, van het GMT-team), "
                                     "LGPL-3.0-or-later, vereenvoudigd.")));
  page.set("sources", sources);
  mustache render{std::string(kPageTemplate)};
  // A template that does not parse is reported with the parser's message before anything is
  // rendered.
  if (!render.is_valid()) throw std::runtime_error("het sjabloon van de pagina is ongeldig: " + render.error_message());
  return render.render(page);
}

}  // namespace page
