// A streaming HTTPS GET: the final response's head, then its body piece by piece.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/result.h"

namespace yx::os {

struct HttpGetOptions {
  std::chrono::seconds connect_timeout{20};
  // The longest wait for the response head or for the next piece of the body; no limit on the
  // whole transfer.
  std::chrono::seconds read_timeout{30};
  long max_redirects = 10;  // followed in a row
  // Certificates to trust instead of the system's (a test's own authority). Verification of the
  // peer and of its host name is always on.
  std::optional<std::filesystem::path> ca_file;
  // Only https: the address and every redirect. An address of another scheme fails in the setup
  // stage with kNotHttps before any connection; a redirect to one fails in the connect stage.
  bool https_only = false;
};

inline constexpr std::string_view kNotHttps = "the address is not an https address";

struct HttpResponseHead {
  int status;                                  // of the final response, after redirects
  std::optional<std::uint64_t> content_length; // when the response states the body's length
};

// What a transfer hands its data to. Both calls run on the thread that called http_get.
class HttpBodyReceiver {
 public:
  virtual ~HttpBodyReceiver() = default;
  // The final response's head, exactly once per successful exchange, before any body piece.
  // A failure stops the transfer and becomes its answer.
  virtual Status on_head(const HttpResponseHead& head) = 0;
  // One non-empty piece of the body. A failure stops the transfer and becomes its answer.
  virtual Status on_body(std::span<const std::byte> piece) = 0;
};

// Where a transfer failed: the code of its failure.
enum class HttpFailureStage {
  setup = 1,  // the client could not be built
  connect,    // no response head: connection, TLS, redirects, time-out
  body,       // the body broke off or stalled after the head
  receiver,   // the receiver refused; the text is the receiver's own
};

// GET of `url` with no headers or body of the caller's own, following redirects. Blocks until the
// body has ended or the transfer failed. A failure's text is the client's description or the
// receiver's text; its code is the HttpFailureStage (http_failure_stage).
Status http_get(std::string_view url, const HttpGetOptions& options, HttpBodyReceiver& receiver);

inline HttpFailureStage http_failure_stage(const Status& failed) {
  return static_cast<HttpFailureStage>(failed.code());
}

inline Failure http_failure(HttpFailureStage stage, std::string text) {
  return fail(std::move(text), static_cast<int>(stage));
}

}  // namespace yx::os
