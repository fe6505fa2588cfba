// dagwaarde-reeks: scores every day of KNMI hourly station records (from
// files, KNMI's service, the forecast, or past forecasts beside what was
// observed) and writes the day rows, an overview of periods or the check of
// past forecasts, as CSV and as a picture. The command line becomes one
// checked plan (plan/), whose source hands its scored days to its product;
// this is the run around them. Every output is planned before any input is
// read, and the CSV and the picture are put in place together, only when
// both are ready.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clock.h"
#include "helper_process.h"
#include "knmi_stations.h"
#include "ophalen.h"
#include "make_page.h"
#include "output_file.h"
#include "parent_report.h"
#include "printable.h"
#include "reeks_options.h"
#include "reeks_products.h"
#include "reeks_sources.h"
#include "run_plan.h"
#include "signal_cleanup.h"
#include "spreadsheet_csv.h"
#include "system_error.h"
#include "temporary_file.h"
#include "terminal.h"

namespace {

constexpr int kExitBadInput = 1;
constexpr int kExitUsage = 2;

constexpr const char* kStandardOutput = "standaarduitvoer";

// Throws when anything written to `out` (named `name` in the message) did
// not arrive.
void CheckWritten(std::FILE* out, const std::string& name) {
  if (std::fflush(out) != 0 || std::ferror(out) != 0) {
    throw std::runtime_error(name + ": schrijven mislukt: " + care::SystemErrorText(errno));
  }
}

// Copies the CSV held back while the picture was made to standard output.
void WriteHeld(std::FILE* held) {
  std::rewind(held);
  char block[1 << 16];
  for (std::size_t got; (got = std::fread(block, 1, sizeof block, held)) > 0;) {
    std::fwrite(block, 1, got, stdout);
  }
  if (std::ferror(held) != 0) {
    throw std::runtime_error("kan de CSV niet teruglezen: " + care::SystemErrorText(errno));
  }
  CheckWritten(stdout, kStandardOutput);
}

// The CSV held for a picture is written, and has arrived, before the
// picture replaces anything; then the CSV and the picture are put in place
// together. A picture written through to a device or FIFO cannot wait: it
// goes first, and the held CSV only once it arrived.
void PutInPlace(plan::RunPlan& plan, std::FILE* held) {
  const bool pictureFirst = plan.picture && plan.picture->WrittenThrough();
  if (held != nullptr && !pictureFirst) WriteHeld(held);
  {
    const care::SignalsHeld signalsHeld;
    if (plan.csv) plan.csv->Commit();
    if (plan.picture) plan.picture->Commit();
  }
  if (held != nullptr && pictureFirst) WriteHeld(held);
}

// The list, with per variant whether the station's records of recent years
// can give it a grade: ja, nee, or onbekend.
void WriteStations(std::FILE* out) {
  std::fprintf(out, "station,naam,breedte,lengte,nmb,wol,zon\n");
  for (const records::ListedStation& station : records::KnmiStations()) {
    std::fprintf(out, "%d,%s,%.3f,%.3f", station.number, std::string(station.name).c_str(),
                 station.latitude, station.longitude);
    for (const scoring::TScoreVariant variant :
         {scoring::TScoreVariant::svNMB, scoring::TScoreVariant::svWOL, scoring::TScoreVariant::svZon}) {
      const std::optional<bool> can = records::CanGrade(station, variant);
      std::fprintf(out, ",%s", !can ? "onbekend" : *can ? "ja" : "nee");
    }
    std::fputc('\n', out);
  }
}

// --stations: the list, on standard output or into -o's file; any other
// option is a mistake.
int Stations(const cli::ParsedCommandLine& arguments) {
  for (const std::string& name : arguments.Names()) {
    if (name != "stations" && name != "uitvoer" && name != "rekenblad") {
      plan::UsageError("--stations gaat niet samen met --" + name);
    }
  }
  if (!arguments.Positional().empty()) plan::UsageError("--stations leest geen bestanden");
  std::unique_ptr<care::OutputFile> file;
  try {
    if (const auto path = arguments.Value("uitvoer")) file = std::make_unique<care::OutputFile>(*path);
  } catch (const care::OutputError& error) {
    plan::UsageError(error.what());
  }
  try {
    std::FILE* out = file ? file->Stream() : stdout;
    if (arguments.Has("rekenblad")) {
      const std::unique_ptr<std::FILE, int (*)(std::FILE*)> plain(care::UnnamedTemporaryFile(),
                                                                  &std::fclose);
      if (!plain) throw std::runtime_error("kan geen tijdelijk bestand maken: " + care::SystemErrorText(errno));
      WriteStations(plain.get());
      records::CopyForSpreadsheet(plain.get(), out);
    } else {
      WriteStations(out);
    }
    if (file) {
      file->Commit();
    } else {
      CheckWritten(stdout, kStandardOutput);
    }
  } catch (const std::exception& error) {
    run::Terminal().Say(error.what());
    return kExitBadInput;
  }
  return EXIT_SUCCESS;
}

// --help and --version: the text on standard output, which must arrive.
int Print(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  try {
    CheckWritten(stdout, kStandardOutput);
  } catch (const std::exception& error) {
    run::Terminal().Say(error.what());
    return kExitBadInput;
  }
  return EXIT_SUCCESS;
}

// Carries out a plan: the source's days scored into the product, whose CSV
// and picture are put in place together once both are whole.
int Carry(plan::RunPlan& plan) {
  run::Terminal terminal;
  for (const std::string& note : plan.notes) terminal.Say(note);
  const std::chrono::system_clock::time_point started = plan.now;
  try {
    // With a picture, the CSV on standard output waits until the picture is
    // made: a run that fails writes nothing. What the run keeps for itself
    // (the odds' log) is added only once every output has arrived.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> held(nullptr, &std::fclose);
    if (!plan.csv && plan.picture) {
      held.reset(care::UnnamedTemporaryFile());
      if (!held) throw std::runtime_error("kan geen tijdelijk bestand maken: " + care::SystemErrorText(errno));
    }
    std::FILE* target = plan.csv ? plan.csv->Stream() : held ? held.get() : stdout;
    const std::string targetName = plan.csv ? plan.csv->Path() : held ? "tijdelijk bestand" : kStandardOutput;
    // For a spreadsheet the CSV is written as ever, then copied over.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> plain(nullptr, &std::fclose);
    if (plan.spreadsheet) {
      plain.reset(care::UnnamedTemporaryFile());
      if (!plain) throw std::runtime_error("kan geen tijdelijk bestand maken: " + care::SystemErrorText(errno));
    }
    std::FILE* out = plain ? plain.get() : target;
    const std::string outName = plain ? "tijdelijk bestand" : targetName;
    static char buffer[1 << 16];
    std::setvbuf(out, buffer, _IOFBF, sizeof buffer);

    const std::unique_ptr<run::Product> product = run::MakeProduct(plan, out, outName);
    product->Prepare();
    run::SourceEnd source =
        run::MakeSource(plan, started)
            ->Score([&product](const records::DayScore& row,
                               const run::DayOrigin& origin) { product->Add(row, origin); },
                    [&product](const summaries::LoggedOdds& odds) { product->AddOdds(odds); },
                    terminal);
    if (source.nothingFound) {
      for (const std::string& line : source.afterwords) terminal.Say(line);
      care::TellParent(care::kNothingFound);
      return kExitBadInput;
    }
    // A place asked by its name names its gazetteer in the picture.
    if (std::any_of(plan.places.begin(), plan.places.end(), [](const plan::PlaceAsked& place) {
          return !place.listed && plan::IsPlaceName(place.asked);
        })) {
      source.pictureSource += ", plaatsnamen van GeoNames (CC BY 4.0)";
    }
    if (plan.explain) {
      product->WriteText(source);
    } else {
      product->WriteCsv();
    }
    CheckWritten(out, outName);
    if (plain) {
      records::CopyForSpreadsheet(plain.get(), target);
      CheckWritten(target, targetName);
    }
    if (plan.picture) product->Draw(*plan.picture, source);
    product->Hold();
    PutInPlace(plan, held.get());
    const std::vector<std::string> kept = product->Keep(source);
    for (const std::string& line : source.afterwords) terminal.Say(line);
    for (const std::string& line : product->Afterwords()) terminal.Say(line);
    for (const std::string& line : kept) terminal.Say(line);
    if (source.modelRun) {
      care::TellParent(std::string(care::kModelRunWord) + care::TimeText(*source.modelRun, 'T') + "Z");
    }
  } catch (const plan::UsageProblem& problem) {
    // Found only once the days are read: more maps than a picture takes.
    std::fprintf(stderr, "dagwaarde-reeks: %s\nZie 'dagwaarde-reeks --help'.\n",
                 care::Printable(problem.what()).c_str());
    return kExitUsage;
  } catch (const run::HelperFailed& error) {
    if (error.what()[0] != '\0') terminal.Say(error.what());
    return error.NeedsConfirmation() ? kExitUsage : kExitBadInput;
  } catch (const std::exception& error) {
    // A helper that failed said why, or is said here; what we could not
    // read of it then adds nothing.
    ::close(STDIN_FILENO);
    const run::HelperEnd end = run::WaitForHelper();
    const std::string said = end.succeeded ? error.what() : end.unsaid;
    if (!said.empty()) terminal.Say(said);
    return kExitBadInput;
  }
  return EXIT_SUCCESS;
}

// Standard input, output and error closed when the program starts: each
// is opened on /dev/null, so that no file of the run takes its number and
// receives what was meant for it. Input needs nothing more; without an
// output or error the run is refused (status 1), said where it still can
// be.
bool StandardStreamsOpen() {
  bool open = true;
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lowest free number: this one, as the ones before are open.
    if (::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY) != fd) return false;
    if (fd == STDOUT_FILENO) {
      std::fputs("dagwaarde-reeks: standaarduitvoer is gesloten; start het programma met een "
                 "open standaarduitvoer (desnoods > /dev/null)\n",
                 stderr);
    }
    if (fd != STDIN_FILENO) open = false;
  }
  return open;
}

int Run(int argc, char* argv[]) {
  if (!StandardStreamsOpen()) return kExitBadInput;
  // The system's own texts in the user's language where the program has no
  // Dutch one of its own; numbers keep their C form.
  std::setlocale(LC_MESSAGES, "");
  care::CleanUpOnSignals();
  const std::vector<std::string> commandLine(argv + 1, argv + argc);
  cli::ParsedCommandLine arguments;
  try {
    arguments = cli::ParseCommandLine(cli::ReeksOptions(), commandLine);
  } catch (const cli::UsageError& error) {
    plan::UsageError(error.what());
  }
  if (arguments.Has("help")) return Print(cli::HelpText(cli::ReeksHelpPage(), cli::ReeksOptions()));
  if (arguments.Has("version")) return Print(std::string("dagwaarde-reeks ") + DAGWAARDE_VERSION + "\n");
  if (arguments.Has("stations")) return Stations(arguments);
  std::chrono::system_clock::time_point now;
  try {
    now = care::Now();
  } catch (const care::ClockProblem& problem) {
    plan::UsageError(problem.what());
  }
  if (arguments.Has("pagina")) return page::MakePage(arguments, now);
  const bool refresh = arguments.Has("vernieuw");
  plan::RunPlan plan = plan::MakePlan(
      arguments, now, [refresh](const std::string& typed) { return run::LookUpPlaceName(typed, refresh); });
  return Carry(plan);
}

// Every way the run fails says why on standard error; a run started as a
// part of another (the page) tells that run so.
int Ended(int status) {
  if (status != EXIT_SUCCESS) care::TellParentReasonSaid();
  return status;
}

}  // namespace

int main(int argc, char* argv[]) {
  try {
    return Ended(Run(argc, argv));
  } catch (const plan::UsageProblem& problem) {
    std::fprintf(stderr, "dagwaarde-reeks: %s\nZie 'dagwaarde-reeks --help'.\n",
                 care::Printable(problem.what()).c_str());
    return Ended(kExitUsage);
  } catch (const run::HelperFailed& error) {  // looking a place's name up
    if (error.what()[0] != '\0') std::fprintf(stderr, "dagwaarde-reeks: %s\n", care::Printable(error.what()).c_str());
    return Ended(error.NeedsConfirmation() ? kExitUsage : kExitBadInput);
  } catch (const std::exception& error) {  // what the plan needs and cannot have (the map's data)
    std::fprintf(stderr, "dagwaarde-reeks: %s\n", care::Printable(error.what()).c_str());
    return Ended(kExitBadInput);
  }
}
