// HTTPS POSTs of form fields, and GETs, through libcurl, one after another over one
// connection: certificates checked, redirects followed over HTTPS only,
// limited in time and size. Failures come as FetchError in Dutch.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace fetch {

// A request that did not give an answer, or an answer that is no use.
// `retry` says whether trying again later may help.
class FetchError : public std::runtime_error {
 public:
  FetchError(const std::string& what, bool retry) : std::runtime_error(what), retry_(retry) {}
  [[nodiscard]] bool Retry() const { return retry_; }

 private:
  bool retry_;
};

// The most bytes an answer may have.
inline constexpr std::size_t kMaxAnswerBytes = std::size_t{64} << 20;

struct HttpSettings {
  std::string url;
  // Plain http, allowed only for a server on this machine (tests).
  bool allowPlainHttpOnLoopback = false;
  long connectSeconds = 10;
  // An attempt that gets no byte for this long fails (and may be retried).
  long silenceSeconds = 30;
  long totalSeconds = 180;
  std::size_t maxBytes = kMaxAnswerBytes;
  std::string userAgent;
  // Called now and then while a request is under way.
  std::function<void()> waiting{};
};

struct HttpAnswer {
  long status = 0;
  std::string body;
  // The answer's Retry-After, in seconds from now (a date made a wait).
  std::optional<std::chrono::seconds> retryAfter{};
};

class HttpClient {
 public:
  // Throws FetchError for a URL it will not use (not https, malformed).
  explicit HttpClient(HttpSettings settings);
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // POSTs `form` (application/x-www-form-urlencoded) and returns the answer,
  // whatever its status. Throws FetchError when no whole answer came.
  HttpAnswer Post(const std::string& form);
  // GETs the URL with `query` (already encoded) after a "?".
  HttpAnswer Get(const std::string& query);
  // GETs the URL as it is.
  HttpAnswer Get();

  // The host asked, for messages.
  [[nodiscard]] const std::string& Host() const { return host_; }

 private:
  HttpAnswer Perform(const std::string& url, const std::string* form);

  struct Handle;
  HttpSettings settings_;
  std::string host_;
  std::string protocols_;
  std::unique_ptr<Handle> handle_;
};

}  // namespace fetch
