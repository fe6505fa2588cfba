// How a helper program tells the program that started it that it has said
// why it stops: dagwaarde-reeks gives it a pipe, named by the environment
// variable below, and reads it once the helper has ended. A helper that
// ends badly without this word is named by dagwaarde-reeks, with how it
// ended.
#pragma once

namespace records {

// The environment variable that names the pipe's descriptor.
inline constexpr const char* kReportVariable = "DAGWAARDE_MELDING_FD";
// The descriptor the pipe has in the helper.
inline constexpr int kReportDescriptor = 3;

// In a helper: tells the parent that the reason of its end is on standard
// error. Does nothing when no parent asked.
void TellParentReasonSaid();

}  // namespace records
