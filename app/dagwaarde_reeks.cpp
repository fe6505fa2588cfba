// dagwaarde-reeks: scores every day of a KNMI hourly station record and writes
// the rows as CSV. The reading, the derivation and the scoring are the
// records library's; this is the command line around it.
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QTranslator>

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>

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
// the temporary file (unlink is safe there) and ends the program.
char gTemporaryPath[4096];

extern "C" void RemoveTemporaryAndExit(int signal) {
  if (gTemporaryPath[0] != '\0') ::unlink(gTemporaryPath);
  ::_exit(128 + signal);
}

void CleanUpOnSignals(const std::string& temporaryPath) {
  std::snprintf(gTemporaryPath, sizeof gTemporaryPath, "%s", temporaryPath.c_str());
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) std::signal(signal, RemoveTemporaryAndExit);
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
  parser.addOptions({help, variant, from, to, station, output});
  parser.addPositionalArgument(
      QStringLiteral("bestand"),
      QStringLiteral("Uurgegevens van het KNMI (.txt of .zip), of - voor standaardinvoer."));

  if (!parser.parse(QCoreApplication::arguments())) UsageError(parser.errorText());
  if (parser.isSet(help)) {
    std::fputs(parser.helpText().toLocal8Bit().constData(), stdout);
    return EXIT_SUCCESS;
  }
  if (parser.positionalArguments().size() != 1) {
    UsageError(QStringLiteral("geef precies één invoerbestand (of -)"));
  }

  records::SeriesOptions options;
  options.variants = Variants(parser.value(variant));
  options.filter.from = DateOption(parser, from);
  options.filter.to = DateOption(parser, to);
  if (parser.isSet(station)) {
    bool ok = false;
    options.filter.station = parser.value(station).toInt(&ok);
    if (!ok) UsageError(QStringLiteral("ongeldig stationsnummer '%1'").arg(parser.value(station)));
  }

  try {
    records::ByteSource source(parser.positionalArguments().front().toStdString());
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
    records::ScoreSeries(
        source, options, [&csv](const records::DayScore& row) { csv.Write(row); },
        [&progress](std::optional<double> share) { progress(share); });
    csv.Flush();
    if (file) file->Commit();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "dagwaarde-reeks: %s\n", error.what());
    return kExitBadInput;
  }
  return EXIT_SUCCESS;
}
