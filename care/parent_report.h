// How a helper program tells the program that started it what its exit
// status cannot: that it has said why it stops, and facts of its work
// (that the forecast's default model filled gaps). dagwaarde-reeks gives it
// a pipe, named by the environment variable below, and reads its words,
// one a line, once the helper has ended. A helper that ends badly without
// saying why is named by dagwaarde-reeks, with how it ended.
#pragma once

#include <string>
#include <string_view>

namespace care {

// The environment variable that names the pipe's descriptor.
inline constexpr const char* kReportVariable = "DAGWAARDE_MELDING_FD";
// The descriptor the pipe has in the helper.
inline constexpr int kReportDescriptor = 3;

// The exit status of a helper that stops before asking a service more than
// the user confirmed; it said so, and dagwaarde-reeks ends as on a usage
// error.
inline constexpr int kExitNeedsConfirmation = 2;

// The words a helper may say.
inline constexpr const char* kReasonSaid = "gezegd";        // why it stops is on standard error
inline constexpr const char* kDefaultModelUsed = "standaardmodel";  // Open-Meteo's default model filled gaps
// dagwaarde-reeks as another run's part (the page): none of what it was
// asked is in its input or log, which it said.
inline constexpr const char* kNothingFound = "niets gevonden";
// Followed by the model run the ensemble's answers come from, as
// JJJJ-MM-DDTHH:MMZ (UT).
inline constexpr std::string_view kModelRunWord = "modelrun ";
// Followed by the minute from which the service serves that run, as above.
inline constexpr std::string_view kRunServedWord = "geleverd sinds ";

// In a helper: tells the parent a word. Does nothing when no parent asked,
// or when the descriptor is not a pipe (then it is no parent's).
void TellParent(const std::string& word);

// In a helper: tells the parent that the reason of its end is on standard
// error.
inline void TellParentReasonSaid() { TellParent(kReasonSaid); }

}  // namespace care
