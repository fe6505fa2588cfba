#include "patient_request.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <thread>

#include "request_pace.h"

namespace fetch {
namespace {

using std::chrono::seconds;

// A failure worth another try, and the wait the service asked for.
struct Busy {
  std::string what;
  std::optional<seconds> retryAfter;
};

}  // namespace

std::optional<std::string> ServiceReason(const std::string& body) {
  const nlohmann::json answer = nlohmann::json::parse(body, nullptr, false);
  if (answer.is_object()) {
    const auto reason = answer.find("reason");
    if (reason != answer.end() && reason->is_string() && !reason->get_ref<const std::string&>().empty()) {
      return reason->get<std::string>();
    }
    return std::nullopt;
  }
  // Plain text of one short line; a web page or anything longer says
  // nothing we can pass on.
  std::string text = body;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  const bool plain = !text.empty() && text.size() <= 200 &&
                     text.find_first_of("<>{}\n") == std::string::npos &&
                     std::all_of(text.begin(), text.end(),
                                 [](char c) { return static_cast<unsigned char>(c) >= 0x20; });
  if (plain) return text;
  return std::nullopt;
}

std::string StatusText(const std::string& service, const HttpAnswer& answer) {
  std::string text = "HTTP-status " + std::to_string(answer.status);
  if (const auto reason = ServiceReason(answer.body)) text += "; " + service + " zegt: \"" + *reason + "\"";
  return text;
}

HttpAnswer AskPatiently(const std::function<HttpAnswer()>& ask,
                        const std::function<bool(long status)>& accepted,
                        const std::string& service, const Patience& patience) {
  auto pause = patience.firstPause;
  for (int attempt = 1;; ++attempt) {
    Busy busy;
    try {
      HttpAnswer answer = ask();
      if (accepted(answer.status)) return answer;
      const std::string what = service + " antwoordde met " + StatusText(service, answer);
      if (answer.status != 429 && answer.status < 500) throw FetchError(what, false);
      busy = {what, answer.status == 429 || answer.status == 503 ? answer.retryAfter : std::nullopt};
    } catch (const FetchError& error) {
      if (!error.Retry()) throw FetchError(error.what(), false);
      busy = {error.what(), std::nullopt};
    }
    if (attempt >= patience.attempts) throw FetchError(busy.what, false);
    std::chrono::milliseconds wait = pause;
    if (busy.retryAfter) {
      if (*busy.retryAfter > patience.longestWait) {
        throw FetchError(busy.what + "; " + service + " vraagt " + WaitText(*busy.retryAfter) +
                             " te wachten: probeer het later opnieuw",
                         false);
      }
      wait = std::max<std::chrono::milliseconds>(*busy.retryAfter, std::chrono::seconds{1});
      if (patience.waiting) patience.waiting(*busy.retryAfter);
    }
    if (patience.sleep) {
      patience.sleep(wait);
    } else {
      std::this_thread::sleep_for(wait);
    }
    pause *= 2;
  }
}

}  // namespace fetch
