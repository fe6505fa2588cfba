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
// the temporary file and stops the helper program running, the fetcher or
// the picture's drawer (unlink and kill are safe there), then ends the
// program.
char gTemporaryPath[4096];
volatile std::sig_atomic_t gHelper = 0;

extern "C" void RemoveTemporaryAndExit(int signal) {
  if (gTemporaryPath[0] != '\0') ::unlink(gTemporaryPath);
  if (gHelper > 0) ::kill(gHelper, SIGTERM);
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

// The helper programs live beside this one in the build tree, and in
// libexec once installed; they are never looked up on PATH.
std::string HelperPath(const QString& name, const char* job) {
  const QString here = QCoreApplication::applicationDirPath();
  for (const QString& candidate : {here + QStringLiteral("/" KALENDER_FROM_BIN "/") + name,
                                   here + QStringLiteral("/") + name}) {
    if (::access(QFile::encodeName(candidate).constData(), X_OK) == 0) {
      return QFile::encodeName(candidate).toStdString();
    }
  }
  throw std::runtime_error(name.toStdString() + ", dat " + job + ", is niet gevonden");
}

// Starts a helper program with one end of a pipe as its standard input or
// output; returns the other end.
int StartHelper(const std::string& path, std::vector<std::string> arguments, int helperEnd) {
  std::vector<char*> argv{const_cast<char*>(path.c_str())};
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0) throw std::runtime_error("kan " + path + " niet starten");
  const int childSide = helperEnd == STDIN_FILENO ? pipe[0] : pipe[1];
  const int ourSide = helperEnd == STDIN_FILENO ? pipe[1] : pipe[0];
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, childSide, helperEnd);
  pid_t child = 0;
  const int spawned = ::posix_spawn(&child, path.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(childSide);
  if (spawned != 0) {
    ::close(ourSide);
    throw std::runtime_error("kan " + path + " niet starten");
  }
  gHelper = child;
  return ourSide;
}

// Waits for the helper program; false when it failed (and said why). One
// that we stopped reading from has not failed.
bool HelperSucceeded() {
  if (gHelper <= 0) return true;
  int status = 0;
  while (::waitpid(gHelper, &status, 0) < 0 && errno == EINTR) {
  }
  gHelper = 0;
  return (WIFEXITED(status) && WEXITSTATUS(status) == 0) ||
         (WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE);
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
  const std::string name = station == stations.end() ? "" : station->second.name;
  const int pipe = StartHelper(
      HelperPath(QStringLiteral("dagwaarde-kalender"), "het plaatje tekent"),
      {QFile::encodeName(path).toStdString(), "--rijen", std::to_string(rows.size()), "--naam",
       name},
      STDIN_FILENO);
  std::FILE* to = ::fdopen(pipe, "w");
  std::fputs("station,datum,versie,dagwaarde\n", to);
  for (const PictureRow& row : rows) {
    const std::chrono::year_month_day ymd{row.date};
    std::fprintf(to, "%d,%04d-%02u-%02u,%s,%s\n", row.station, static_cast<int>(ymd.year()),
                 static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                 std::string(records::VariantCode(row.variant)).c_str(), row.score.c_str());
  }
  std::fclose(to);
  if (!HelperSucceeded()) {
    throw std::runtime_error("het plaatje is niet gemaakt");  // the drawer said why
  }
}

// Starts the fetcher for the stations and days, whose hourly record then
// comes in on standard input.
void StartFetching(const records::DayFilter& filter, const std::vector<TScoreVariant>& variants,
                   bool refresh) {
  std::vector<std::string> arguments{"--van", records::DateText(*filter.from), "--tot",
                                     records::DateText(*filter.to), "--kolommen", ""};
  for (records::Column column : records::ColumnsRead(variants)) {
    if (!arguments.back().empty()) arguments.back() += ':';
    arguments.back() += records::kColumnNames[column];
  }
  for (int station : filter.stations) {
    arguments.push_back("--station");
    arguments.push_back(std::to_string(station));
  }
  if (refresh) arguments.emplace_back("--vernieuw");
  const int record = StartHelper(
      HelperPath(QStringLiteral("dagwaarde-ophalen"), "de uurgegevens bij het KNMI ophaalt"),
      arguments, STDOUT_FILENO);
  if (::dup2(record, STDIN_FILENO) < 0) throw std::runtime_error("kan dagwaarde-ophalen niet lezen");
  ::close(record);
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
  const QCommandLineOption station(
      QStringLiteral("station"),
      QStringLiteral("Alleen dit station (nummer, bv. 260); mag vaker worden gegeven."),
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
  const QCommandLineOption fetching(
      QStringLiteral("ophalen"),
      QStringLiteral("Haal de uurgegevens van --station van --van tot --tot (standaard: "
                     "gisteren) zelf op bij het KNMI, in plaats van ze uit bestanden te lezen. "
                     "Wat niet meer verandert, blijft bewaard in ~/.cache/dagwaarde."));
  const QCommandLineOption refresh(
      QStringLiteral("vernieuw"),
      QStringLiteral("Haal bij --ophalen alles opnieuw op, ook wat al bewaard is."));
  parser.addOptions({help, variant, from, to, station, output, picture, strict, fetching, refresh});
  parser.addPositionalArgument(
      QStringLiteral("bestand"),
      QStringLiteral("Uurgegevens van het KNMI (.txt of .zip), of - voor standaardinvoer; "
                     "meer bestanden (bv. de tientallen jaren van een station) worden als één "
                     "reeks gelezen. Niet bij --ophalen."),
      QStringLiteral("[bestand...]"));

  if (!parser.parse(QCoreApplication::arguments())) UsageError(parser.errorText());
  if (parser.isSet(help)) {
    std::fputs(parser.helpText().toLocal8Bit().constData(), stdout);
    return EXIT_SUCCESS;
  }
  const bool fetch = parser.isSet(fetching);
  std::vector<std::string> inputs;
  for (const QString& input : parser.positionalArguments()) {
    inputs.push_back(input == u"-" ? std::string("-") : QFile::encodeName(input).toStdString());
  }
  if (fetch && !inputs.empty()) {
    UsageError(QStringLiteral("--ophalen leest geen bestanden; laat '%1' weg")
                   .arg(parser.positionalArguments().front()));
  }
  if (!fetch && inputs.empty()) {
    UsageError(QStringLiteral("geef een of meer invoerbestanden (of -), of --ophalen"));
  }
  if (std::count(inputs.begin(), inputs.end(), "-") > 1) {
    UsageError(QStringLiteral("standaardinvoer (-) kan maar één keer worden gelezen"));
  }
  if (parser.isSet(refresh) && !fetch) UsageError(QStringLiteral("--vernieuw hoort bij --ophalen"));

  records::SeriesOptions options;
  options.variants = Variants(parser.value(variant));
  options.filter.from = DateOption(parser, from);
  options.filter.to = DateOption(parser, to);
  options.strict = parser.isSet(strict);
  for (const QString& number : parser.values(station)) {
    bool ok = false;
    options.filter.stations.push_back(number.toInt(&ok));
    if (!ok || options.filter.stations.back() <= 0) {
      UsageError(QStringLiteral("ongeldig stationsnummer '%1'").arg(number));
    }
  }
  if (fetch) {
    if (options.filter.stations.empty()) UsageError(QStringLiteral("--ophalen heeft --station nodig"));
    if (!options.filter.from) UsageError(QStringLiteral("--ophalen heeft --van nodig"));
    // KNMI has a day's hours from the next day on.
    const auto yesterday = QDate::currentDate().addDays(-1);
    const std::chrono::sys_days lastKnown{
        std::chrono::year{yesterday.year()} /
        std::chrono::month{static_cast<unsigned>(yesterday.month())} /
        std::chrono::day{static_cast<unsigned>(yesterday.day())}};
    if (!options.filter.to || *options.filter.to > lastKnown) options.filter.to = lastKnown;
    if (*options.filter.from > *options.filter.to) {
      UsageError(QStringLiteral("bij --ophalen ligt --van na --tot (of na gisteren)"));
    }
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
    if (fetch) {
      StartFetching(options.filter, options.variants, parser.isSet(refresh));
      inputs = {"-"};
    }
    const records::SeriesResult result = records::ScoreSeries(
        inputs, options,
        [&](const records::DayScore& row) {
          csv.Write(row);
          if (drawing) pictureRows.push_back({row.station, row.date, row.variant, row.score});
        },
        [&progress](std::optional<double> share) { progress(share); });
    csv.Flush();
    if (!HelperSucceeded()) return kExitBadInput;  // the fetcher said why
    if (file) file->Commit();
    if (drawing) DrawPicture(parser.value(picture), pictureRows, result.stations);
    ReportFlaws(result);
  } catch (const std::exception& error) {
    // A fetcher that failed said why; what it left unread adds nothing.
    ::close(STDIN_FILENO);
    if (HelperSucceeded()) std::fprintf(stderr, "dagwaarde-reeks: %s\n", error.what());
    return kExitBadInput;
  }
  return EXIT_SUCCESS;
}
