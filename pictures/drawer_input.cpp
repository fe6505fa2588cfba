/*
 * Turns the text rows handed to the drawer into the data structures of the pictures, one reader
 * per kind of picture. ForEachRow checks the header and the number of rows and hands each row's
 * fields to the reader's lambda, which looks columns up by name, converts them, and checks the row
 * before adding it to the result. Anything unexpected throws DrawerInputError through Fail, so a
 * caller gets complete data or none. ReadDays alone goes over its rows again afterwards, as it
 * must know the period before it can place a day.
 */
#include "drawer_input.h"

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <optional>

#include "drawer_rows.h"
#include "odds.h"

namespace pictures {
namespace {

using scoring::TScoreVariant;

// A day's row as read, held until ReadDays knows the first and last date.
struct Row {
  int station;
  QDate date;
  TScoreVariant variant;
  signed char score;
  DayCosts costs;
};

// A day's costs: four of 0 to 4 points, or none at all (a day without a
// grade); anything else cannot be.
std::optional<DayCosts> CostsOf(const std::array<QByteArray, 4>& texts) {
  if (std::all_of(texts.begin(), texts.end(), [](const QByteArray& t) { return t.isEmpty(); })) return kNoCosts;
  DayCosts costs{};
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // The length is checked before the character, so "10" is refused and not read as 1. A mix of
    // filled and empty costs ends here too, as an empty text has size 0.
    if (texts[i].size() != 1 || texts[i][0] < '0' || texts[i][0] > '4') return std::nullopt;
    costs[i] = static_cast<signed char>(texts[i][0] - '0');
  }
  return costs;
}

std::optional<TScoreVariant> VariantOf(QStringView code) {
  if (code == u"nmb") return TScoreVariant::svNMB;
  if (code == u"wol") return TScoreVariant::svWOL;
  if (code == u"zon") return TScoreVariant::svZon;
  return std::nullopt;
}

// Two kinds of nothing: nullopt is a text that cannot be read, kMissing a valid day without a
// score. A written "0" is refused, as its value would be taken for kMissing.
std::optional<signed char> ScoreOf(QStringView text) {
  if (text.isEmpty()) return kMissing;
  if (text == u"?") return kUnknown;
  if (text == u"-") return kNoData;
  bool ok = false;
  const int score = text.toInt(&ok);
  if (!ok || score < 1 || score > 10) return std::nullopt;
  return static_cast<signed char>(score);
}

// Being noreturn, it lets the readers use their optionals right after a failed check without
// another test.
[[noreturn]] void Fail(const QString& what) { throw DrawerInputError(what.toStdString()); }

// Hands each of the `expected` rows of `input` under the header of `format`
// to `row` with its fields and its line number; another header, fewer or
// more rows, or none, are an error (`none` says what is missing).
template <std::size_t N>
void ForEachRow(const QByteArray& input, const summaries::DrawerRow<N>& format, qsizetype expected,
                const QString& none, const std::function<void(const QList<QByteArray>&, qsizetype)>& row) {
  const QList<QByteArray> lines = input.split('\n');
  // The header must match byte for byte, so other columns, another order or a carriage return at
  // the end all stop the reading here, before columns are looked up by position.
  if (lines.isEmpty() || lines.front() != QByteArray::fromStdString(format.Header())) {
    Fail(QStringLiteral("onverwachte invoer"));
  }
  qsizetype count = 0;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    // A newline after the last row leaves an empty piece, which is no row; it is not counted, but
    // line numbers still include it.
    if (lines[i].isEmpty()) continue;
    row(lines[i].split(','), i + 1);
    ++count;
  }
  // Compared first, so that input cut off halfway gives the numbers: 0 rows where 5 were expected
  // is a wrong count, and only 0 expected and 0 received reaches the message in `none`. The rows
  // have been handed over by then; the exception discards what the reader built.
  if (count != expected)
    Fail(QStringLiteral("%1 rijen ontvangen, %2 verwacht").arg(count).arg(expected));
  if (count == 0) Fail(none);
}

// Whether a row has the fields of its kind, no more and no fewer.
template <std::size_t N>
bool Whole(const QList<QByteArray>& fields, const summaries::DrawerRow<N>& format) {
  return static_cast<std::size_t>(fields.size()) == format.names.size();
}

[[noreturn]] void Unreadable(qsizetype line) {
  Fail(QStringLiteral("onleesbare regel %1").arg(line));
}

}  // namespace

BarsData ReadBars(const QByteArray& input, qsizetype expected) {
  using summaries::kBarRow;
  BarsData data;
  ForEachRow(
      input, kBarRow, expected,
      QStringLiteral("geen periodes om te tekenen"),
      [&](const QList<QByteArray>& fields, qsizetype line) {
        // value() gives an empty text beyond the end, so a short row reaches the check below
        // instead of reading outside the list.
        const auto field = [&](std::size_t at) { return fields.value(static_cast<qsizetype>(at)); };
        const auto variant = VariantOf(QString::fromLatin1(field(kBarRow["versie"])));
        const QByteArray meanText = field(kBarRow["gemiddelde"]);
        const QByteArray preciseText = field(kBarRow["precies"]);
        const QByteArray rankText = field(kBarRow["rang"]);
        const QByteArray rankedText = field(kBarRow["van"]);
        // These flags start as true because an empty field is allowed and skips the conversion;
        // only a filled field can turn one to false.
        bool meanOk = true;
        bool preciseOk = true;
        bool rankOk = true;
        const double mean = meanText.isEmpty() ? 0 : meanText.toDouble(&meanOk);
        const double precise = preciseText.isEmpty() ? 0 : preciseText.toDouble(&preciseOk);
        const int rank = rankText.isEmpty() ? 0 : rankText.toInt(&rankOk);
        bool rankedOk = true;
        const int ranked = rankedText.isEmpty() ? 0 : rankedText.toInt(&rankedOk);
        // The rank may not exceed the number ranked: 3 of 2 is refused. As a missing rank counts
        // as 0, this also refuses a negative number ranked. The mean and its precise form come
        // together or not at all.
        if (!Whole(fields, kBarRow) || !variant || !meanOk || !preciseOk || !rankOk || !rankedOk ||
            mean < 0 || mean > 10 || precise < 0 || precise > 10 || rank < 0 || rank > ranked ||
            meanText.isEmpty() != preciseText.isEmpty()) {
          Unreadable(line);
        }
        // Only the last variant is compared, so the rows of one variant must follow each other; a
        // variant that returns after another would start a second group.
        if (data.variants.empty() || data.variants.back().variant != *variant) {
          data.variants.push_back({*variant, {}});
        }
        VariantBars& bars = data.variants.back();
        // The number passed on is the precise one; the rounded mean was converted only to check it
        // and goes along as text. Both texts get a decimal comma: "7.25" becomes "7,25".
        bars.bars.push_back({QString::fromUtf8(field(kBarRow["periode"])),
                             preciseText.isEmpty() ? std::nullopt : std::optional(precise),
                             rankText.isEmpty() ? std::nullopt : std::optional(rank), ranked,
                             QString::fromLatin1(meanText).replace(u'.', u','),
                             QString::fromLatin1(preciseText).replace(u'.', u',')});
      });
  return data;
}

CheckData ReadCheck(const QByteArray& input, qsizetype expected) {
  using summaries::kCheckRow;
  CheckData data;
  ForEachRow(input, kCheckRow, expected,
             QStringLiteral("geen cijfers om te tekenen"),
             [&](const QList<QByteArray>& fields, qsizetype line) {
               const auto field = [&](std::size_t at) { return fields.value(static_cast<qsizetype>(at)); };
               const auto variant = VariantOf(QString::fromLatin1(field(kCheckRow["versie"])));
               // Starts as false, unlike the flags of the percentages: the lead and the days are
               // required, and toInt reports an empty text as a failure.
               bool leadOk = false;
               const int lead = field(kCheckRow["vooruit"]).toInt(&leadOk);
               bool daysOk = false;
               const int days = field(kCheckRow["dagen"]).toInt(&daysOk);
               // An empty text leaves `ok` as it was and gives no value, so a missing percentage
               // stays distinct from 0. A number outside 0 to 100 clears `ok`, and the row is
               // refused below.
               const auto percentage = [](const QByteArray& text,
                                          bool& ok) -> std::optional<double> {
                 if (text.isEmpty()) return std::nullopt;
                 const double value = text.toDouble(&ok);
                 ok = ok && value >= 0 && value <= 100;
                 return value;
               };
               bool equalOk = true;
               bool nearOk = true;
               const auto equal = percentage(field(kCheckRow["gelijk"]), equalOk);
               const auto near = percentage(field(kCheckRow["binnen_1"]), nearOk);
               const QByteArray source = field(kCheckRow["bron"]);
               // The limit on the lead also bounds the picture, whose panels grow by 58 pixels per
               // lead: lead 99 makes 100 slots, 5840 pixels with the axis.
               if (!Whole(fields, kCheckRow) || !variant || !leadOk || lead < 0 || lead > 99 || !daysOk ||
                   (source != "verwachting" && source != "gisteren") || !equalOk || !nearOk) {
                 Unreadable(line);
               }
               // As in ReadBars, a variant's rows must be adjacent.
               if (data.variants.empty() || data.variants.back().variant != *variant) {
                 data.variants.push_back({*variant, {}});
               }
               data.variants.back().bars.push_back({lead, source == "gisteren", days, equal, near});
             });
  return data;
}

OddsData ReadOdds(const QByteArray& input, qsizetype expected) {
  using summaries::kOddsRow;
  OddsData data;
  ForEachRow(
      input, kOddsRow, expected, QStringLiteral("geen dagen om te tekenen"),
      [&](const QList<QByteArray>& fields, qsizetype line) {
        const auto field = [&](std::size_t at) { return fields.value(static_cast<qsizetype>(at)); };
        const auto variant = VariantOf(QString::fromLatin1(field(kOddsRow["versie"])));
        OddsDay day;
        day.date = QDate::fromString(QString::fromLatin1(field(kOddsRow["datum"])), Qt::ISODate);
        bool membersOk = false;
        day.members = field(kOddsRow["leden"]).toInt(&membersOk);
        // One flag gathers every check of the row; the loops below stop as soon as it is false,
        // and the row is refused in one place.
        bool ok = Whole(fields, kOddsRow) && variant && day.date.isValid() && membersOk;
        int scored = 0;
        for (std::size_t g = 0; g < 10 && ok; ++g) {
          // The ten counts are found by their distance from the first, so their columns must stay
          // next to each other and in order of grade.
          day.of[g] = field(kOddsRow["aantal_1"] + g).toInt(&ok);
          ok = ok && day.of[g] >= 0;
          scored += day.of[g];
        }
        // The normal's counts: all ten, or none.
        if (ok && !field(kOddsRow["normaal_1"]).isEmpty()) {
          std::array<int, 10> normal{};
          for (std::size_t g = 0; g < 10 && ok; ++g) {
            normal[g] = field(kOddsRow["normaal_1"] + g).toInt(&ok);
            ok = ok && normal[g] >= 0;
          }
          day.normal = normal;
          day.normalYears = field(kOddsRow["normaal_jaren"]).toInt(&ok);
          ok = ok && day.normalYears >= summaries::kNormalYearsNeeded && day.normalYears <= 30;
        }
        // Without a first count, the other nine and the years must be empty too, so a half filled
        // normal is not silently dropped.
        for (std::size_t g = 0; g < 10 && ok && !day.normal; ++g) {
          ok = field(kOddsRow["normaal_1"] + g).isEmpty();
        }
        ok = ok && (day.normal || field(kOddsRow["normaal_jaren"]).isEmpty());
        // The counts may add up to less than the members, but not to more: 48 grades from 51
        // members pass, 52 do not. This must come before *variant is used below.
        if (!ok || day.members < 0 || scored > day.members) Unreadable(line);
        // The days come by date, the variants of a day in the order asked.
        auto odds =
            std::find_if(data.variants.begin(), data.variants.end(),
                         [&](const VariantOdds& v) { return v.variant == *variant; });
        if (odds == data.variants.end())
          odds = data.variants.insert(data.variants.end(), {*variant, {}});
        odds->days.push_back(day);
      });
  return data;
}

OddsCheckData ReadOddsCheck(const QByteArray& input, qsizetype expected) {
  using summaries::kOddsCheckRow;
  OddsCheckData data;
  const std::map<QByteArray, ScoredSource> sources{{"kansen", ScoredSource::kOdds},
                                                   {"klimaat", ScoredSource::kClimate},
                                                   {"gisteren", ScoredSource::kYesterday}};
  ForEachRow(input, kOddsCheckRow, expected,
             QStringLiteral("geen cijfers om te tekenen"),
             [&](const QList<QByteArray>& fields, qsizetype line) {
               const auto field = [&](std::size_t at) { return fields.value(static_cast<qsizetype>(at)); };
               const auto variant = VariantOf(QString::fromLatin1(field(kOddsCheckRow["versie"])));
               bool leadOk = false;
               const int lead = field(kOddsCheckRow["vooruit"]).toInt(&leadOk);
               // May be end() for an unknown word; it is compared below before source->second is
               // read.
               const auto source = sources.find(field(kOddsCheckRow["bron"]));
               bool daysOk = false;
               const int days = field(kOddsCheckRow["dagen"]).toInt(&daysOk);
               bool ok = true;
               // A score of 0 to 1, or empty.
               const auto score = [&](std::size_t at) {
                 std::optional<double> value;
                 if (!field(at).isEmpty()) {
                   bool read = false;
                   value = field(at).toDouble(&read);
                   ok = ok && read && *value >= 0 && *value <= 1;
                 }
                 return value;
               };
               const std::optional<double> rps = score(kOddsCheckRow["rps"]);
               const std::optional<double> brier = score(kOddsCheckRow["brier_7"]);
               std::optional<int> skill;
               if (const QByteArray text = field(kOddsCheckRow["beter_dan_klimaat"]); !text.isEmpty()) {
                 bool read = false;
                 // No range is checked here, so a negative number is accepted; a fraction such as
                 // "12.5" is not, as toInt takes whole numbers only.
                 skill = text.toInt(&read);
                 ok = ok && read;
               }
               if (!Whole(fields, kOddsCheckRow) || !variant || !leadOk || lead < 0 || lead > 99 ||
                   source == sources.end() || !daysOk || days < 0 || !ok) {
                 Unreadable(line);
               }
               if (data.variants.empty() || data.variants.back().variant != *variant)
                 data.variants.push_back({*variant, {}});
               data.variants.back().bars.push_back({lead, source->second, days, rps, brier, skill});
             });
  return data;
}

MapData ReadMaps(const QByteArray& input, qsizetype expected, const QString& kind) {
  using summaries::kMapRow;
  const std::map<QString, MapKind> kinds{{QStringLiteral("dagen"), MapKind::kDays},
                                         {QStringLiteral("gemiddelde"), MapKind::kMean},
                                         {QStringLiteral("periodes"), MapKind::kPeriods},
                                         {QStringLiteral("kansen"), MapKind::kChances}};
  const auto found = kinds.find(kind);
  // Refused before any row is read, because the checks on the values depend on the kind.
  if (found == kinds.end()) Fail(QStringLiteral("onbekende soort kaart '%1'").arg(kind));
  MapData data;
  data.kind = found->second;
  ForEachRow(input, kMapRow, expected,
             QStringLiteral("geen plaatsen om te tekenen"),
             [&](const QList<QByteArray>& fields, qsizetype line) {
               const auto field = [&](std::size_t at) { return fields.value(static_cast<qsizetype>(at)); };
               const auto variant = VariantOf(QString::fromLatin1(field(kMapRow["versie"])));
               MapSpot spot;
               bool stationOk = false;
               bool latitudeOk = false;
               bool longitudeOk = false;
               spot.station = field(kMapRow["station"]).toInt(&stationOk);
               spot.latitude = field(kMapRow["breedte"]).toDouble(&latitudeOk);
               spot.longitude = field(kMapRow["lengte"]).toDouble(&longitudeOk);
               bool valueOk = true;
               // The scale of the value follows the kind: 85 is accepted as a chance and refused
               // as a mean.
               const double most = data.kind == MapKind::kChances ? 100 : 10;
               const QByteArray value = field(kMapRow["waarde"]);
               if (value == "?" && data.kind == MapKind::kDays) {
                 spot.outOfRange = true;
               } else if (!value.isEmpty()) {
                 spot.value = value.toDouble(&valueOk);
                 valueOk = valueOk && *spot.value >= 0 && *spot.value <= most;
               }
               const QByteArray complete = field(kMapRow["volledig"]);
               // Any other text gives false here; the check below refuses all but "1" and "0".
               spot.complete = complete == "1";
               bool gradedOk = true;
               if (const QByteArray graded = field(kMapRow["dagen"]); !graded.isEmpty()) {
                 spot.graded = graded.toInt(&gradedOk);
               }
               bool normalOk = true;
               if (const QByteArray normal = field(kMapRow["normaal"]); !normal.isEmpty()) {
                 spot.normal = normal.toDouble(&normalOk);
                 // A normal belongs to the map of chances only; filled in for another kind, it
                 // makes the row unreadable.
                 normalOk = normalOk && data.kind == MapKind::kChances && *spot.normal >= 0 &&
                            *spot.normal <= 100;
               }
               bool cellOk = true;
               // An empty field leaves the cell size at the default of MapSpot, and the range is
               // then not checked.
               if (const QByteArray cell = field(kMapRow["cel"]); !cell.isEmpty()) {
                 spot.cellKm = cell.toDouble(&cellOk);
                 cellOk = cellOk && spot.cellKm >= 1 && spot.cellKm <= 100;
               }
               spot.note = QString::fromUtf8(field(kMapRow["notitie"]));
               spot.near = QString::fromUtf8(field(kMapRow["bij"]));
               bool inhabitantsOk = true;
               if (const QByteArray inhabitants = field(kMapRow["inwoners"]); !inhabitants.isEmpty()) {
                 spot.inhabitants = inhabitants.toInt(&inhabitantsOk);
                 inhabitantsOk = inhabitantsOk && spot.inhabitants >= 0;
               }
               // The name is the rest of the line.
               static_assert(kMapRow["naam"] + 1 == kMapRow.names.size());
               const auto first = static_cast<qsizetype>(kMapRow["naam"]);
               QByteArray name;
               // A name with a comma was split like any other field: "A,B" arrives as two fields
               // and is joined again with the comma between them.
               for (qsizetype f = first; f < fields.size(); ++f) name += (f > first ? "," : "") + fields[f];
               spot.name = QString::fromUtf8(name);
               const QString key = QString::fromLatin1(field(kMapRow["kaart"]));
               // At least the known number of fields, not exactly that as in Whole, since commas
               // in the name make more of them.
               if (fields.size() < static_cast<qsizetype>(kMapRow.names.size()) || !normalOk || !inhabitantsOk ||
                   !variant ||
                   !stationOk || !latitudeOk || !longitudeOk ||
                   std::abs(spot.latitude) > 90 || std::abs(spot.longitude) > 180 || !valueOk ||
                   (complete != "1" && complete != "0") || !gradedOk || !cellOk || key.isEmpty()) {
                 Unreadable(line);
               }
               if (data.variants.empty() || data.variants.back().variant != *variant) {
                 data.variants.push_back({*variant, {}});
               }
               std::vector<MapPanel>& panels = data.variants.back().panels;
               // Panels are grouped by neighbouring rows too, within the variant. A new variant
               // starts without panels, so its first row opens one even if the key equals that of
               // the row before.
               if (panels.empty() || panels.back().key != key) panels.push_back({key, {}});
               panels.back().spots.push_back(spot);
             });
  return data;
}

namespace {

// Reads and checks the rows but leaves them in the order of the input; ReadDays places them by
// date.
std::vector<Row> ReadRows(const QByteArray& input, qsizetype expected) {
  using summaries::kDayRow;
  std::vector<Row> rows;
  ForEachRow(input, kDayRow, expected, QStringLiteral("geen dagen om te tekenen"),
             [&](const QList<QByteArray>& fields, qsizetype line) {
               const auto field = [&](std::size_t at) { return fields.value(static_cast<qsizetype>(at)); };
               bool stationOk = false;
               const int station = field(kDayRow["station"]).toInt(&stationOk);
               const QDate date =
                   QDate::fromString(QString::fromLatin1(field(kDayRow["datum"])), Qt::ISODate);
               const auto variant = VariantOf(QString::fromLatin1(field(kDayRow["versie"])));
               const auto score = ScoreOf(QString::fromLatin1(field(kDayRow["dagwaarde"])));
               const auto costs = CostsOf({field(kDayRow["aftrek_nbw"]), field(kDayRow["aftrek_wind"]),
                                           field(kDayRow["aftrek_neerslag"]), field(kDayRow["aftrek_mist"])});
               // A score of 1 to 10 must have costs, and the values below 1 (missing, "?" and "-")
               // must have none: 7 with empty costs is refused, and so is "?" with 0,1,0,0.
               // Testing the first cost is enough, as CostsOf gives four or none. The tests before
               // it in the chain make the dereferences valid.
               if (!Whole(fields, kDayRow) || !stationOk || !date.isValid() || !variant || !score || !costs ||
                   ((*costs)[0] == kNoCost) != (*score < 1))
                 Unreadable(line);
               rows.push_back({station, date, *variant, *score, *costs});
             });
  return rows;
}

}  // namespace

// Two passes: the first finds the period, the variants and whether there is a single station; the
// second puts each score at its day's index.
CalendarData ReadDays(const QByteArray& input, qsizetype expected, const QString& name) {
  const std::vector<Row> rows = ReadRows(input, expected);
  CalendarData data;
  if (rows.empty()) Fail(QStringLiteral("geen dagen om te tekenen"));
  data.station = rows.front().station;
  data.stationName = name;
  data.first = rows.front().date;
  data.last = rows.front().date;
  for (const Row& row : rows) {
    if (row.station != data.station) {
      Fail(QStringLiteral("een plaatje toont één station; kies er één met --station"));
    }
    // Taken as minimum and maximum, so the rows need not come by date.
    data.first = std::min(data.first, row.date);
    data.last = std::max(data.last, row.date);
    const bool known = std::any_of(data.variants.begin(), data.variants.end(),
                                   [&](const auto& v) { return v.variant == row.variant; });
    // The variants keep the order in which they first appear, which is the order they are drawn
    // in.
    if (!known) data.variants.push_back({row.variant, {}});
  }
  // Both ends count: 1 to 3 January is daysTo 2, plus 1 makes 3 days.
  const auto days = static_cast<std::size_t>(data.first.daysTo(data.last) + 1);
  for (VariantScores& scores : data.variants) {
    // Each variant gets the full period, so the vectors have equal lengths and one index means the
    // same date in all. A day that no row fills stays kNoRow, apart from a row without a score.
    scores.byDay.assign(days, kNoRow);
    scores.costsByDay.assign(days, kNoCosts);
  }
  for (const Row& row : rows) {
    // Found for each row, as the first pass added every variant that occurs.
    auto scores = std::find_if(data.variants.begin(), data.variants.end(),
                               [&](const auto& v) { return v.variant == row.variant; });
    const auto day = static_cast<std::size_t>(data.first.daysTo(row.date));
    // The index lies within the vector, since first and last were taken over these same rows. If a
    // date comes twice for a variant, the later row replaces the earlier one.
    scores->byDay[day] = row.score;
    scores->costsByDay[day] = row.costs;
  }
  return data;
}

}  // namespace pictures
