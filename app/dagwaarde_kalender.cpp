// dagwaarde-kalender: draws the calendar picture of day scores. Started by
// dagwaarde-reeks --plaatje, which hands it the scores on standard input, so
// that only drawing pulls in Qt's graphics libraries:
//
//   dagwaarde-kalender BESTAND --rijen N [--naam NAAM] [--doel NAAM] [--bron TEKST]
//   standard input: "station,datum,versie,dagwaarde", then N rows such as
//   "260,2024-06-21,nmb,7" (an empty score: a value was missing).
//
//   dagwaarde-kalender BESTAND --staven --station S --rijen N [--naam NAAM] [--doel NAAM]
//                      [--bron TEKST]
//   standard input: "versie,periode,gemiddelde,precies,rang,van", then N rows
//   such as "nmb,2024-zomer,6.6,6.62,2,4" (an overview's periods, drawn as
//   bars; the mean as the CSV shows it and to two decimals).
//
//   dagwaarde-kalender BESTAND --toets --station S --van D --tot D --rijen N
//                      [--naam NAAM] [--doel NAAM] [--bron TEKST]
//   standard input: "versie,vooruit,bron,dagen,gelijk,binnen_1", then N rows
//   such as "nmb,0,verwachting,30,43.3,86.7" (the figures of --toets).
//
//   dagwaarde-kalender BESTAND --kansen --station S --rijen N [--naam NAAM] [--doel NAAM]
//                      [--bron TEKST]
//   standard input: "versie,datum,leden,aantal_1,...,aantal_10", then N rows
//   such as "nmb,2026-12-16,18,0,0,1,2,5,6,3,1,0,0" (the odds of a day:
//   the members, and how many gave each grade).
//
//   dagwaarde-kalender BESTAND --toets --kansen --station S --van D --tot D --rijen N
//                      [--naam NAAM] [--doel NAAM] [--bron TEKST]
//   standard input: "versie,vooruit,bron,dagen,rps", then N rows such as
//   "nmb,0,kansen,30,0.083" (the figures of --toets --kansen).
//
//   dagwaarde-kalender BESTAND --kaart SOORT --rijen N [--doel NAAM] [--bron TEKST]
//   SOORT: dagen, gemiddelde, periodes or kansen. standard input:
//   "versie,kaart,station,breedte,lengte,waarde,volledig,dagen,normaal,naam", then N
//   rows such as "nmb,2026-12-18,260,52.100,5.180,7,1,,De Bilt" (a map's
//   place: the map's day, period or window "2024-06-01/2024-08-31", the
//   grade, mean or chance in %, empty or "?"; whether a mean is of enough
//   days, the days with a grade; the name, which may hold commas, last).
//
// It writes the picture (PNG or SVG by BESTAND's extension) only when all N
// rows arrived; exit status 0, or 1 with the reason on standard error,
// naming the file as --doel gives it (the file the user asked for, of which
// BESTAND is the temporary stand-in).
#include <unistd.h>

#include <QCommandLineParser>
#include <QFile>
#include <QGuiApplication>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "calendar_picture.h"
#include "check_picture.h"
#include "map_picture.h"
#include "odds_picture.h"
#include "parent_report.h"
#include "period_bars.h"
#include "picture_file.h"
#include "printable.h"
#include "signal_cleanup.h"

namespace {

using calendar::CalendarData;
using scoring::TScoreVariant;

[[noreturn]] void Fail(const QString& what) {
  std::fprintf(stderr, "dagwaarde-kalender: %s\n",
               care::Printable(what.toLocal8Bit().toStdString()).c_str());
  std::fflush(stderr);
  care::TellParentReasonSaid();
  std::exit(EXIT_FAILURE);
}

struct Row {
  int station;
  QDate date;
  TScoreVariant variant;
  signed char score;
};

std::optional<TScoreVariant> VariantOf(QStringView code) {
  if (code == u"nmb") return TScoreVariant::svNMB;
  if (code == u"wol") return TScoreVariant::svWOL;
  if (code == u"zon") return TScoreVariant::svZon;
  return std::nullopt;
}

std::optional<signed char> ScoreOf(QStringView text) {
  if (text.isEmpty()) return calendar::kMissing;
  if (text == u"?") return calendar::kUnknown;
  bool ok = false;
  const int score = text.toInt(&ok);
  if (!ok || score < 1 || score > 10) return std::nullopt;
  return static_cast<signed char>(score);
}

// The most rows a picture takes (three variants of 150 years of days), and
// the most bytes a row may take (the longest: a day's odds with its
// month's normal): the input is read no further.
constexpr qsizetype kMaxRows = 3 * 150 * 366;
constexpr qsizetype kMaxRowBytes = 160;

// Standard input's lines after its header, which must be `header`; at most
// `expected` rows of at most kMaxRowBytes each.
QList<QByteArray> InputLines(const char* header, qsizetype expected) {
  if (expected < 0 || expected > kMaxRows) Fail(QStringLiteral("te veel rijen: %1").arg(expected));
  const qsizetype limit = qsizetype(std::strlen(header)) + 1 + expected * kMaxRowBytes;
  QByteArray bytes;
  char block[1 << 16];
  while (true) {
    const ssize_t got = ::read(STDIN_FILENO, block, sizeof block);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      Fail(QStringLiteral("kan de invoer niet lezen"));
    }
    bytes.append(block, got);
    if (bytes.size() > limit) Fail(QStringLiteral("meer invoer dan %1 rijen").arg(expected));
  }
  const QList<QByteArray> lines = bytes.split('\n');
  if (lines.isEmpty() || lines.front() != header) Fail(QStringLiteral("onverwachte invoer"));
  return lines;
}

// Hands each of the `expected` rows under `header` to `row` with its
// fields and its line number; fewer or more rows, or none, end the program
// (`none` says what is missing).
void ForEachRow(const char* header, qsizetype expected, const QString& none,
                const std::function<void(const QList<QByteArray>&, qsizetype)>& row) {
  const QList<QByteArray> lines = InputLines(header, expected);
  qsizetype count = 0;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    if (lines[i].isEmpty()) continue;
    row(lines[i].split(','), i + 1);
    ++count;
  }
  if (count != expected)
    Fail(QStringLiteral("%1 rijen ontvangen, %2 verwacht").arg(count).arg(expected));
  if (count == 0) Fail(none);
}

[[noreturn]] void Unreadable(qsizetype line) {
  Fail(QStringLiteral("onleesbare regel %1").arg(line));
}

// The bars of an overview's rows, per variant in the order they come.
calendar::BarsData ReadBars(qsizetype expected) {
  calendar::BarsData data;
  ForEachRow(
      "versie,periode,gemiddelde,precies,rang,van", expected,
      QStringLiteral("geen periodes om te tekenen"),
      [&](const QList<QByteArray>& fields, qsizetype line) {
        const auto variant = VariantOf(QString::fromLatin1(fields.value(0)));
        bool meanOk = true;
        bool preciseOk = true;
        bool rankOk = true;
        const double mean = fields.value(2).isEmpty() ? 0 : fields.value(2).toDouble(&meanOk);
        const double precise = fields.value(3).isEmpty() ? 0 : fields.value(3).toDouble(&preciseOk);
        const int rank = fields.value(4).isEmpty() ? 0 : fields.value(4).toInt(&rankOk);
        bool rankedOk = true;
        const int ranked = fields.value(5).isEmpty() ? 0 : fields.value(5).toInt(&rankedOk);
        if (fields.size() != 6 || !variant || !meanOk || !preciseOk || !rankOk || !rankedOk ||
            mean < 0 || mean > 10 || precise < 0 || precise > 10 || rank < 0 || rank > ranked ||
            fields.value(2).isEmpty() != fields.value(3).isEmpty()) {
          Unreadable(line);
        }
        if (data.variants.empty() || data.variants.back().variant != *variant) {
          data.variants.push_back({*variant, {}});
        }
        calendar::VariantBars& bars = data.variants.back();
        bars.bars.push_back({QString::fromUtf8(fields.value(1)),
                             fields.value(3).isEmpty() ? std::nullopt : std::optional(precise),
                             fields.value(4).isEmpty() ? std::nullopt : std::optional(rank), ranked,
                             QString::fromLatin1(fields.value(2)).replace(u'.', u','),
                             QString::fromLatin1(fields.value(3)).replace(u'.', u',')});
      });
  return data;
}

// The figures of --toets, per variant in the order they come.
calendar::CheckData ReadCheck(qsizetype expected) {
  calendar::CheckData data;
  ForEachRow("versie,vooruit,bron,dagen,gelijk,binnen_1", expected,
             QStringLiteral("geen cijfers om te tekenen"),
             [&](const QList<QByteArray>& fields, qsizetype line) {
               const auto variant = VariantOf(QString::fromLatin1(fields.value(0)));
               bool leadOk = false;
               const int lead = fields.value(1).toInt(&leadOk);
               bool daysOk = false;
               const int days = fields.value(3).toInt(&daysOk);
               const auto percentage = [](const QByteArray& text,
                                          bool& ok) -> std::optional<double> {
                 if (text.isEmpty()) return std::nullopt;
                 const double value = text.toDouble(&ok);
                 ok = ok && value >= 0 && value <= 100;
                 return value;
               };
               bool equalOk = true;
               bool nearOk = true;
               const auto equal = percentage(fields.value(4), equalOk);
               const auto near = percentage(fields.value(5), nearOk);
               const QByteArray source = fields.value(2);
               if (fields.size() != 6 || !variant || !leadOk || lead < 0 || lead > 99 || !daysOk ||
                   (source != "verwachting" && source != "gisteren") || !equalOk || !nearOk) {
                 Unreadable(line);
               }
               if (data.variants.empty() || data.variants.back().variant != *variant) {
                 data.variants.push_back({*variant, {}});
               }
               data.variants.back().bars.push_back({lead, source == "gisteren", days, equal, near});
             });
  return data;
}

// The odds of one station's days, per variant in the order they come.
calendar::OddsData ReadOdds(qsizetype expected) {
  calendar::OddsData data;
  ForEachRow(
      "versie,datum,leden,aantal_1,aantal_2,aantal_3,aantal_4,aantal_5,aantal_6,aantal_7,aantal_8,"
      "aantal_9,aantal_10,normaal_1,normaal_2,normaal_3,normaal_4,normaal_5,normaal_6,normaal_7,"
      "normaal_8,normaal_9,normaal_10",
      expected, QStringLiteral("geen dagen om te tekenen"),
      [&](const QList<QByteArray>& fields, qsizetype line) {
        const auto variant = VariantOf(QString::fromLatin1(fields.value(0)));
        calendar::OddsDay day;
        day.date = QDate::fromString(QString::fromLatin1(fields.value(1)), Qt::ISODate);
        bool membersOk = false;
        day.members = fields.value(2).toInt(&membersOk);
        bool ok = fields.size() == 23 && variant && day.date.isValid() && membersOk;
        int scored = 0;
        for (std::size_t g = 0; g < 10 && ok; ++g) {
          day.of[g] = fields.value(static_cast<qsizetype>(3 + g)).toInt(&ok);
          ok = ok && day.of[g] >= 0;
          scored += day.of[g];
        }
        // The normal's counts: all ten, or none.
        if (ok && !fields.value(13).isEmpty()) {
          std::array<int, 10> normal{};
          for (std::size_t g = 0; g < 10 && ok; ++g) {
            normal[g] = fields.value(static_cast<qsizetype>(13 + g)).toInt(&ok);
            ok = ok && normal[g] >= 0;
          }
          day.normal = normal;
        }
        for (std::size_t g = 0; g < 10 && ok && !day.normal; ++g) {
          ok = fields.value(static_cast<qsizetype>(13 + g)).isEmpty();
        }
        if (!ok || day.members < 0 || scored > day.members) Unreadable(line);
        // The days come by date, the variants of a day in the order asked.
        auto odds =
            std::find_if(data.variants.begin(), data.variants.end(),
                         [&](const calendar::VariantOdds& v) { return v.variant == *variant; });
        if (odds == data.variants.end())
          odds = data.variants.insert(data.variants.end(), {*variant, {}});
        odds->days.push_back(day);
      });
  return data;
}

// The figures of --toets --kansen, per variant in the order they come.
calendar::OddsCheckData ReadOddsCheck(qsizetype expected) {
  calendar::OddsCheckData data;
  const std::map<QByteArray, calendar::ScoredSource> sources{
      {"kansen", calendar::ScoredSource::kOdds},
      {"klimaat", calendar::ScoredSource::kClimate},
      {"gisteren", calendar::ScoredSource::kYesterday}};
  ForEachRow("versie,vooruit,bron,dagen,rps,brier_7,beter_dan_klimaat", expected,
             QStringLiteral("geen cijfers om te tekenen"),
             [&](const QList<QByteArray>& fields, qsizetype line) {
               const auto variant = VariantOf(QString::fromLatin1(fields.value(0)));
               bool leadOk = false;
               const int lead = fields.value(1).toInt(&leadOk);
               const auto source = sources.find(fields.value(2));
               bool daysOk = false;
               const int days = fields.value(3).toInt(&daysOk);
               bool ok = true;
               // A score of 0 to 1, or empty.
               const auto score = [&](qsizetype field) {
                 std::optional<double> value;
                 if (!fields.value(field).isEmpty()) {
                   bool read = false;
                   value = fields.value(field).toDouble(&read);
                   ok = ok && read && *value >= 0 && *value <= 1;
                 }
                 return value;
               };
               const std::optional<double> rps = score(4);
               const std::optional<double> brier = score(5);
               std::optional<int> skill;
               if (!fields.value(6).isEmpty()) {
                 bool read = false;
                 skill = fields.value(6).toInt(&read);
                 ok = ok && read;
               }
               if (fields.size() != 7 || !variant || !leadOk || lead < 0 || lead > 99 ||
                   source == sources.end() || !daysOk || days < 0 || !ok) {
                 Unreadable(line);
               }
               if (data.variants.empty() || data.variants.back().variant != *variant)
                 data.variants.push_back({*variant, {}});
               data.variants.back().bars.push_back({lead, source->second, days, rps, brier, skill});
             });
  return data;
}

// The places of the maps, per variant and map in the order they come.
calendar::MapData ReadMaps(qsizetype expected, const QString& kind) {
  const std::map<QString, calendar::MapKind> kinds{{QStringLiteral("dagen"), calendar::MapKind::kDays},
                                                   {QStringLiteral("gemiddelde"), calendar::MapKind::kMean},
                                                   {QStringLiteral("periodes"), calendar::MapKind::kPeriods},
                                                   {QStringLiteral("kansen"), calendar::MapKind::kChances}};
  const auto found = kinds.find(kind);
  if (found == kinds.end()) Fail(QStringLiteral("onbekende soort kaart '%1'").arg(kind));
  calendar::MapData data;
  data.kind = found->second;
  ForEachRow("versie,kaart,station,breedte,lengte,waarde,volledig,dagen,normaal,naam", expected,
             QStringLiteral("geen plaatsen om te tekenen"),
             [&](const QList<QByteArray>& fields, qsizetype line) {
               const auto variant = VariantOf(QString::fromLatin1(fields.value(0)));
               calendar::MapSpot spot;
               bool stationOk = false;
               bool latitudeOk = false;
               bool longitudeOk = false;
               spot.station = fields.value(2).toInt(&stationOk);
               spot.latitude = fields.value(3).toDouble(&latitudeOk);
               spot.longitude = fields.value(4).toDouble(&longitudeOk);
               bool valueOk = true;
               const double most = data.kind == calendar::MapKind::kChances ? 100 : 10;
               if (fields.value(5) == "?" && data.kind == calendar::MapKind::kDays) {
                 spot.outOfRange = true;
               } else if (!fields.value(5).isEmpty()) {
                 spot.value = fields.value(5).toDouble(&valueOk);
                 valueOk = valueOk && *spot.value >= 0 && *spot.value <= most;
               }
               spot.complete = fields.value(6) == "1";
               bool gradedOk = true;
               if (!fields.value(7).isEmpty()) spot.graded = fields.value(7).toInt(&gradedOk);
               bool normalOk = true;
               if (!fields.value(8).isEmpty()) {
                 spot.normal = fields.value(8).toDouble(&normalOk);
                 normalOk = normalOk && data.kind == calendar::MapKind::kChances && *spot.normal >= 0 &&
                            *spot.normal <= 100;
               }
               // The name is the rest of the line.
               QByteArray name;
               for (qsizetype f = 9; f < fields.size(); ++f) name += (f > 9 ? "," : "") + fields[f];
               spot.name = QString::fromUtf8(name);
               const QString key = QString::fromLatin1(fields.value(1));
               if (fields.size() < 10 || !normalOk || !variant || !stationOk || !latitudeOk || !longitudeOk ||
                   std::abs(spot.latitude) > 90 || std::abs(spot.longitude) > 180 || !valueOk ||
                   (fields.value(6) != "1" && fields.value(6) != "0") || !gradedOk || key.isEmpty()) {
                 Unreadable(line);
               }
               if (data.variants.empty() || data.variants.back().variant != *variant) {
                 data.variants.push_back({*variant, {}});
               }
               std::vector<calendar::MapPanel>& panels = data.variants.back().panels;
               if (panels.empty() || panels.back().key != key) panels.push_back({key, {}});
               panels.back().spots.push_back(spot);
             });
  return data;
}

std::vector<Row> ReadRows(qsizetype expected) {
  std::vector<Row> rows;
  ForEachRow("station,datum,versie,dagwaarde", expected, QStringLiteral("geen dagen om te tekenen"),
             [&](const QList<QByteArray>& fields, qsizetype line) {
               bool stationOk = false;
               const int station = fields.value(0).toInt(&stationOk);
               const QDate date =
                   QDate::fromString(QString::fromLatin1(fields.value(1)), Qt::ISODate);
               const auto variant = VariantOf(QString::fromLatin1(fields.value(2)));
               const auto score = ScoreOf(QString::fromLatin1(fields.value(3)));
               if (fields.size() != 4 || !stationOk || !date.isValid() || !variant || !score)
                 Unreadable(line);
               rows.push_back({station, date, *variant, *score});
             });
  return rows;
}

CalendarData Gather(const std::vector<Row>& rows, const QString& name) {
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
    data.first = std::min(data.first, row.date);
    data.last = std::max(data.last, row.date);
    const bool known = std::any_of(data.variants.begin(), data.variants.end(),
                                   [&](const auto& v) { return v.variant == row.variant; });
    if (!known) data.variants.push_back({row.variant, {}});
  }
  const auto days = static_cast<std::size_t>(data.first.daysTo(data.last) + 1);
  for (calendar::VariantScores& scores : data.variants) scores.byDay.assign(days, calendar::kNoRow);
  for (const Row& row : rows) {
    auto scores = std::find_if(data.variants.begin(), data.variants.end(),
                               [&](const auto& v) { return v.variant == row.variant; });
    scores->byDay[static_cast<std::size_t>(data.first.daysTo(row.date))] = row.score;
  }
  return data;
}

}  // namespace

// Qt's and its libraries' own lines (libpng's "Write Error", the runtime
// folder) are English and say nothing the program's Dutch message does
// not: what failed is told by the result of drawing and saving.
void KeepLibraryLinesQuiet(QtMsgType, const QMessageLogContext&, const QString&) {}

// Qt wants a private runtime folder and, without XDG_RUNTIME_DIR, makes
// one in the temporary folder that it never removes: the drawer makes its
// own there and removes it on every way out (std::exit and the signals that
// end it included).
class OwnRuntimeFolder {
 public:
  OwnRuntimeFolder() {
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return;
    const QByteArray folder = qEnvironmentVariableIsEmpty("TMPDIR") ? QByteArray("/tmp")
                                                                     : qgetenv("TMPDIR");
    path_ = (folder + "/dagwaarde-kalender.XXXXXX").toStdString();
    const care::SignalsHeld held;  // made and remembered before a signal can act
    if (::mkdtemp(path_.data()) == nullptr) {
      path_.clear();
      return;
    }
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(path_));
    slot_ = care::RememberTemporary(path_);  // a signal removes it too
  }
  ~OwnRuntimeFolder() {
    if (path_.empty()) return;
    std::filesystem::remove_all(path_, ignored_);
    care::ForgetTemporary(slot_);
  }
  OwnRuntimeFolder(const OwnRuntimeFolder&) = delete;
  OwnRuntimeFolder& operator=(const OwnRuntimeFolder&) = delete;

 private:
  std::string path_;
  int slot_ = -1;
  std::error_code ignored_;
};

int main(int argc, char* argv[]) {
  // Drawing needs no screen: the offscreen platform, unless one was chosen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  care::EndWithParent();
  care::CleanUpOnSignals();
  static const OwnRuntimeFolder runtimeFolder;
  qInstallMessageHandler(KeepLibraryLinesQuiet);
  QGuiApplication application(argc, argv);
  QCommandLineParser parser;
  const QCommandLineOption rowCount(QStringLiteral("rijen"), QString(), QStringLiteral("n"));
  const QCommandLineOption name(QStringLiteral("naam"), QString(), QStringLiteral("naam"));
  const QCommandLineOption target(QStringLiteral("doel"), QString(), QStringLiteral("naam"));
  const QCommandLineOption bars(QStringLiteral("staven"), QString());
  const QCommandLineOption station(QStringLiteral("station"), QString(), QStringLiteral("nummer"));
  const QCommandLineOption source(QStringLiteral("bron"), QString(), QStringLiteral("tekst"));
  const QCommandLineOption check(QStringLiteral("toets"), QString());
  const QCommandLineOption from(QStringLiteral("van"), QString(), QStringLiteral("datum"));
  const QCommandLineOption to(QStringLiteral("tot"), QString(), QStringLiteral("datum"));
  const QCommandLineOption odds(QStringLiteral("kansen"), QString());
  const QCommandLineOption map(QStringLiteral("kaart"), QString(), QStringLiteral("soort"));
  parser.addOptions({rowCount, name, target, bars, station, source, check, from, to, odds, map});
  parser.addPositionalArgument(QStringLiteral("bestand"), QString());
  if (!parser.parse(QGuiApplication::arguments()) || parser.positionalArguments().size() != 1 ||
      !parser.isSet(rowCount)) {
    Fail(QStringLiteral("gebruik: dagwaarde-kalender BESTAND --rijen N [--naam NAAM]"));
  }
  const QString path = parser.positionalArguments().front();
  QString error;
  // "1 jun 2026 t/m 30 jun 2026" of the checks.
  const auto period = [&] {
    const QDate first = QDate::fromString(parser.value(from), Qt::ISODate);
    const QDate last = QDate::fromString(parser.value(to), Qt::ISODate);
    if (!first.isValid() || !last.isValid())
      Fail(QStringLiteral("gebruik: --van en --tot als JJJJ-MM-DD"));
    return calendar::DayText(first) + QStringLiteral(" t/m ") + calendar::DayText(last);
  };
  if (parser.isSet(map)) {
    calendar::MapData data = ReadMaps(parser.value(rowCount).toLongLong(), parser.value(map));
    data.source = parser.value(source);
    error = calendar::SaveMaps(data, path);
  } else if (parser.isSet(check) && parser.isSet(odds)) {
    calendar::OddsCheckData data = ReadOddsCheck(parser.value(rowCount).toLongLong());
    data.station = parser.value(station).toInt();
    data.stationName = parser.value(name);
    data.period = period();
    data.source = parser.value(source);
    error = calendar::SaveOddsCheck(data, path);
  } else if (parser.isSet(odds)) {
    calendar::OddsData data = ReadOdds(parser.value(rowCount).toLongLong());
    data.station = parser.value(station).toInt();
    data.stationName = parser.value(name);
    data.source = parser.value(source);
    error = calendar::SaveOdds(data, path);
  } else if (parser.isSet(check)) {
    calendar::CheckData data = ReadCheck(parser.value(rowCount).toLongLong());
    data.station = parser.value(station).toInt();
    data.stationName = parser.value(name);
    data.period = period();
    data.source = parser.value(source);
    error = calendar::SaveCheck(data, path);
  } else if (parser.isSet(bars)) {
    calendar::BarsData data = ReadBars(parser.value(rowCount).toLongLong());
    data.station = parser.value(station).toInt();
    data.stationName = parser.value(name);
    data.source = parser.value(source);
    error = calendar::SaveBars(data, path);
  } else {
    CalendarData data = Gather(ReadRows(parser.value(rowCount).toLongLong()), parser.value(name));
    data.source = parser.value(source);
    error = calendar::Save(data, path);
  }
  if (!error.isEmpty()) Fail((parser.isSet(target) ? parser.value(target) : path) + QStringLiteral(": ") + error);
  return EXIT_SUCCESS;
}
