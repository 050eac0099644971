// The WinHTTP download against the loopback model host (tests/dictation/model_host.py), started by
// the model_host fixture with its own authority and a certificate for "localhost".
//
// Wine differs from Windows here: a certificate that no trusted authority signed fails with
// 12157 (ERROR_WINHTTP_SECURE_CHANNEL_ERROR) instead of 12175, and names that are IP addresses are
// not matched; the tests check the stage of a failure, not its code.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <vector>

#include "os/http_download.h"

namespace yx::os {
namespace {

// The fixture's folder, as wine maps the host's file system to drive Z:.
std::filesystem::path fixture_file(const char* name) {
  // With the variable set to /tmp/host, the name "ca.pem" becomes Z:\tmp\host\ca.pem. If it is not
  // set the path is empty, and SetUp fails the test before any request is made.
  const char* dir = std::getenv("YX_MODEL_HOST_DIR");
  if (!dir) return {};
  std::string windows = std::string("Z:") + dir + "/" + name;
  for (char& c : windows)
    if (c == '/') c = '\\';
  return windows;
}

// The port is read again on each call. The host is spelt "localhost" because that is the name in
// the certificate; a numeric address would fail the name check.
std::string base_url() {
  std::ifstream in(fixture_file("port.txt"));
  std::string port;
  in >> port;
  return "https://localhost:" + port;
}

// Records what http_get delivers: each head, the joined body and the number of pieces. It can also
// refuse a piece, to play a receiver that cannot store more.
struct Collector : HttpBodyReceiver {
  std::vector<HttpResponseHead> heads;
  std::string body;
  std::size_t pieces = 0;
  // The largest value means that no piece is refused.
  std::size_t refuse_after = SIZE_MAX;

  Status on_head(const HttpResponseHead& head) override {
    heads.push_back(head);
    return {};
  }
  Status on_body(std::span<const std::byte> piece) override {
    // A piece without bytes must not be delivered.
    EXPECT_FALSE(piece.empty());
    body.append(reinterpret_cast<const char*>(piece.data()), piece.size());
    // The count is raised before the comparison: with refuse_after = 1 the first piece gives 1 > 1
    // and passes, the second gives 2 > 1 and is refused. The refused piece is already in the body
    // and in the count.
    if (++pieces > refuse_after) return fail("disk full");
    return {};
  }
};

// Must produce the same bytes and length as the host serves. Byte i is (7 * i + 3) % 251, so it
// runs 3, 10, 17 and repeats after 251 bytes. Blocks of 4096 bytes are no multiple of that, so
// swapped blocks would differ.
std::string model_body() {
  std::string body(300000, '\0');
  for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>((7 * i + 3) % 251);
  return body;
}

// Gives each test options that trust the fixture's authority; a test changes its own copy to
// provoke a failure.
class HttpDownloadWin : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test's body from running, so a missing host is reported
    // once and clearly.
    ASSERT_NE(std::getenv("YX_MODEL_HOST_DIR"), nullptr) << "run through ctest: the model host fixture is missing";
    options.ca_file = fixture_file("ca.pem");
  }
  HttpGetOptions options;
};

TEST_F(HttpDownloadWin, StreamsTheBodyAfterTheFinalHeadAcrossRedirects) {
  for (const char* scenario : {"ok", "redirect-3"}) {
    Collector got;
    auto failure = http_get(base_url() + "/" + scenario + "/resolve/main/ggml-tiny.bin", options, got);
    ASSERT_TRUE(failure.ok()) << failure.error();
    // One head even after three redirects: the intermediate answers stay inside http_get. The size
    // is asserted first because heads[0] is read next.
    ASSERT_EQ(got.heads.size(), 1u);
    EXPECT_EQ(got.heads[0].status, 200);
    EXPECT_EQ(got.heads[0].content_length, std::optional<std::uint64_t>(300000));
    // Compared inside EXPECT_TRUE, so that a mismatch prints the scenario and not 300,000 bytes.
    EXPECT_TRUE(got.body == model_body()) << scenario;
  }
}

// The result tells only whether the transfer worked. A caller has to look at the head's status
// before it takes the body for the file it asked for.
TEST_F(HttpDownloadWin, AnErrorStatusIsAHeadNotAFailure) {
  Collector got;
  auto failure = http_get(base_url() + "/missing/resolve/main/ggml-tiny.bin", options, got);
  ASSERT_TRUE(failure.ok()) << failure.error();
  ASSERT_EQ(got.heads.size(), 1u);
  EXPECT_EQ(got.heads[0].status, 404);
}

TEST_F(HttpDownloadWin, TooManyRedirectsFailBeforeAnyHead) {
  // One fewer than the three redirects of the scenario, so the limit is met on the last hop.
  options.max_redirects = 2;
  Collector got;
  auto failure = http_get(base_url() + "/redirect-3/resolve/main/ggml-tiny.bin", options, got);
  ASSERT_FALSE(failure.ok());
  EXPECT_EQ(http_failure_stage(failure), HttpFailureStage::connect);
  EXPECT_TRUE(got.heads.empty());
}

// The head and part of the body have already reached the receiver when the connection ends early.
// Whoever stores the pieces must therefore discard them on failure.
TEST_F(HttpDownloadWin, ABodyCutShortOfItsLengthFailsInTheBodyStage) {
  Collector got;
  auto failure = http_get(base_url() + "/cut/resolve/main/ggml-tiny.bin", options, got);
  ASSERT_FALSE(failure.ok());
  EXPECT_EQ(http_failure_stage(failure), HttpFailureStage::body) << failure.error();
  EXPECT_EQ(got.heads.size(), 1u);
  EXPECT_LT(got.body.size(), 300000u);
}

// The receiver's own text must come back unchanged, under a stage that sets it apart from network
// trouble. Exactly two pieces show that nothing more was delivered after the refusal.
TEST_F(HttpDownloadWin, TheReceiversRefusalStopsTheTransferWithItsOwnText) {
  Collector got;
  got.refuse_after = 1;
  auto failure = http_get(base_url() + "/ok/resolve/main/ggml-tiny.bin", options, got);
  ASSERT_FALSE(failure.ok());
  EXPECT_EQ(http_failure_stage(failure), HttpFailureStage::receiver);
  EXPECT_EQ(failure.error(), "disk full");
  EXPECT_EQ(got.pieces, 2u);
}

TEST_F(HttpDownloadWin, AServerThatTheTrustedAuthorityDidNotSignIsRefused) {
  const struct {
    std::optional<std::filesystem::path> ca;
    std::string text_start;
  } cases[] = {
      {fixture_file("other-ca.pem"), "the server certificate is not trusted: it was not issued by the trusted authority"},
      {std::nullopt, ""},  // the system's store: WinHTTP's own refusal
  };
  for (const auto& c : cases) {
    options.ca_file = c.ca;
    Collector got;
    auto failure = http_get(base_url() + "/ok/resolve/main/ggml-tiny.bin", options, got);
    ASSERT_FALSE(failure.ok());
    EXPECT_EQ(http_failure_stage(failure), HttpFailureStage::connect) << failure.error();
    // A search with rfind from position 0 can match only at the start, so this compares the
    // beginning of the message and leaves its end open.
    EXPECT_EQ(failure.error().rfind(c.text_start, 0), 0u) << failure.error();
    EXPECT_TRUE(got.heads.empty());
    EXPECT_TRUE(got.body.empty());
  }
}

// The authority is the trusted one here, so only the name in the address can cause the refusal.
TEST_F(HttpDownloadWin, AServerCertificateForAnotherNameIsRefused) {
  std::string url = base_url();
  url.replace(url.find("localhost"), 9, "127.0.0.1");  // the certificate names only "localhost"
  Collector got;
  auto failure = http_get(url + "/ok/resolve/main/ggml-tiny.bin", options, got);
  ASSERT_FALSE(failure.ok());
  EXPECT_EQ(http_failure_stage(failure), HttpFailureStage::connect) << failure.error();
  EXPECT_TRUE(got.heads.empty());
}

TEST_F(HttpDownloadWin, AClosedPortAndABadUrlAreConnectAndSetupFailures) {
  Collector got;
  auto closed = http_get("https://localhost:1/x", options, got);
  ASSERT_FALSE(closed.ok());
  EXPECT_EQ(http_failure_stage(closed), HttpFailureStage::connect);
  // 12029 is ERROR_WINHTTP_CANNOT_CONNECT; its number must appear in the message.
  EXPECT_NE(closed.error().find("(os error 12029)"), std::string::npos) << closed.error();
  auto bad = http_get("ftp://localhost/x", options, got);
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(http_failure_stage(bad), HttpFailureStage::setup);
}

// Nothing answers on port 1, as the test above shows with a failure in the connect stage. The
// setup stage here therefore proves that the scheme was refused before any attempt to connect.
TEST_F(HttpDownloadWin, HttpsOnlyRefusesAPlainHttpAddressBeforeConnecting) {
  Collector got;
  auto only = options;
  only.https_only = true;
  auto plain = http_get("http://localhost:1/x", only, got);
  ASSERT_FALSE(plain.ok());
  EXPECT_EQ(http_failure_stage(plain), HttpFailureStage::setup);
  EXPECT_EQ(plain.error(), kNotHttps);
}

}  // namespace
}  // namespace yx::os
