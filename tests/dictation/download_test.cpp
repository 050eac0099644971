// Model installs from a loopback HTTPS host with a throwaway certificate authority.
#include "dictation/download.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>

#include "support/child_process.h"
#include "dictation/dictation.h"
#include "dictation/dictation_commands.h"
#include "fake_audio_host.h"
#include "support/recording_responder.h"
#include "support/fake_app.h"
#include "os/sha256.h"
#include "support/temp_dir.h"

namespace yx::dictation {
namespace {

using test::ChildProcess;
using test::FakeApp;
using test::TempDir;

// 3,670,016 bytes: the body crosses the 1, 2 and 3 MiB marks and ends half a MiB after the last
// one, which the progress test counts on.
constexpr std::uint64_t kBodySize = 3 * 1024 * 1024 + 512 * 1024;  // 3.5 MiB
const std::string kTestDir = YX_TEST_DIR;

std::string body_digest() {
  std::vector<std::byte> body(kBodySize);
  // The host has to serve this same sequence or no install would pass its digest check. It starts
  // 3, 10, 17 and wraps at 251: byte 36 is (252 + 3) % 251 = 4.
  for (std::uint64_t i = 0; i < kBodySize; ++i) body[i] = static_cast<std::byte>((7 * i + 3) % 251);
  os::Sha256 sha;
  sha.update(body);
  return digest_hex(sha.finish());
}

std::string read_file(const std::filesystem::path& p) {
  // A file that can't be opened reads as an empty string, so callers compare the size or the
  // content rather than expect an error.
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The certificates, the host process, its port and the digest are made once and shared by the
// whole suite; the home folder, the application and the record of running downloads are new for
// each test, so no test sees another's installed files.
class ModelDownload : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    certs_ = new TempDir;
    // The certificates must exist before the host starts, since its command line names two of
    // them; the release file's path lies in the same folder.
    ASSERT_EQ(std::system((kTestDir + "/make_test_ca.sh " + certs_->path().string()).c_str()), 0);
    host_ = new ChildProcess({"python3", kTestDir + "/model_host.py", "--cert",
                              (certs_->path() / "server.pem").string(), "--key",
                              (certs_->path() / "server.key").string(), "--size", std::to_string(kBodySize),
                              "--release-file", release_file().string()});
    // The host's first output line is its port. Waiting for that line also keeps the tests from
    // connecting before the host has come up.
    port_ = host_->read_line();
    ASSERT_FALSE(port_.empty()) << "the loopback model host did not start";
    digest_ = new std::string(body_digest());
  }
  static void TearDownTestSuite() {
    // The host goes before the folder that holds its certificate, key and release file. Deleting a
    // null pointer does nothing, so this also works when the setup stopped half way.
    delete host_;
    delete certs_;
    delete digest_;
  }

  // The test catalogue: the real ids and files, the loopback body's size and digest.
  std::array<SpeechModel, 3> catalogue() const {
    // This is a copy, so the real table keeps its values. Ids stay as they are, and with them the
    // file names the tests look for.
    auto rows = kModelCatalogue;
    for (auto& row : rows) {
      row.bytes = kBodySize;
      row.sha256 = *digest_;
    }
    return rows;
  }

  ModelSource source(const std::string& scenario) const {
    // The scenario is the first part of the path and picks how the host behaves. The second member
    // is the authority file that makes the host's certificate acceptable.
    return {"https://127.0.0.1:" + port_ + "/" + scenario + "/resolve/main", certs_->path() / "ca.pem"};
  }

  // Returns only when the install has ended, so the tests may look at the files right after it.
  // Calls within one test share downloads_, which is what lets a second install of the same model
  // be refused.
  Status install(const std::string& id, const std::string& scenario) {
    auto rows = catalogue();
    return install_model_from(app_, downloads_, id, rows, source(scenario));
  }

  // Only builds the path and never creates the folder, so a test can use it to check that the
  // folder does not exist.
  std::filesystem::path models() const { return home_.path() / "whisper-models"; }

  // Once this file exists, the "held" scenario lets its download end.
  static std::filesystem::path release_file() { return certs_->path() / "release"; }

  TempDir home_;
  FakeApp app_{home_.path()};
  Downloads downloads_;
  static TempDir* certs_;
  static ChildProcess* host_;
  static std::string port_;
  static std::string* digest_;
};

TempDir* ModelDownload::certs_ = nullptr;
ChildProcess* ModelDownload::host_ = nullptr;
std::string ModelDownload::port_;
std::string* ModelDownload::digest_ = nullptr;

TEST_F(ModelDownload, InstallsVerifiedFileWithProgressEveryMebibyte) {
  // The install in the message runs only when the first one failed, because the streamed part of
  // an assertion is not evaluated on success.
  ASSERT_TRUE(install("tiny", "ok").ok()) << install("tiny", "ok").error();
  const auto model = read_file(models() / "ggml-tiny.bin");
  EXPECT_EQ(model.size(), kBodySize);
  // Byte 1000 is 7003 % 251 = 226. The cast is needed where char is signed, as 226 would otherwise
  // compare as a negative number.
  EXPECT_EQ(static_cast<unsigned char>(model[1000]), (7 * 1000 + 3) % 251);
  EXPECT_FALSE(std::filesystem::exists(models() / "ggml-tiny.part"));

  const auto events = app_.events();
  ASSERT_EQ(events.size(), 4u);  // at about 1, 2 and 3 MiB, then the final one
  std::uint64_t last = 0;
  for (std::size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].first, "vl://dictation-download");
    // rfind with position 0 tests for a prefix. Comparing the text before parsing it also fixes
    // the order of the keys.
    EXPECT_EQ(events[i].second.rfind("{\"id\":\"tiny\",\"received\":", 0), 0u) << events[i].second;
    const auto payload = nlohmann::ordered_json::parse(events[i].second);
    const std::uint64_t received = payload["received"];
    EXPECT_EQ(payload["total"], kBodySize);
    // The last event is exempt from the minimum step: it reports the end of the body, which may
    // come only about half a MiB after the third event.
    if (i + 1 < events.size()) {
      EXPECT_GE(received - last, kProgressStep);
    }
    EXPECT_DOUBLE_EQ(payload["fraction"].get<double>(), static_cast<double>(received) / kBodySize);
    last = received;
  }
  EXPECT_EQ(events.back().second, "{\"id\":\"tiny\",\"received\":3670016,\"total\":3670016,\"fraction\":1.0}");

  // Installed already: success at once, no request (this address would fail) and no event.
  ASSERT_TRUE(install("tiny", "missing").ok());
  EXPECT_EQ(app_.events().size(), 4u);
}

TEST_F(ModelDownload, FollowsRedirectsUpToTen) {
  ASSERT_TRUE(install("base", "redirect-10").ok());
  EXPECT_EQ(read_file(models() / "ggml-base.bin").size(), kBodySize);
  // A different model from the one above: "base" is installed by now and would succeed at once
  // without following a single redirect.
  auto too_many = install("small", "redirect-11");
  ASSERT_FALSE(too_many.ok());
  EXPECT_EQ(too_many.error().rfind("could not reach the model host: ", 0), 0u) << too_many.error();
}

TEST_F(ModelDownload, EveryFailureNamesItsCauseAndLeavesNoFile) {
  // Creates the folder, because the leftover file written in the loop below can't be opened in a
  // folder that does not exist.
  ASSERT_TRUE(models_dir(app_).ok());
  const std::string n = std::to_string(kBodySize);
  // With 3,670,016 bytes expected, "wronglength" reports 3,670,017 and "short" 3,669,916.
  // "nolength" can only say "more than", as no total is known when the limit is passed.
  struct Case {
    const char* scenario;
    std::string text;  // whole text, or a prefix when it ends in ": "
  } cases[] = {
      {"missing", "model download failed: HTTP 404 Not Found"},
      {"oddstatus", "model download failed: HTTP 599 <unknown status code>"},
      {"wronglength", "the download did not match the expected size (" + std::to_string(kBodySize + 1) + " of " + n + " bytes)"},
      {"nolength", "the download did not match the expected size (more than " + n + " bytes)"},
      {"short", "the download did not match the expected size (" + std::to_string(kBodySize - 100) + " of " + n + " bytes)"},
      {"corrupt", "the downloaded model failed its integrity check"},
      {"cut", "the download was interrupted: "},
  };
  // Each round installs the same model again. That works only because a failure leaves neither an
  // installed file, which would turn the next round into an instant success, nor a claim that the
  // model is still downloading.
  for (const auto& c : cases) {
    // A leftover of an earlier attempt is removed by the failure too.
    std::ofstream(models() / "ggml-tiny.part") << "leftover";
    auto status = install("tiny", c.scenario);
    ASSERT_FALSE(status.ok()) << c.scenario;
    if (c.text.ends_with(": "))
      EXPECT_EQ(status.error().rfind(c.text, 0), 0u) << c.scenario << ": " << status.error();
    else
      EXPECT_EQ(status.error(), c.text) << c.scenario;
    EXPECT_FALSE(std::filesystem::exists(models() / "ggml-tiny.part")) << c.scenario;
    EXPECT_FALSE(std::filesystem::exists(models() / "ggml-tiny.bin")) << c.scenario;
  }
  // The body of "corrupt" passed 1 MiB before it failed: events were sent, none for the failure.
  const auto events = app_.events();
  EXPECT_FALSE(events.empty());
  // A fraction of 1.0 therefore stands for a verified file: "corrupt" delivers the full size, yet
  // its last event stays below 1.
  for (const auto& e : events) EXPECT_LT(nlohmann::json::parse(e.second)["fraction"].get<double>(), 1.0);
}

TEST_F(ModelDownload, UnreachableHostAndUntrustedCertificate) {
  auto rows = catalogue();
  // Nothing is expected to listen on port 1, so the connection itself fails before certificates
  // matter.
  auto closed = install_model_from(app_, downloads_, "tiny", rows, {"https://127.0.0.1:1/ok/resolve/main", std::nullopt});
  ASSERT_FALSE(closed.ok());
  EXPECT_EQ(closed.error().rfind("could not reach the model host: ", 0), 0u) << closed.error();
  // The system's authorities do not know the test's: verification refuses the host.
  auto untrusted = install_model_from(app_, downloads_, "tiny", rows, {source("ok").base_url, std::nullopt});
  ASSERT_FALSE(untrusted.ok());
  EXPECT_EQ(untrusted.error().rfind("could not reach the model host: ", 0), 0u) << untrusted.error();
  EXPECT_FALSE(std::filesystem::exists(models() / "ggml-tiny.part"));
}

// A pool of one worker, as on a one-core machine: a download the host holds open occupies no
// worker, so the model list and a recording still answer meanwhile.
TEST_F(ModelDownload, ADownloadInProgressHoldsNoWorker) {
  // Locals are destroyed in reverse order, so the worker pool ends before the commands, the
  // dictation and the audio layer that its work uses.
  testing::FakeHost audio;
  Dictation dictation(audio, source("held"));
  platform::CommandRegistry commands;
  add_dictation_commands(commands, dictation);
  platform::WorkerPool one_worker(1);
  std::filesystem::create_directories(models());
  // The content doesn't matter, since the recording below is cancelled and the file is never used
  // to transcribe.
  std::ofstream(models() / "ggml-tiny.bin") << "a model is installed";

  auto send = [&](const char* name, const char* json) {
    return test::dispatch_json(commands, one_worker, app_, name, "panel", json);
  };
  // This local hides the fixture's install method and holds the pending reply. It is sent first so
  // that the two commands after it meet a download already under way.
  auto install = send("dictation_install_model", R"({"id":"base"})");
  // The time limit turns a blocked worker into a failed assertion instead of a test that hangs.
  auto listed = send("dictation_models", "{}")->wait(std::chrono::seconds(5));
  auto started = send("dictation_start", "{}")->wait(std::chrono::seconds(5));
  // Checked before the release file is written: had the download already ended, the two quick
  // answers would prove nothing.
  EXPECT_FALSE(install->now().has_value()) << "the download ended early";

  ASSERT_TRUE(listed.has_value()) << "the model list waited for the download";
  EXPECT_TRUE(listed->resolved) << listed->text;
  EXPECT_NE(listed->text.find(R"({"id":"tiny","label":)"), std::string::npos) << listed->text;
  ASSERT_TRUE(started.has_value()) << "the recording waited for the download";
  EXPECT_TRUE(started->resolved) << started->text;
  EXPECT_TRUE(send("dictation_cancel", "{}")->wait().has_value());

  std::ofstream(release_file()) << "go";
  auto ended = install->wait(std::chrono::seconds(30));
  ASSERT_TRUE(ended.has_value());
  // This install goes through the command, which uses the real catalogue, so the host's 3,670,016
  // bytes can't match the 147,951,465 of "base". The size error thus shows that the download ran
  // to its end.
  EXPECT_EQ(ended->text.rfind("the download did not match the expected size", 0), 0u) << ended->text;
  // The folder is shared by the suite, and a release file left behind would let a later "held"
  // download end at once.
  std::filesystem::remove(release_file());
}

TEST_F(ModelDownload, OneInstallPerModelAtATime) {
  Status first;
  std::thread running([&] { first = install("tiny", "slow"); });
  // Gives the first install time to register itself while staying well inside the host's pause, so
  // the second call meets a running download.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the host pauses for a second
  auto second = install("tiny", "ok");
  auto other = install("base", "ok");  // another model runs alongside
  // Joined before the first ASSERT: a failing one returns from the test, and destroying a thread
  // that is still joinable ends the whole process. The join also makes it valid to read first.
  running.join();
  ASSERT_FALSE(second.ok());
  EXPECT_EQ(second.error(), "this model is already downloading");
  EXPECT_TRUE(first.ok()) << first.error();
  EXPECT_TRUE(other.ok()) << other.error();
  // Without this the last install would find the file and succeed at once, whether or not the
  // first one had given up its claim.
  std::filesystem::remove(models() / "ggml-tiny.bin");
  EXPECT_TRUE(install("tiny", "ok").ok());  // accepted again once the first has ended
}

TEST_F(ModelDownload, RefusalsBeforeAnyFileIsTouched) {
  // Two near misses of a real id, by case and by a trailing space, and one id that isn't in the
  // catalogue.
  for (const char* id : {"Tiny", "tiny ", "large"}) {
    auto status = install(id, "ok");
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error(), std::string("unknown model ") + id);
  }
  // The id is checked before the folder is made, so a refused id leaves the home folder untouched.
  EXPECT_FALSE(std::filesystem::exists(models()));

  TempDir blocked_home;
  std::ofstream(blocked_home.path() / "whisper-models") << "in the way";
  FakeApp blocked(blocked_home.path());
  auto rows = catalogue();
  auto status = install_model_from(blocked, downloads_, "tiny", rows, source("ok"));
  ASSERT_FALSE(status.ok());
  EXPECT_NE(status.error().find("(os error "), std::string::npos) << status.error();
  std::filesystem::remove(blocked_home.path() / "whisper-models");
  // The same downloads_ and id as in the failed attempt: success shows that a failure at the
  // folder stage also gives up the claim on the model.
  EXPECT_TRUE(install_model_from(blocked, downloads_, "tiny", rows, source("ok")).ok());  // retry works at once
}

TEST(DownloadChecks, ProgressFractionAndVerification) {
  FakeApp app;
  // The three edge cases of the fraction: a total of 0 gives 0.0 instead of a division, 7 of 4 is
  // capped at 1.0, and 1 of 4 gives 0.25.
  emit_download_progress(app, "base", 5, 0);
  emit_download_progress(app, "base", 7, 4);
  emit_download_progress(app, "base", 1, 4);
  const auto events = app.events();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].second, "{\"id\":\"base\",\"received\":5,\"total\":0,\"fraction\":0.0}");
  EXPECT_EQ(events[1].second, "{\"id\":\"base\",\"received\":7,\"total\":4,\"fraction\":1.0}");
  EXPECT_EQ(events[2].second, "{\"id\":\"base\",\"received\":1,\"total\":4,\"fraction\":0.25}");

  const std::string digest(64, 'a');
  // Digests are compared without regard to letter case.
  EXPECT_TRUE(verify_model_file(10, 10, digest, std::string(64, 'A')).ok());
  // Both the size and the digest are wrong here; the size is reported, so it is checked first.
  EXPECT_EQ(verify_model_file(9, 10, "x", digest).error(), "the download did not match the expected size (9 of 10 bytes)");
  // An expected digest one digit short fails although the actual one begins with it: a matching
  // prefix is not enough.
  EXPECT_EQ(verify_model_file(10, 10, digest, digest.substr(1)).error(), "the downloaded model failed its integrity check");
  EXPECT_EQ(status_with_reason(404), "404 Not Found");
  EXPECT_EQ(status_with_reason(299), "299 <unknown status code>");

  os::Sha256 empty;
  EXPECT_EQ(digest_hex(empty.finish()), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

}  // namespace
}  // namespace yx::dictation
