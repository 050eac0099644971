// HTTPS GET through WinHTTP (synchronous mode).
//
// WinHTTP follows redirects itself (at most `max_redirects` in a row, never from HTTPS down to
// HTTP) and checks server certificates against the system's store. With a `ca_file` (a test's own
// authority) the system's trust is replaced for that one request: unknown roots are let through
// WinHTTP's own check, and every server certificate, redirects included, is checked here before a
// request is sent on its connection: its chain must end at that authority, and it must name the
// host (the SSL chain policy). A certificate that fails fails the request before anything of its
// answer is used.
#include <windows.h>
#include <wincrypt.h>
#include <winhttp.h>

#include <fstream>
#include <optional>
#include <iterator>
#include <memory>
#include <vector>

#include "os/http_download.h"
#include "os/win32/wide.h"
#include "os/win32/win_error.h"

namespace yx::os {
namespace {

struct InternetCloser {
  void operator()(HINTERNET h) const { WinHttpCloseHandle(h); }
};
using Internet = std::unique_ptr<void, InternetCloser>;

// WinHTTP's codes (12xxx) are in winhttp.dll's message table on Windows (wine's has none), not in
// the system's.
std::string winhttp_error_text(DWORD code) {
  std::string message;
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_FROM_SYSTEM |
          FORMAT_MESSAGE_IGNORE_INSERTS,
      GetModuleHandleW(L"winhttp.dll"), code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  if (length != 0 && buffer) {
    std::wstring_view text(buffer, length);
    while (!text.empty() && (text.back() == L' ' || text.back() == L'\r' || text.back() == L'\n' ||
                             text.back() == L'\t' || text.back() == L'\v' || text.back() == L'\f'))
      text.remove_suffix(1);
    message = win32::narrow(text);
  }
  if (buffer) LocalFree(buffer);
  if (message.empty()) message = "WinHTTP error";
  return message + " (os error " + std::to_string(code) + ")";
}

// The trust of one request: the authority of `ca_file` instead of the system's.
class PrivateTrust {
 public:
  ~PrivateTrust() {
    if (ca_) CertFreeCertificateContext(ca_);
    if (store_) CertCloseStore(store_, 0);
  }

  // Loads the first certificate of a PEM or DER file. Answers an error text or nothing.
  std::optional<std::string> load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    if (!in && !in.eof()) return "the certificate file could not be read";
    if (bytes.empty()) return "the certificate file could not be read";
    std::vector<BYTE> der(bytes.size());
    DWORD der_size = static_cast<DWORD>(der.size());
    if (CryptStringToBinaryA(bytes.data(), static_cast<DWORD>(bytes.size()), CRYPT_STRING_BASE64HEADER, der.data(),
                             &der_size, nullptr, nullptr)) {
      der.resize(der_size);
    } else {
      der.assign(bytes.begin(), bytes.end());
    }
    ca_ = CertCreateCertificateContext(X509_ASN_ENCODING, der.data(), static_cast<DWORD>(der.size()));
    if (!ca_) return "the certificate file holds no certificate";
    store_ = CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, 0, nullptr);
    if (!store_ || !CertAddCertificateContextToStore(store_, ca_, CERT_STORE_ADD_ALWAYS, nullptr))
      return "the certificate store could not be made";
    return std::nullopt;
  }

  // Why `server` is refused, or nothing when it chains to the authority and names `host`.
  std::optional<std::string> refusal(PCCERT_CONTEXT server, const std::wstring& host) const {
    CERT_CHAIN_PARA para{};
    para.cbSize = sizeof para;
    PCCERT_CHAIN_CONTEXT chain = nullptr;
    if (!CertGetCertificateChain(nullptr, server, nullptr, store_, &para, 0, nullptr, &chain))
      return "no certificate chain could be built (" + win32::hresult_text(win32::hresult_from_win32(GetLastError())) + ")";
    std::optional<std::string> reason;
    const CERT_SIMPLE_CHAIN* simple = chain->cChain > 0 ? chain->rgpChain[0] : nullptr;
    // The authority is not in the system's root store; everything else must hold.
    const DWORD tolerated = CERT_TRUST_IS_UNTRUSTED_ROOT | CERT_TRUST_REVOCATION_STATUS_UNKNOWN |
                            CERT_TRUST_IS_OFFLINE_REVOCATION;
    if (!simple || simple->cElement == 0 ||
        !CertCompareCertificate(X509_ASN_ENCODING, simple->rgpElement[simple->cElement - 1]->pCertContext->pCertInfo,
                                ca_->pCertInfo)) {
      reason = "it was not issued by the trusted authority";
    } else if (const DWORD status = chain->TrustStatus.dwErrorStatus & ~tolerated; status != 0) {
      reason = "its chain has the error status " + std::to_string(status);
    } else {
      SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl{};
      ssl.cbSize = sizeof ssl;
      ssl.dwAuthType = AUTHTYPE_SERVER;
      ssl.fdwChecks = SECURITY_FLAG_IGNORE_UNKNOWN_CA;
      ssl.pwszServerName = const_cast<wchar_t*>(host.c_str());
      CERT_CHAIN_POLICY_PARA policy{};
      policy.cbSize = sizeof policy;
      policy.pvExtraPolicyPara = &ssl;
      CERT_CHAIN_POLICY_STATUS verdict{};
      verdict.cbSize = sizeof verdict;
      if (!CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain, &policy, &verdict) || verdict.dwError != 0)
        reason = "it does not hold for " + win32::narrow(host) + " (" +
                 win32::hresult_text(static_cast<std::int32_t>(verdict.dwError)) + ")";
    }
    CertFreeCertificateChain(chain);
    return reason;
  }

 private:
  PCCERT_CONTEXT ca_ = nullptr;
  HCERTSTORE store_ = nullptr;
};

struct RequestContext {
  const PrivateTrust* trust = nullptr;
  std::wstring host;  // the requested host; HTTPS never redirects down to HTTP
  std::optional<std::string> refused;  // why a server certificate was refused
};

// The host of the request as it is now (a redirect may have changed it); the requested host where
// the request's URL cannot be read (wine does not answer WINHTTP_OPTION_URL there).
std::wstring current_host(HINTERNET request, const std::wstring& requested) {
  wchar_t url[4096] = {};
  DWORD url_size = sizeof url;
  wchar_t host[256] = {};
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  parts.lpszHostName = host;
  parts.dwHostNameLength = 256;
  if (!WinHttpQueryOption(request, WINHTTP_OPTION_URL, url, &url_size) || !WinHttpCrackUrl(url, 0, 0, &parts))
    return requested;
  return std::wstring(host, parts.dwHostNameLength);
}

// Runs before each request (the first and every redirect) is sent on its connection. A refused
// certificate only marks the request: the GET carries nothing of ours, and nothing of the answer
// is used once the mark is set.
void CALLBACK on_status(HINTERNET request, DWORD_PTR context, DWORD status, LPVOID, DWORD) {
  auto* ctx = reinterpret_cast<RequestContext*>(context);
  if (!ctx || !ctx->trust || status != WINHTTP_CALLBACK_STATUS_SENDING_REQUEST || ctx->refused) return;
  PCCERT_CONTEXT server = nullptr;
  DWORD size = sizeof server;
  const bool have_certificate = WinHttpQueryOption(request, WINHTTP_OPTION_SERVER_CERT_CONTEXT, &server, &size) && server;
  if (!have_certificate)
    ctx->refused = "the server sent no certificate";
  else
    ctx->refused = ctx->trust->refusal(server, current_host(request, ctx->host));
  if (server) CertFreeCertificateContext(server);
}

const std::string kUntrusted = "the server certificate is not trusted: ";

Failure connect_failure(std::string text) { return http_failure(HttpFailureStage::connect, std::move(text)); }
Failure setup_failure(std::string text) { return http_failure(HttpFailureStage::setup, std::move(text)); }

std::optional<std::uint64_t> content_length(HINTERNET request) {
  wchar_t text[32] = {};
  DWORD size = sizeof text;
  if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX, text, &size,
                           WINHTTP_NO_HEADER_INDEX))
    return std::nullopt;
  wchar_t* end = nullptr;
  const unsigned long long value = wcstoull(text, &end, 10);
  if (end == text) return std::nullopt;
  return value;
}

}  // namespace

Status http_get(std::string_view url, const HttpGetOptions& options, HttpBodyReceiver& receiver) {
  const std::wstring wide_url = win32::widen(url);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  parts.dwHostNameLength = static_cast<DWORD>(-1);
  parts.dwUrlPathLength = static_cast<DWORD>(-1);
  parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!WinHttpCrackUrl(wide_url.c_str(), 0, 0, &parts)) return setup_failure(winhttp_error_text(GetLastError()));
  if (parts.nScheme != INTERNET_SCHEME_HTTPS && parts.nScheme != INTERNET_SCHEME_HTTP)
    return setup_failure("unsupported URL scheme");
  // A redirect from https to http is refused by WinHTTP's default redirect policy.
  if (options.https_only && parts.nScheme != INTERNET_SCHEME_HTTPS) return setup_failure(std::string(kNotHttps));
  const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
  const std::wstring path = std::wstring(parts.lpszUrlPath, parts.dwUrlPathLength) +
                            std::wstring(parts.lpszExtraInfo ? parts.lpszExtraInfo : L"", parts.dwExtraInfoLength);

  PrivateTrust trust;
  if (options.ca_file) {
    if (auto error = trust.load(*options.ca_file)) return setup_failure(*error);
  }

  Internet session(WinHttpOpen(L"Yoxel", WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME,
                               WINHTTP_NO_PROXY_BYPASS, 0));
  if (!session) return setup_failure(winhttp_error_text(GetLastError()));
  const int connect_ms = static_cast<int>(options.connect_timeout.count() * 1000);
  const int read_ms = static_cast<int>(options.read_timeout.count() * 1000);
  if (!WinHttpSetTimeouts(session.get(), 0, connect_ms, read_ms, read_ms))
    return setup_failure(winhttp_error_text(GetLastError()));
  DWORD protocols = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2 | WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_3;
  if (!WinHttpSetOption(session.get(), WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols, sizeof protocols)) {
    protocols = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2;  // systems without TLS 1.3
    WinHttpSetOption(session.get(), WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols, sizeof protocols);
  }

  Internet connection(WinHttpConnect(session.get(), host.c_str(), parts.nPort, 0));
  if (!connection) return connect_failure(winhttp_error_text(GetLastError()));

  const DWORD secure = parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0;
  Internet request_handle(WinHttpOpenRequest(connection.get(), L"GET", path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                             WINHTTP_DEFAULT_ACCEPT_TYPES, secure));
  if (!request_handle) return connect_failure(winhttp_error_text(GetLastError()));
  HINTERNET request = request_handle.get();
  RequestContext context{options.ca_file ? &trust : nullptr, host, std::nullopt};

  DWORD redirects = static_cast<DWORD>(options.max_redirects < 0 ? 0 : options.max_redirects);
  WinHttpSetOption(request, WINHTTP_OPTION_MAX_HTTP_AUTOMATIC_REDIRECTS, &redirects, sizeof redirects);
  if (options.ca_file && secure) {
    DWORD flags = SECURITY_FLAG_IGNORE_UNKNOWN_CA;
    WinHttpSetOption(request, WINHTTP_OPTION_SECURITY_FLAGS, &flags, sizeof flags);
    WinHttpSetStatusCallback(request, &on_status, WINHTTP_CALLBACK_FLAG_SEND_REQUEST, 0);
  }

  if (!WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0,
                          reinterpret_cast<DWORD_PTR>(&context)) ||
      !WinHttpReceiveResponse(request, nullptr)) {
    const DWORD error = GetLastError();
    if (context.refused) return connect_failure(kUntrusted + *context.refused);
    return connect_failure(winhttp_error_text(error));
  }
  if (context.refused) return connect_failure(kUntrusted + *context.refused);

  DWORD status = 0;
  DWORD status_size = sizeof status;
  if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                           &status, &status_size, WINHTTP_NO_HEADER_INDEX))
    return (connect_failure(winhttp_error_text(GetLastError())));
  const HttpResponseHead head{static_cast<int>(status), content_length(request)};
  if (auto accepted = receiver.on_head(head); !accepted)
    return http_failure(HttpFailureStage::receiver, accepted.error());

  std::vector<std::byte> buffer(64 * 1024);
  std::uint64_t received = 0;
  for (;;) {
    DWORD got = 0;
    if (!WinHttpReadData(request, buffer.data(), static_cast<DWORD>(buffer.size()), &got))
      return http_failure(HttpFailureStage::body, winhttp_error_text(GetLastError()));
    if (got == 0) break;
    received += got;
    if (auto taken = receiver.on_body(std::span(buffer.data(), got)); !taken)
      return http_failure(HttpFailureStage::receiver, taken.error());
  }
  // WinHTTP ends a body that the server cut off like a complete one.
  if (head.content_length && received < *head.content_length)
    return http_failure(HttpFailureStage::body, "the connection closed after " + std::to_string(received) +
                                                          " of " + std::to_string(*head.content_length) + " bytes");
  return {};
}

}  // namespace yx::os
