#include "http_client.h"

#include <curl/curl.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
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
FetchError TransportError(CURLcode code, const std::string& host, long seconds, bool silent,
                          long elapsed) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
      return {"kan de naam " + host + " niet opzoeken (geen netwerk?)", true};
    case CURLE_COULDNT_CONNECT:
      return {"geen verbinding met " + host + " (geen netwerk?)", true};
    case CURLE_OPERATION_TIMEDOUT:
      return {host + (silent ? " zweeg " : " gaf niet binnen ") + std::to_string(seconds) +
                  (seconds == 1 ? " seconde" : " seconden") + (silent ? " lang" : " antwoord") +
                  // A silence after a slow start: how long the whole request took.
                  (silent && elapsed > seconds + 1
                       ? " (de vraag liep " + std::to_string(elapsed) + " seconden)"
                       : std::string()),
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

// The headers of the last response of a request that matter here (a
// redirect's own are replaced by the next one's).
struct Headers {
  std::optional<std::string> retryAfter;
  std::string encoding;  // Content-Encoding, lower case
};

// A header's value when `line` is that header (name in any case).
std::optional<std::string> HeaderValue(std::string_view line, std::string_view name) {
  if (line.size() <= name.size() + 1 || line[name.size()] != ':' ||
      !std::equal(name.begin(), name.end(), line.begin(), [](char a, char b) {
        return a == std::tolower(static_cast<unsigned char>(b));
      })) {
    return std::nullopt;
  }
  std::string value(line.substr(name.size() + 1));
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!value.empty() && blank(value.back())) value.pop_back();
  value.erase(0, static_cast<std::size_t>(std::find_if_not(value.begin(), value.end(), blank) -
                                          value.begin()));
  return value;
}

// A gzip body unpacked whole: a stream that stops before its end, or holds
// what is not gzip, is damaged; one that unpacks past `maxBytes` is too
// large.
std::string Gunzip(const std::string& packed, std::size_t maxBytes, const std::string& host) {
  z_stream stream{};
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) throw FetchError("zlib kan niet starten", false);
  std::string text;
  char block[1 << 16];
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  stream.avail_in = static_cast<uInt>(packed.size());
  int status = Z_OK;
  while (status == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(block);
    stream.avail_out = sizeof block;
    status = inflate(&stream, Z_NO_FLUSH);
    text.append(block, sizeof block - stream.avail_out);
    if (text.size() > maxBytes) status = Z_MEM_ERROR;
  }
  inflateEnd(&stream);
  if (status == Z_MEM_ERROR) throw FetchError("het antwoord van " + host + " is onverwacht groot", false);
  if (status != Z_STREAM_END) {
    throw FetchError("het antwoord van " + host + " is beschadigd: het gecomprimeerde antwoord laat "
                     "zich niet (helemaal) uitpakken",
                     true);
  }
  return text;
}

extern "C" std::size_t TakeHeader(char* data, std::size_t size, std::size_t count, void* user) {
  Headers& headers = *static_cast<Headers*>(user);
  const std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) headers = {};  // a new response begins
  if (auto value = HeaderValue(line, "retry-after")) headers.retryAfter = std::move(value);
  if (auto value = HeaderValue(line, "content-encoding")) {
    for (char& c : *value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    headers.encoding = std::move(*value);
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
  // gzip asked for, and unpacked here, so that a stream cut short is
  // known as damaged (libcurl passes on what it unpacked so far).
  curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "gzip");
  curl_easy_setopt(curl, CURLOPT_HTTP_CONTENT_DECODING, 0L);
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
                         silent, std::lround(elapsed));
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
  if (body.text.empty()) {
    // Nothing to unpack, whatever the headers say.
  } else if (headers.encoding == "gzip" || headers.encoding == "x-gzip") {
    answer.body = Gunzip(body.text, settings_.maxBytes, host_);
  } else if (headers.encoding.empty() || headers.encoding == "identity") {
    answer.body = std::move(body.text);
  } else {
    throw FetchError("het antwoord van " + host_ + " is gecomprimeerd met " + headers.encoding +
                         ", dat niet gevraagd is",
                     false);
  }
  return answer;
}

}  // namespace fetch
