// One request to a service, asked again while trying again may help: a
// dropped connection, a silent server, or a busy one (HTTP 429, 5xx). A
// busy service's Retry-After (seconds or a date) is honoured instead of our
// own growing pause; a wait longer than we will make is a failure naming
// it. Every failure names the service's own reason where it gave one.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "http_client.h"

namespace fetch {

struct Patience {
  int attempts = 4;
  std::chrono::milliseconds firstPause{2000};  // doubles after each failed try
  // The longest Retry-After we wait for; a longer one ends the run.
  std::chrono::seconds longestWait{300};
  // Told before each wait that the service asked for.
  std::function<void(std::chrono::seconds)> waiting{};
  // How a pause is spent (tests pass time by hand).
  std::function<void(std::chrono::milliseconds)> sleep{};
};

// The service's own reason in an answer's body: the "reason" of a JSON
// object, or a short line of plain text; nullopt for anything else (a web
// page, an empty body).
[[nodiscard]] std::optional<std::string> ServiceReason(const std::string& body);

// "HTTP-status 429; Open-Meteo zegt: \"...\"": an answer's status and the
// service's own reason, for messages.
[[nodiscard]] std::string StatusText(const std::string& service, const HttpAnswer& answer);

// Asks until `ask` gives an answer whose status `accepted` takes, and
// returns it. `service` names the service in messages ("Open-Meteo", "het
// KNMI"). Throws FetchError (not to be retried) once the attempts are
// used or a failure will not pass.
[[nodiscard]] HttpAnswer AskPatiently(const std::function<HttpAnswer()>& ask,
                                      const std::function<bool(long status)>& accepted,
                                      const std::string& service, const Patience& patience);

}  // namespace fetch
