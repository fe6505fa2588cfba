// dagwaarde-tekenaar: draws the calendar picture of day scores. Started by
// dagwaarde-reeks --plaatje, which hands it the scores on standard input, so
// that only drawing pulls in Qt's graphics libraries:
//
//   Every form also takes --weekend: each title then begins "Het weekend: ".
//
//   dagwaarde-tekenaar BESTAND --rijen N [--naam NAAM] [--doel NAAM] [--bron TEKST]
//   standard input: "station,datum,versie,dagwaarde,aftrek_nbw,aftrek_wind,
//   aftrek_neerslag,aftrek_mist", then N rows such as "260,2024-06-21,nmb,7,
//   2,1,0,0" (an empty score: a value was missing; then no costs).
//
//   dagwaarde-tekenaar BESTAND --staven --station S --rijen N [--naam NAAM] [--doel NAAM]
//                      [--bron TEKST]
//   standard input: "versie,periode,gemiddelde,precies,rang,van", then N rows
//   such as "nmb,2024-zomer,6.6,6.62,2,4" (an overview's periods, drawn as
//   bars; the mean as the CSV shows it and to two decimals).
//
//   dagwaarde-tekenaar BESTAND --toets --station S --van D --tot D --rijen N
//                      [--naam NAAM] [--doel NAAM] [--bron TEKST]
//   standard input: "versie,vooruit,bron,dagen,gelijk,binnen_1", then N rows
//   such as "nmb,0,verwachting,30,43.3,86.7" (the figures of --toets).
//
//   dagwaarde-tekenaar BESTAND --kansen --station S --rijen N [--naam NAAM] [--doel NAAM]
//                      [--bron TEKST]
//   standard input: "versie,datum,leden,aantal_1,...,aantal_10", then N rows
//   such as "nmb,2026-12-16,18,0,0,1,2,5,6,3,1,0,0" (the odds of a day:
//   the members, and how many gave each grade).
//
//   dagwaarde-tekenaar BESTAND --toets --kansen --station S --van D --tot D --rijen N
//                      [--naam NAAM] [--doel NAAM] [--bron TEKST]
//   standard input: "versie,vooruit,bron,dagen,rps", then N rows such as
//   "nmb,0,kansen,30,0.083" (the figures of --toets --kansen).
//
//   dagwaarde-tekenaar BESTAND --kaart SOORT --rijen N [--doel NAAM] [--bron TEKST]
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
#include "drawer_input.h"
#include "map_picture.h"
#include "odds_picture.h"
#include "parent_report.h"
#include "period_bars.h"
#include "picture_file.h"
#include "printable.h"
#include "signal_cleanup.h"

namespace {

[[noreturn]] void Fail(const QString& what) {
  std::fprintf(stderr, "dagwaarde-tekenaar: %s\n",
               care::Printable(what.toLocal8Bit().toStdString()).c_str());
  std::fflush(stderr);
  care::TellParentReasonSaid();
  std::exit(EXIT_FAILURE);
}

// The most rows a picture takes (three variants of 150 years of days), the
// most bytes a row may take (the longest: a day's odds with its month's
// normal) and its header: the input is read no further.
constexpr qsizetype kMaxRows = 3 * 150 * 366;
constexpr qsizetype kMaxRowBytes = 160;
constexpr qsizetype kMaxHeaderBytes = 256;

// Standard input, whole: at most `expected` rows under a header.
QByteArray Input(qsizetype expected) {
  if (expected < 0 || expected > kMaxRows) Fail(QStringLiteral("te veel rijen: %1").arg(expected));
  const qsizetype limit = kMaxHeaderBytes + expected * kMaxRowBytes;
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
  return bytes;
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
    path_ = (folder + "/dagwaarde-tekenaar.XXXXXX").toStdString();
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
  const QCommandLineOption weekend(QStringLiteral("weekend"), QString());
  parser.addOptions({rowCount, name, target, bars, station, source, check, from, to, odds, map, weekend});
  parser.addPositionalArgument(QStringLiteral("bestand"), QString());
  if (!parser.parse(QGuiApplication::arguments()) || parser.positionalArguments().size() != 1 ||
      !parser.isSet(rowCount)) {
    Fail(QStringLiteral("gebruik: dagwaarde-tekenaar BESTAND --rijen N [--naam NAAM]"));
  }
  const QString path = parser.positionalArguments().front();
  if (parser.isSet(weekend)) pictures::SetTitleLead(QStringLiteral("Het weekend: "));
  QString error;
  // "1 jun 2026 t/m 30 jun 2026" of the checks.
  const auto period = [&] {
    const QDate first = QDate::fromString(parser.value(from), Qt::ISODate);
    const QDate last = QDate::fromString(parser.value(to), Qt::ISODate);
    if (!first.isValid() || !last.isValid())
      Fail(QStringLiteral("gebruik: --van en --tot als JJJJ-MM-DD"));
    return first == last ? pictures::DayText(first)
                         : pictures::DayText(first) + QStringLiteral(" t/m ") + pictures::DayText(last);
  };
  const qsizetype expected = parser.value(rowCount).toLongLong();
  try {
    if (parser.isSet(map)) {
      pictures::MapData data = pictures::ReadMaps(Input(expected), expected, parser.value(map));
      data.source = parser.value(source);
      error = pictures::SaveMaps(data, path);
    } else if (parser.isSet(check) && parser.isSet(odds)) {
      pictures::OddsCheckData data = pictures::ReadOddsCheck(Input(expected), expected);
      data.station = parser.value(station).toInt();
      data.stationName = parser.value(name);
      data.period = period();
      data.source = parser.value(source);
      error = pictures::SaveOddsCheck(data, path);
    } else if (parser.isSet(odds)) {
      pictures::OddsData data = pictures::ReadOdds(Input(expected), expected);
      data.station = parser.value(station).toInt();
      data.stationName = parser.value(name);
      data.source = parser.value(source);
      error = pictures::SaveOdds(data, path);
    } else if (parser.isSet(check)) {
      pictures::CheckData data = pictures::ReadCheck(Input(expected), expected);
      data.station = parser.value(station).toInt();
      data.stationName = parser.value(name);
      data.period = period();
      data.source = parser.value(source);
      error = pictures::SaveCheck(data, path);
    } else if (parser.isSet(bars)) {
      pictures::BarsData data = pictures::ReadBars(Input(expected), expected);
      data.station = parser.value(station).toInt();
      data.stationName = parser.value(name);
      data.source = parser.value(source);
      error = pictures::SaveBars(data, path);
    } else {
      pictures::CalendarData data = pictures::ReadDays(Input(expected), expected, parser.value(name));
      data.source = parser.value(source);
      error = pictures::Save(data, path);
    }
  } catch (const pictures::DrawerInputError& unread) {
    Fail(QString::fromUtf8(unread.what()));
  }
  if (!error.isEmpty()) Fail((parser.isSet(target) ? parser.value(target) : path) + QStringLiteral(": ") + error);
  return EXIT_SUCCESS;
}
