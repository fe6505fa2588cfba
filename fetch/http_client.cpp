#include "http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace fetch {
namespace {

struct UrlParts {
  std::string scheme;
  std::string host;
};

UrlParts PartsOf(const std::string& url) {
  CURLU* handle = curl_url();
  UrlParts parts;
  if (handle != nullptr && curl_url_set(handle, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
    char* text = nullptr;
    if (curl_url_get(handle, CURLUPART_SCHEME, &text, 0) == CURLUE_OK) parts.scheme = text;
    curl_free(text);
    text = nullptr;
    if (curl_url_get(handle, CURLUPART_HOST, &text, 0) == CURLUE_OK) parts.host = text;
    curl_free(text);
  }
  curl_url_cleanup(handle);
  return parts;
}

bool IsLoopback(std::string_view host) {
  return host == "127.0.0.1" || host == "localhost" || host == "[::1]" || host == "::1";
}

// What a transport failure means to the user, and whether a later try may
// succeed (a dropped line may; a bad certificate will not). libcurl's own
// texts are English: only its error number is passed on.
FetchError TransportError(CURLcode code, const std::string& host, long seconds, bool silent) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
      return {"kan de naam " + host + " niet opzoeken (geen netwerk?)", true};
    case CURLE_COULDNT_CONNECT:
      return {"geen verbinding met " + host + " (geen netwerk?)", true};
    case CURLE_OPERATION_TIMEDOUT:
      return {host + (silent ? " zweeg " : " gaf niet binnen ") + std::to_string(seconds) +
                  (seconds == 1 ? " seconde" : " seconden") + (silent ? " lang" : " antwoord"),
              true};
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
      return {"de verbinding met " + host + " brak af voordat het antwoord binnen was", true};
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
      return {"de beveiligde verbinding met " + host + " is niet te vertrouwen (libcurl-fout " +
                  std::to_string(static_cast<int>(code)) + ")",
              false};
    case CURLE_BAD_CONTENT_ENCODING:
      return {"het antwoord van " + host + " is beschadigd: het gecomprimeerde antwoord laat zich "
              "niet uitpakken",
              true};
    case CURLE_FILESIZE_EXCEEDED:
    case CURLE_WRITE_ERROR:
      return {"het antwoord van " + host + " is onverwacht groot", false};
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_TOO_MANY_REDIRECTS:
      return {host + " stuurt door naar een adres dat niet via https gaat", false};
    default:
      return {"ophalen bij " + host + " mislukt (libcurl-fout " +
                  std::to_string(static_cast<int>(code)) + ")",
              true};
  }
}

struct Body {
  std::string text;
  std::size_t maxBytes = 0;
};

extern "C" std::size_t AppendBody(char* data, std::size_t size, std::size_t count, void* user) {
  Body& body = *static_cast<Body*>(user);
  const std::size_t bytes = size * count;
  if (body.text.size() + bytes > body.maxBytes) return 0;  // libcurl then fails with a write error
  body.text.append(data, bytes);
  return bytes;
}

// The Retry-After of the last response of a request (a redirect's own is
// replaced by the next one's).
struct Headers {
  std::optional<std::string> retryAfter;
};

extern "C" std::size_t TakeHeader(char* data, std::size_t size, std::size_t count, void* user) {
  Headers& headers = *static_cast<Headers*>(user);
  const std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) headers.retryAfter.reset();  // a new response begins
  constexpr std::string_view kName = "retry-after:";
  if (line.size() > kName.size() &&
      std::equal(kName.begin(), kName.end(), line.begin(),
                 [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); })) {
    std::string value(line.substr(kName.size()));
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!value.empty() && blank(value.back())) value.pop_back();
    value.erase(0, std::min(value.size(), static_cast<std::size_t>(std::find_if_not(
                                              value.begin(), value.end(), blank) - value.begin())));
    headers.retryAfter = value;
  }
  return size * count;
}

// Seconds as digits, however many: a number too large for any clock is
// the longest wait there is, never no wait at all.
std::optional<std::chrono::seconds> WholeSeconds(const std::string& text) {
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  constexpr long long kLongest = 1'000'000'000;  // some 30 years
  long long value = 0;
  for (const char c : text) value = std::min(kLongest, value * 10 + (c - '0'));
  return std::chrono::seconds{value};
}

extern "C" int TellWaiting(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  (*static_cast<const std::function<void()>*>(user))();
  return 0;
}

}  // namespace

struct HttpClient::Handle {
  CURL* curl = curl_easy_init();
  ~Handle() { curl_easy_cleanup(curl); }
};

HttpClient::HttpClient(HttpSettings settings)
    : settings_(std::move(settings)), handle_(std::make_unique<Handle>()) {
  const UrlParts parts = PartsOf(settings_.url);
  host_ = parts.host.empty() ? settings_.url : parts.host;
  const bool plainAllowed = settings_.allowPlainHttpOnLoopback && IsLoopback(parts.host);
  if (parts.scheme != "https" && !(parts.scheme == "http" && plainAllowed)) {
    throw FetchError("het adres " + settings_.url + " gaat niet via https", false);
  }
  protocols_ = plainAllowed ? "http,https" : "https";
  if (handle_->curl == nullptr) throw FetchError("libcurl kan niet starten", false);
}

HttpClient::~HttpClient() = default;

HttpAnswer HttpClient::Post(const std::string& form) { return Perform(settings_.url, &form); }

HttpAnswer HttpClient::Get() { return Perform(settings_.url, nullptr); }

HttpAnswer HttpClient::Get(const std::string& query) {
  return Perform(settings_.url + '?' + query, nullptr);
}

HttpAnswer HttpClient::Perform(const std::string& url, const std::string* form) {
  CURL* const curl = handle_->curl;
  Body body{{}, settings_.maxBytes};
  curl_easy_reset(curl);
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, protocols_.c_str());
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(curl, CURLOPT_POSTREDIR, static_cast<long>(CURL_REDIR_POST_ALL));
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, settings_.connectSeconds);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, settings_.totalSeconds);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, settings_.silenceSeconds);
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(settings_.maxBytes));
  curl_easy_setopt(curl, CURLOPT_USERAGENT, settings_.userAgent.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");  // whatever libcurl can decode
  if (form != nullptr) {
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, form->c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(form->size()));
  }
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  Headers headers;
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, TakeHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &headers);
  if (settings_.waiting) {
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, TellWaiting);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &settings_.waiting);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  }
  const CURLcode code = curl_easy_perform(curl);
  if (code != CURLE_OK) {
    // A time-out before the whole time was used up was the silence limit.
    double elapsed = 0;
    curl_easy_getinfo(curl, CURLINFO_TOTAL_TIME, &elapsed);
    const bool silent = elapsed + 0.5 < static_cast<double>(settings_.totalSeconds);
    throw TransportError(code, host_, silent ? settings_.silenceSeconds : settings_.totalSeconds,
                         silent);
  }
  HttpAnswer answer;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
  // Seconds are read here, whatever their size; a date is left to libcurl.
  curl_off_t retryAfter = 0;
  if (headers.retryAfter && (answer.retryAfter = WholeSeconds(*headers.retryAfter))) {
    if (*answer.retryAfter == std::chrono::seconds{0}) answer.retryAfter.reset();
  } else if (curl_easy_getinfo(curl, CURLINFO_RETRY_AFTER, &retryAfter) == CURLE_OK &&
             retryAfter > 0) {
    answer.retryAfter = std::chrono::seconds{retryAfter};
  }
  answer.body = std::move(body.text);
  return answer;
}

}  // namespace fetch
