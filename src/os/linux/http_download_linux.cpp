// HTTPS GET through libcurl's easy interface.
#include <curl/curl.h>

#include <cctype>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <mutex>

#include "os/http_download.h"

namespace yx::os {
namespace {

// Shared state of one http_get call: both callbacks get it as their user pointer, and http_get
// reads it after the transfer to choose the result. It holds the receiver by reference, so the
// receiver must outlive the transfer.
struct Transfer {
  explicit Transfer(HttpBodyReceiver& r) : receiver(r) {}
  HttpBodyReceiver& receiver;
  // Set before on_head runs, so the receiver gets at most one head; afterwards it also separates
  // body failures from connect failures.
  bool head_delivered = false;
  // The receiver's own error text, kept because libcurl would report the stopped transfer only as
  // a write error.
  std::optional<std::string> receiver_failure;
  // The head being read: libcurl hands every response's header lines, redirects included.
  HttpResponseHead head{0, std::nullopt};
  bool has_location = false;
};

// Only `line` is lowered, so `prefix` must be given in lower case.
bool starts_with_nocase(std::string_view line, std::string_view prefix) {
  if (line.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(line[i])) != prefix[i]) return false;
  return true;
}

// Reads each response's status line and the headers that matter, and hands the receiver the head
// of the final response: one that is neither informational nor a redirect libcurl will follow.
size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const size_t n = size * count;
  std::string_view line(data, n);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  // A status line starts a new head, dropping what an earlier redirect or 1xx response left. In
  // "HTTP/1.1 200 OK" the space is at 8, so the three characters from 9 give 200; without a space
  // the status is 0, which never counts as final.
  if (starts_with_nocase(line, "http/")) {
    const auto space = line.find(' ');
    t.head = {space == std::string_view::npos ? 0 : std::atoi(std::string(line.substr(space + 1, 3)).c_str()),
              std::nullopt};
    t.has_location = false;
  } else if (starts_with_nocase(line, "content-length:")) {
    const std::string value(line.substr(15));
    char* end = nullptr;
    const unsigned long long length = std::strtoull(value.c_str(), &end, 10);
    // When no digits were read, `end` stays at the start and the length remains unset rather than
    // becoming 0.
    if (end != value.c_str()) t.head.content_length = length;
  } else if (starts_with_nocase(line, "location:")) {
    t.has_location = true;
  } else if (line.empty()) {
    // The blank line ends a head. A 301 with Location is passed over, while a 301 without one, or
    // a 304, is final; 100 fails the 200 test.
    const int status = t.head.status;
    const bool followed = status >= 300 && status <= 399 && status != 304 && t.has_location;
    if (status >= 200 && !followed && !t.head_delivered) {
      t.head_delivered = true;
      if (auto s = t.receiver.on_head(t.head); !s) {
        t.receiver_failure = s.error();
        return 0;  // stops the transfer
      }
    }
  }
  // The full count, line ending included: libcurl takes any other number as an error.
  return n;
}

size_t on_write(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const size_t n = size * count;
  if (n == 0) return 0;  // nothing to hand on
  if (auto s = t.receiver.on_body({reinterpret_cast<const std::byte*>(data), n}); !s) {
    t.receiver_failure = s.error();
    return 0;  // stops the transfer
  }
  return n;
}

}  // namespace

// A 404 reaches the receiver like a 200 and the call still succeeds, since libcurl is not told to
// fail on HTTP error statuses.
Status http_get(std::string_view url, const HttpGetOptions& options,
                                    HttpBodyReceiver& receiver) {
  static std::once_flag global_init;
  std::call_once(global_init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

  if (options.https_only && !starts_with_nocase(url, "https://"))
    return http_failure(HttpFailureStage::setup, std::string(kNotHttps));

  std::unique_ptr<CURL, void (*)(CURL*)> easy(curl_easy_init(), &curl_easy_cleanup);
  if (!easy) return http_failure(HttpFailureStage::setup, "the HTTP client could not be created");

  char error_text[CURL_ERROR_SIZE] = {};
  Transfer transfer(receiver);
  const std::string url_text(url);
  CURLcode rc = CURLE_OK;
  // Keeps the first error and skips later options, so one check after the last is enough. The
  // value goes through a variadic call, hence the exact long and pointer types.
  const auto set = [&](CURLoption option, auto value) {
    if (rc == CURLE_OK) rc = curl_easy_setopt(easy.get(), option, value);
  };
  set(CURLOPT_ERRORBUFFER, error_text);
  set(CURLOPT_URL, url_text.c_str());
  set(CURLOPT_NOSIGNAL, 1L);
  // The same list governs redirects, so an https_only request cannot be led on to plain http.
  const char* protocols = options.https_only ? "https" : "https,http";
  set(CURLOPT_PROTOCOLS_STR, protocols);
  set(CURLOPT_REDIR_PROTOCOLS_STR, protocols);
  set(CURLOPT_FOLLOWLOCATION, 1L);
  set(CURLOPT_MAXREDIRS, options.max_redirects);
  set(CURLOPT_CONNECTTIMEOUT, static_cast<long>(options.connect_timeout.count()));
  // A read time-out in libcurl's terms: fewer than 1 byte per second for this many seconds.
  set(CURLOPT_LOW_SPEED_LIMIT, 1L);
  set(CURLOPT_LOW_SPEED_TIME, static_cast<long>(options.read_timeout.count()));
  set(CURLOPT_SSL_VERIFYPEER, 1L);
  set(CURLOPT_SSL_VERIFYHOST, 2L);
  const std::string ca_file = options.ca_file ? options.ca_file->string() : std::string();
  if (options.ca_file) set(CURLOPT_CAINFO, ca_file.c_str());
  set(CURLOPT_WRITEFUNCTION, &on_write);
  set(CURLOPT_WRITEDATA, &transfer);
  set(CURLOPT_HEADERFUNCTION, &on_header);
  set(CURLOPT_HEADERDATA, &transfer);
  if (rc != CURLE_OK) return http_failure(HttpFailureStage::setup, curl_easy_strerror(rc));

  rc = curl_easy_perform(easy.get());
  // Tested before `rc`, which is also an error when a callback stopped the transfer.
  if (transfer.receiver_failure) return http_failure(HttpFailureStage::receiver, *transfer.receiver_failure);
  if (rc == CURLE_OK && transfer.head_delivered) return {};
  if (rc == CURLE_OK) return http_failure(HttpFailureStage::connect, "the response had no final head");
  std::string text = error_text[0] != '\0' ? error_text : curl_easy_strerror(rc);
  return http_failure(transfer.head_delivered ? HttpFailureStage::body : HttpFailureStage::connect, std::move(text));
}

}  // namespace yx::os
