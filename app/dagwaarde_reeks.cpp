// dagwaarde-reeks: scores every day of a KNMI hourly station record and writes
// the rows as CSV. The reading, the derivation and the scoring are the
// records library's; this is the command line around it.
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QTranslator>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "atomic_file.h"
#include "csv_writer.h"
#include "hour_record.h"
#include "series.h"

namespace {

using scoring::TScoreVariant;

constexpr int kExitBadInput = 1;
constexpr int kExitUsage = 2;

// QCommandLineParser's own texts, in Dutch like the rest of the program.
class DutchParserTexts final : public QTranslator {
 public:
  QString translate(const char* context, const char* source, const char* /*disambiguation*/,
                    int /*n*/) const override {
    if (qstrcmp(context, "QCommandLineParser") != 0) return {};
    static const std::pair<const char*, const char*> kTexts[] = {
        {"Usage: %1", "Gebruik: %1"},
        {"Options:", "Opties:"},
        {"Arguments:", "Argumenten:"},
        {"[options]", "[opties]"},
        {"Unknown option '%1'.", "Onbekende optie '%1'."},
        {"Unknown options: %1.", "Onbekende opties: %1."},
        {"Missing value after '%1'.", "Waarde ontbreekt na '%1'."},
        {"Unexpected value after '%1'.", "Onverwachte waarde na '%1'."},
    };
    for (const auto& [english, dutch] : kTexts) {
      if (qstrcmp(source, english) == 0) return QString::fromUtf8(dutch);
    }
    return {};
  }
  [[nodiscard]] bool isEmpty() const override { return false; }
};

[[noreturn]] void UsageError(const QString& message) {
  std::fprintf(stderr, "dagwaarde-reeks: %s\nZie 'dagwaarde-reeks --help'.\n",
               message.toLocal8Bit().constData());
  std::exit(kExitUsage);
}

std::optional<std::chrono::sys_days> DateOption(const QCommandLineParser& parser,
                                                const QCommandLineOption& option) {
  if (!parser.isSet(option)) return std::nullopt;
  const QString text = parser.value(option);
  const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
  if (!date.isValid()) {
    UsageError(QStringLiteral("ongeldige datum '%1' (verwacht JJJJ-MM-DD)").arg(text));
  }
  return std::chrono::sys_days{std::chrono::year{date.year()} /
                               std::chrono::month{static_cast<unsigned>(date.month())} /
                               std::chrono::day{static_cast<unsigned>(date.day())}};
}

std::vector<TScoreVariant> Variants(const QString& name) {
  if (name == u"nmb") return {TScoreVariant::svNMB};
  if (name == u"wol") return {TScoreVariant::svWOL};
  if (name == u"zon") return {TScoreVariant::svZon};
  if (name == u"alle") return {TScoreVariant::svNMB, TScoreVariant::svWOL, TScoreVariant::svZon};
  UsageError(QStringLiteral("onbekende versie '%1' (nmb, wol, zon of alle)").arg(name));
}

// An interruption leaves no half-written output: the signal handler removes
// the temporary file and stops the picture's drawer (unlink and kill are
// safe there), then ends the program.
char gTemporaryPath[4096];
volatile std::sig_atomic_t gDrawer = 0;

extern "C" void RemoveTemporaryAndExit(int signal) {
  if (gTemporaryPath[0] != '\0') ::unlink(gTemporaryPath);
  if (gDrawer > 0) ::kill(gDrawer, SIGTERM);
  ::_exit(128 + signal);
}

void CleanUpOnSignals(const std::string& temporaryPath) {
  std::snprintf(gTemporaryPath, sizeof gTemporaryPath, "%s", temporaryPath.c_str());
}

// The scores a picture needs, kept compact while the rows stream by.
struct PictureRow {
  int station;
  std::chrono::sys_days date;
  TScoreVariant variant;
  std::string score;
};

// The drawing program lives beside this one in the build tree, and in
// libexec once installed; it is never looked up on PATH.
QString DrawerPath() {
  const QString here = QCoreApplication::applicationDirPath();
  for (const QString& candidate : {here + QStringLiteral("/" KALENDER_FROM_BIN "/dagwaarde-kalender"),
                                   here + QStringLiteral("/dagwaarde-kalender")}) {
    if (::access(QFile::encodeName(candidate).constData(), X_OK) == 0) return candidate;
  }
  throw std::runtime_error("dagwaarde-kalender, dat het plaatje tekent, is niet gevonden");
}

// Hands the scores to the drawing program and waits for it.
void DrawPicture(const QString& path, const std::vector<PictureRow>& rows,
                 const std::map<int, records::StationInfo>& stations) {
  if (rows.empty()) throw std::runtime_error("geen dagen om te tekenen");
  if (std::any_of(rows.begin(), rows.end(),
                  [&](const PictureRow& row) { return row.station != rows.front().station; })) {
    throw std::runtime_error("een plaatje toont één station; kies er een met --station");
  }
  const auto station = stations.find(rows.front().station);
  const std::string drawer = QFile::encodeName(DrawerPath()).toStdString();
  const std::string output = QFile::encodeName(path).toStdString();
  const std::string count = std::to_string(rows.size());
  const std::string name = station == stations.end() ? "" : station->second.name;
  std::vector<char*> argv{const_cast<char*>(drawer.c_str()), const_cast<char*>(output.c_str()),
                          const_cast<char*>("--rijen"), const_cast<char*>(count.c_str()),
                          const_cast<char*>("--naam"), const_cast<char*>(name.c_str()), nullptr};
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0) throw std::runtime_error("kan dagwaarde-kalender niet starten");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe[0], STDIN_FILENO);
  pid_t child = 0;
  const int spawned = ::posix_spawn(&child, drawer.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe[0]);
  if (spawned != 0) {
    ::close(pipe[1]);
    throw std::runtime_error("kan dagwaarde-kalender niet starten");
  }
  gDrawer = child;
  std::FILE* to = ::fdopen(pipe[1], "w");
  std::fputs("station,datum,versie,dagwaarde\n", to);
  for (const PictureRow& row : rows) {
    const std::chrono::year_month_day ymd{row.date};
    std::fprintf(to, "%d,%04d-%02u-%02u,%s,%s\n", row.station, static_cast<int>(ymd.year()),
                 static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                 std::string(records::VariantCode(row.variant)).c_str(), row.score.c_str());
  }
  std::fclose(to);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  gDrawer = 0;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("het plaatje is niet gemaakt");  // the drawer said why
  }
}

// A progress line on a terminal, once the work has taken a while.
class ProgressLine {
 public:
  ProgressLine() : shown_(::isatty(STDERR_FILENO) == 1) {}
  ~ProgressLine() {
    if (printed_) std::fputs("\r\033[K", stderr);
  }
  void operator()(std::optional<double> share) {
    if (!shown_ || !share) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - start_ < std::chrono::seconds{1} || now - last_ < std::chrono::milliseconds{200}) {
      return;
    }
    last_ = now;
    printed_ = true;
    std::fprintf(stderr, "\rdagwaarde-reeks: %3.0f%% gelezen", *share * 100);
  }

 private:
  bool shown_;
  bool printed_ = false;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point last_{};
};

// One closing line on the values that were skipped as unusable.
void ReportFlaws(const records::SeriesResult& result) {
  if (result.flawCount == 0) return;
  std::string line = std::to_string(result.flawCount) +
                     (result.flawCount == 1 ? " ongeldige waarde" : " ongeldige waarden") +
                     " niet gebruikt (--streng stopt erbij)";
  const char* separator = result.flawCount > result.firstFlaws.size() ? ", de eerste: " : ": ";
  for (const std::string& flaw : result.firstFlaws) {
    line += separator + flaw;
    separator = "; ";
  }
  std::fprintf(stderr, "dagwaarde-reeks: %s\n", line.c_str());
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication application(argc, argv);
  DutchParserTexts dutch;
  QCoreApplication::installTranslator(&dutch);

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Geeft elke dag van een uurreeks van een KNMI-station een dagwaarde van 1 tot 10,\n"
      "zoals het venster Dagwaarde die zou tonen, en schrijft de dagen als CSV."));
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                QStringLiteral("Toont deze hulp."));
  const QCommandLineOption variant(QStringLiteral("versie"),
                                   QStringLiteral("De versie: nmb, wol (Weer Online), zon "
                                                  "(zonneschijn) of alle. Standaard nmb."),
                                   QStringLiteral("versie"), QStringLiteral("nmb"));
  const QCommandLineOption from(QStringLiteral("van"),
                                QStringLiteral("Eerste dag (JJJJ-MM-DD)."), QStringLiteral("datum"));
  const QCommandLineOption to(QStringLiteral("tot"),
                              QStringLiteral("Laatste dag, inbegrepen (JJJJ-MM-DD)."),
                              QStringLiteral("datum"));
  const QCommandLineOption station(QStringLiteral("station"),
                                   QStringLiteral("Alleen dit station (nummer, bv. 260)."),
                                   QStringLiteral("nummer"));
  const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("uitvoer")},
                                  QStringLiteral("Schrijf de CSV in dit bestand (heel of niet) in "
                                                 "plaats van op standaarduitvoer."),
                                  QStringLiteral("bestand"));
  const QCommandLineOption picture(
      QStringLiteral("plaatje"),
      QStringLiteral("Teken ook een kalender van de dagwaarden in dit bestand (.png of .svg), "
                     "van één station."),
      QStringLiteral("bestand"));
  const QCommandLineOption strict(
      QStringLiteral("streng"),
      QStringLiteral("Stop bij de eerste ongeldige waarde (buiten haar bereik of onleesbaar) in "
                     "plaats van alleen de velden die haar nodig hebben leeg te laten."));
  parser.addOptions({help, variant, from, to, station, output, picture, strict});
  parser.addPositionalArgument(
      QStringLiteral("bestand"),
      QStringLiteral("Uurgegevens van het KNMI (.txt of .zip), of - voor standaardinvoer; "
                     "meer bestanden (bv. de tientallen jaren van een station) worden als één "
                     "reeks gelezen."),
      QStringLiteral("bestand..."));

  if (!parser.parse(QCoreApplication::arguments())) UsageError(parser.errorText());
  if (parser.isSet(help)) {
    std::fputs(parser.helpText().toLocal8Bit().constData(), stdout);
    return EXIT_SUCCESS;
  }
  std::vector<std::string> inputs;
  for (const QString& input : parser.positionalArguments()) {
    inputs.push_back(input == u"-" ? std::string("-") : QFile::encodeName(input).toStdString());
  }
  if (inputs.empty()) UsageError(QStringLiteral("geef een of meer invoerbestanden (of -)"));
  if (std::count(inputs.begin(), inputs.end(), "-") > 1) {
    UsageError(QStringLiteral("standaardinvoer (-) kan maar één keer worden gelezen"));
  }

  records::SeriesOptions options;
  options.variants = Variants(parser.value(variant));
  options.filter.from = DateOption(parser, from);
  options.filter.to = DateOption(parser, to);
  options.strict = parser.isSet(strict);
  if (parser.isSet(station)) {
    bool ok = false;
    options.filter.station = parser.value(station).toInt(&ok);
    if (!ok) UsageError(QStringLiteral("ongeldig stationsnummer '%1'").arg(parser.value(station)));
  }

  if (parser.isSet(picture)) {
    const QString suffix = QFileInfo(parser.value(picture)).suffix().toLower();
    if (suffix != u"png" && suffix != u"svg") {
      UsageError(QStringLiteral("een plaatje is een .png of .svg, niet '%1'").arg(parser.value(picture)));
    }
  }

  for (int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, RemoveTemporaryAndExit);
  try {
    std::unique_ptr<records::AtomicFile> file;
    std::FILE* out = stdout;
    if (parser.isSet(output)) {
      file = std::make_unique<records::AtomicFile>(parser.value(output).toStdString());
      CleanUpOnSignals(file->TemporaryPath());
      out = file->Stream();
    }
    static char buffer[1 << 16];
    std::setvbuf(out, buffer, _IOFBF, sizeof buffer);
    records::CsvWriter csv(out);
    ProgressLine progress;
    std::vector<PictureRow> pictureRows;
    const bool drawing = parser.isSet(picture);
    const records::SeriesResult result = records::ScoreSeries(
        inputs, options,
        [&](const records::DayScore& row) {
          csv.Write(row);
          if (drawing) pictureRows.push_back({row.station, row.date, row.variant, row.score});
        },
        [&progress](std::optional<double> share) { progress(share); });
    csv.Flush();
    if (file) file->Commit();
    if (drawing) DrawPicture(parser.value(picture), pictureRows, result.stations);
    ReportFlaws(result);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "dagwaarde-reeks: %s\n", error.what());
    return kExitBadInput;
  }
  return EXIT_SUCCESS;
}
