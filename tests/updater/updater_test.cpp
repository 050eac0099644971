// The updater against a loopback HTTPS update host with a throwaway certificate authority
// (tools/update-host), with key pairs made here (libsodium) and by Debian's minisign.
#include "platform/plugins/updater/updater.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "os/http_download.h"
#include "os/program_file.h"
#include "platform/plugins/updater/minisign.h"
#include "platform/plugins/updater/updater_plugin.h"
#include "signing.h"
#include "support/child_process.h"
#include "support/plugin_commands.h"
#include "support/temp_dir.h"

namespace yx::platform::updater {
namespace {

using test::ChildProcess;
using test::names_in;
using test::read_file;
using test::SigningKey;
using test::TempDir;
using test::write_file;
namespace fs = std::filesystem;

// The build supplies the script's path as a macro; SetUpTestSuite runs it with python3.
const std::string kHostScript = YX_UPDATE_HOST;

// Byte i is (i * 131 + seed) mod 251, so with seed 1 the package begins 1, 132, 12. The content is
// the same in every run, includes zero bytes, and differs from one small seed to another at each
// position, so a package left by another test cannot pass for this one.
std::string package_bytes(std::size_t size, int seed) {
  std::string out(size, '\0');
  for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<char>((i * 131 + seed) % 251);
  return out;
}

// One update host, certificate authority and signing key serve the whole suite through static
// pointers, while the install folder is a plain member and so new for each test. Tests share the
// feed folder, which is why they put their packages under different names.
class Updates : public ::testing::Test {
 protected:
  // Runs once, before the first test of the suite. The feed folder has to exist before the host
  // starts, because its path is the host's --root argument; everything after that comes from the
  // one line of JSON the host prints.
  static void SetUpTestSuite() {
    feed_ = new TempDir("yx-update-feed");
    host_ = new ChildProcess({"python3", kHostScript, "--root", feed_->path().string()});
    // With exceptions turned off, a line that is not JSON gives a discarded value instead of a
    // throw, so a host that failed to start ends in the message below.
    const auto started = nlohmann::json::parse(host_->read_line(), nullptr, false);
    ASSERT_TRUE(started.is_object()) << "the loopback update host did not start";
    // The port is the one the host reports, so none is fixed here.
    origin_ = new std::string("https://127.0.0.1:" + std::to_string(started["port"].get<int>()));
    ca_ = new fs::path(started["ca"].get<std::string>());
    // A second authority, one that did not sign the host's certificate; a client told to rely on
    // it must fail to connect.
    foreign_ca_ = new fs::path(started["foreignCa"].get<std::string>());
    // generate() also initialises libsodium, which the signing and base64 helpers need before
    // their first use.
    key_ = new SigningKey(SigningKey::generate());
  }
  // The host goes before the folder it serves, so the files are not removed under a running
  // server.
  static void TearDownTestSuite() {
    delete host_;
    delete feed_;
  }

  // A manifest offering `version` for Linux at `url`, served at /{name}.json.
  static std::string serve_manifest(const std::string& name, const nlohmann::json& manifest) {
    // A second manifest under the same name replaces the first. Cases that are all built before
    // the first check therefore need a name each, while a loop that writes and checks in turn can
    // reuse one.
    write_file(feed_->path() / (name + ".json"), manifest.dump());
    return *origin_ + "/" + name + ".json";
  }
  // The signature file's text is wrapped in base64 once more for the manifest, and check() undoes
  // that wrapping. The Windows entry is there so that the updater has to pick its own platform;
  // its host name is under .invalid, which never resolves.
  static nlohmann::json manifest(const std::string& version, const std::string& url, const std::string& signature) {
    // Each inner list of two items that starts with a string is read by the JSON library as a
    // member of an object, not as an array.
    return {{"version", version},
            {"notes", "Fixes."},
            {"pub_date", "2027-01-05T10:00:00Z"},
            {"platforms",
             {{"linux-x86_64", {{"url", url}, {"signature", test::base64(signature)}}},
              {"windows-x86_64", {{"url", "https://example.invalid/setup.exe"}, {"signature", "eA=="}}}}}};
  }

  // A signature of `package` whose trusted comment states the release: `version` and the file
  // name the package is served under, as releases are signed.
  static std::string signed_as(const std::string& package, const std::string& file, const std::string& version = "0.8.1",
                               bool prehashed = true) {
    // The fields are parted by tabs: signed_as("x", "pkg") states timestamp:1700000000, file:pkg
    // and version:0.8.1. The file name has to equal the last part of the package's address, or the
    // update is refused for the name before the case reaches what it means to test.
    return key_->signature_file(package, prehashed, "timestamp:1700000000\tfile:" + file + "\tversion:" + version);
  }

  // The running version is held twice, as numbers and as text, and a test that changes one must
  // change the other. Tests that only install pass an empty endpoint, since the package's address
  // comes from the Update.
  UpdaterConfig config(const std::string& endpoint) const {
    UpdaterConfig c;
    c.endpoint = endpoint;
    c.public_key = key_->public_key_setting();
    c.ca_file = *ca_;
    c.current_version = {0, 8, 0};
    c.current_version_text = "0.8.0";
    c.install_target = target_;
    return c;
  }

  // An update as a check would find it: `package` served at /{name}, signed by `signature`.
  Update update_for(const std::string& name, const std::string& signature, std::string url = "") const {
    // A non-empty `url` takes the place of the address built from `name`, for redirects and other
    // special routes. The signature is the plain text here, without the manifest's base64, as
    // check() hands it on.
    return Update{Release{"0.8.1", std::nullopt, std::nullopt, url.empty() ? *origin_ + "/" + name : url, signature},
                  "0.8.0"};
  }

  // Null until SetUpTestSuite fills them, so nothing may use them while static objects are being
  // initialised.
  static TempDir* feed_;
  static ChildProcess* host_;
  static std::string* origin_;
  static fs::path* ca_;
  static fs::path* foreign_ca_;
  static SigningKey* key_;

  // Must stay declared before target_, whose initialiser reads it; members are initialised in
  // order of declaration.
  TempDir install_dir_{"yx-update-install"};
  // Just a path at first: each test that needs an old program there writes it.
  fs::path target_ = install_dir_ / "yoxel";
};

TempDir* Updates::feed_ = nullptr;
ChildProcess* Updates::host_ = nullptr;
std::string* Updates::origin_ = nullptr;
fs::path* Updates::ca_ = nullptr;
fs::path* Updates::foreign_ca_ = nullptr;
SigningKey* Updates::key_ = nullptr;

// A check has three outcomes, and the cases cover each: an update, success with no update, and an
// error. The equal and older cases carry a signature for 0.8.1 and still end without an error, so
// a version that is not newer settles the matter before the signed version is compared.
TEST_F(Updates, CheckOffersOnlyAStrictlyNewerWellFormedRelease) {
  const std::string good_url = *origin_ + "/pkg";
  const std::string sig = signed_as("x", "pkg");
  // Signed without the v that the manifest's "v0.10.0" has, so the two match only once the v is
  // dropped. 0.10.0 is also newer than 0.8.0 by number but smaller as text, which catches a
  // comparison of strings.
  const std::string sig_v = signed_as("x", "pkg", "0.10.0");
  // Starts from a fresh valid manifest each time, so a case differs from a good one by its own
  // edit and no edit reaches another case.
  auto with = [&](auto edit) {
    auto m = manifest("0.8.1", good_url, sig);
    edit(m);
    return m;
  };
  // The whole table is built before the first check, so all the files are in place by then. Where
  // a case needs raw bytes instead of a manifest, a comma expression writes the file and then
  // yields its address. The oversize one is a single byte over the cap.
  struct Case {
    const char* name;
    std::string endpoint;
    std::optional<std::string> version;  // the offered version; nullopt: no update
    std::string error;                   // the whole error, or its start when it ends in ": "
  } cases[] = {
      {"newer", serve_manifest("newer", manifest("0.8.1", good_url, sig)), "0.8.1", ""},
      {"newer with a v", serve_manifest("v", manifest("v0.10.0", good_url, sig_v)), "0.10.0", ""},
      {"equal", serve_manifest("equal", manifest("0.8.0", good_url, sig)), std::nullopt, ""},
      {"older", serve_manifest("older", manifest("0.7.9", good_url, sig)), std::nullopt, ""},
      {"no content", *origin_ + "/status/204", std::nullopt, ""},
      {"not found", *origin_ + "/status/404", std::nullopt, "the update server answered HTTP 404"},
      {"server error", *origin_ + "/status/500", std::nullopt, "the update server answered HTTP 500"},
      {"bad JSON", (write_file(feed_->path() / "bad.json", "{\"version\": "), *origin_ + "/bad.json"), std::nullopt,
       "the update manifest is not valid JSON"},
      {"no Linux entry", serve_manifest("nolinux", with([](auto& m) { m["platforms"].erase("linux-x86_64"); })),
       std::nullopt, "the update manifest has no package for linux-x86_64"},
      {"bad version", serve_manifest("badversion", manifest("0.9", good_url, sig)), std::nullopt,
       "the update manifest has no valid version"},
      {"http package", serve_manifest("httppkg", manifest("0.8.1", "http://127.0.0.1/pkg", sig)), std::nullopt,
       "the update package address is not https"},
      {"no signature",
       serve_manifest("nosig", with([](auto& m) { m["platforms"]["linux-x86_64"].erase("signature"); })),
       std::nullopt, "the update package has no signature"},
      {"oversize manifest",
       (write_file(feed_->path() / "huge.json", std::string(kMaxManifestBytes + 1, ' ')), *origin_ + "/huge.json"),
       std::nullopt, "the update manifest is larger than 1 MiB"},
      {"http endpoint", "http://127.0.0.1:1/newer.json", std::nullopt,
       "could not reach the update server: " + std::string(os::kNotHttps)},
      {"redirect to http", *origin_ + "/redirect-http/newer.json", std::nullopt, "could not reach the update server: "},
      {"refused connection", "https://127.0.0.1:1/newer.json", std::nullopt, "could not reach the update server: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Updater updater(config(c.endpoint));
    auto found = updater.check();
    if (!c.error.empty()) {
      ASSERT_FALSE(found.ok());
      // The rest of such a message comes from the transport and may vary, so its start is
      // compared; the length test makes sure that some detail does follow.
      if (c.error.ends_with(": "))
        EXPECT_TRUE(found.error().starts_with(c.error) && found.error().size() > c.error.size()) << found.error();
      else
        EXPECT_EQ(found.error(), c.error);
      continue;
    }
    ASSERT_TRUE(found.ok()) << found.error();
    // `found` holds an optional inside a result: the arrow reaches the optional, and the two stars
    // below reach the update itself.
    ASSERT_EQ(found->has_value(), c.version.has_value());
    if (!c.version) continue;
    const Update& update = **found;
    EXPECT_EQ(update.release.version, *c.version);
    EXPECT_EQ(update.current_version, "0.8.0");
    EXPECT_EQ(update.release.url, good_url);
    // Equal to the signature before serve_manifest's data was encoded, which shows that the base64
    // layer is gone.
    EXPECT_EQ(update.release.signature, *c.version == "0.10.0" ? sig_v : sig);
    EXPECT_EQ(update.release.notes, "Fixes.");
    EXPECT_EQ(update.release.date, "2027-01-05T10:00:00Z");
  }
}

// The manifest could be fetched with the right authority, so the authority is what makes this
// fail. Its empty signature plays no part, because the connection is refused before the manifest
// is read.
TEST_F(Updates, CheckRefusesAServerItsAuthorityDidNotSign) {
  auto c = config(serve_manifest("trusted", manifest("0.8.1", *origin_ + "/pkg", "")));
  c.ca_file = *foreign_ca_;
  auto found = Updater(c).check();
  ASSERT_FALSE(found.ok());
  EXPECT_TRUE(found.error().starts_with("could not reach the update server: ")) << found.error();
}

TEST_F(Updates, AVerifiedPackageReplacesTheExecutableWithProgressAlongTheWay) {
  const std::string package = package_bytes(300 * 1024, 1);
  write_file(feed_->path() / "good", package);
  // libsodium's signatures in both algorithms, and Debian's minisign in both.
  TempDir keys("yx-minisign");
  // The commands are chained with &&, so any one that fails makes the whole result non-zero, as
  // does a machine without minisign. -W makes a key without a password, so nothing waits for
  // input; -l asks for the legacy form. These comments part their fields with a space where
  // signed_as uses a tab, so both separators have to be understood.
  ASSERT_EQ(std::system(("cd " + keys.path().string() +
                         " && minisign -G -W -p key.pub -s key.sec >/dev/null"
                         " && minisign -S -s key.sec -m " + (feed_->path() / "good").string() +
                         " -x prehashed.sig -t 'version:0.8.1 file:good' >/dev/null"
                         " && minisign -S -l -s key.sec -m " + (feed_->path() / "good").string() +
                         " -x legacy.sig -t 'version:0.8.1 file:good' >/dev/null")
                            .c_str()),
            0);
  // The whole text of the key file is encoded, not just its key line, to match what
  // public_key_setting() gives.
  const std::string minisign_key = test::base64(read_file(keys / "key.pub"));
  struct Case {
    const char* name;
    std::string public_key;
    std::string signature;
  } cases[] = {
      {"libsodium ED", key_->public_key_setting(), signed_as(package, "good")},
      {"libsodium Ed", key_->public_key_setting(), signed_as(package, "good", "0.8.1", false)},
      {"minisign ED", minisign_key, read_file(keys / "prehashed.sig")},
      {"minisign Ed", minisign_key, read_file(keys / "legacy.sig")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Written anew for each case, since the case before it left the package here.
    write_file(target_, "the old program");
    ::chmod(target_.c_str(), 0700);
    auto cfg = config("");
    cfg.public_key = c.public_key;
    Updater updater(cfg);
    std::vector<Progress> events;
    auto installed = updater.download_and_install(update_for("good", c.signature),
                                                  [&](const Progress& p) { events.push_back(p); });
    ASSERT_TRUE(installed.ok()) << installed.error();
    EXPECT_EQ(read_file(target_), package);
    struct stat st;
    ASSERT_EQ(::stat(target_.c_str(), &st), 0);
    // The old file was set to 0700, so 0755 shows that the mode is not carried over from it. The
    // mask drops the file-type bits and keeps the set-id and sticky bits, which must be clear.
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    // The partly written file beside the executable must be gone after a success too.
    EXPECT_EQ(names_in(install_dir_.path()), std::vector<std::string>{"yoxel"});
    // One start, at least one chunk and one finish; the checks of the first and last event below
    // rely on the list not being empty.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front().kind, Progress::Kind::started);
    EXPECT_EQ(events.front().content_length, package.size());
    EXPECT_EQ(events.back().kind, Progress::Kind::finished);
    std::uint64_t received = 0;
    // Runs over what lies between the first and last events. How many chunks there are is left
    // open, but their lengths must add up to the full 307200 bytes.
    for (std::size_t i = 1; i + 1 < events.size(); ++i) {
      EXPECT_EQ(events[i].kind, Progress::Kind::chunk);
      received += events[i].chunk_length;
    }
    EXPECT_EQ(received, package.size());
  }
}

// Each case is refused for one reason, and its signature names the file it is served as, so that
// the refusal is not for the name. The executable's content and the folder's listing are checked
// after each.
TEST_F(Updates, EveryRefusedPackageLeavesTheExecutableAndItsFolderAsTheyWere) {
  const std::string package = package_bytes(200 * 1024, 2);
  std::string flipped = package;
  // Changes one bit and keeps the length, so that only the check of the content can notice.
  flipped[package.size() / 2] ^= 0x01;
  write_file(feed_->path() / "pkg2", package);
  write_file(feed_->path() / "flipped", flipped);
  write_file(feed_->path() / "truncated", package.substr(0, package.size() / 2));
  // A key of its own with its own random id; its signature is well formed and names the right file
  // and version.
  const SigningKey foreign = SigningKey::generate();
  std::string edited = signed_as(package, "pkg2");
  // The replacement is as long as the original, 9 characters, and the package's own signature
  // still holds. The second signature, which covers the comment, no longer does. That error is
  // expected and not the one about a wrong file name, so the comment is verified before its fields
  // are used.
  edited.replace(edited.find("file:pkg2"), 9, "file:pkg3");
  auto sig = [&](const std::string& file) { return signed_as(package, file); };

  struct Case {
    const char* name;
    Update update;
    // 1 << 30 is far above the 204800 bytes of the package. The oversize case allows 204799, so a
    // single byte too many has to be refused.
    std::uint64_t cap;
    std::string error;  // whole, or its start when it ends in ": "
  } cases[] = {
      {"flipped byte", update_for("flipped", sig("flipped")), 1 << 30, std::string(kPackageMismatch)},
      {"flipped byte, legacy", update_for("flipped", signed_as(package, "flipped", "0.8.1", false)), 1 << 30,
       std::string(kPackageMismatch)},
      {"foreign key", update_for("pkg2", foreign.signature_file(package, true, "version:0.8.1 file:pkg2")), 1 << 30,
       std::string(kForeignKey)},
      {"edited trusted comment", update_for("pkg2", edited), 1 << 30, std::string(kTrustedCommentMismatch)},
      {"truncated", update_for("truncated", sig("truncated")), 1 << 30, std::string(kPackageMismatch)},
      {"oversize", update_for("pkg2", sig("pkg2")), package.size() - 1,
       "the update package is larger than " + std::to_string(package.size() - 1) + " bytes"},
      {"redirect to http", update_for("", sig("pkg2"), *origin_ + "/redirect-http/pkg2"), 1 << 30,
       "could not download the update: "},
      {"missing", update_for("gone", sig("gone")), 1 << 30, "the update server answered HTTP 404"},
      {"not a signature", update_for("pkg2", "untrusted comment: x\nnothing\n"), 1 << 30, std::string(kBadSignature)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(target_, "the old program");
    auto cfg = config("");
    cfg.max_package_bytes = c.cap;
    Updater updater(cfg);
    // A null progress callback is allowed.
    auto installed = updater.download_and_install(c.update, nullptr);
    ASSERT_FALSE(installed.ok());
    if (c.error.ends_with(": "))
      EXPECT_TRUE(installed.error().starts_with(c.error)) << installed.error();
    else
      EXPECT_EQ(installed.error(), c.error);
    EXPECT_EQ(read_file(target_), "the old program");
    EXPECT_EQ(names_in(install_dir_.path()), std::vector<std::string>{"yoxel"});
  }
}

TEST_F(Updates, ASystemInstallIsRefusedBeforeAnythingIsDownloaded) {
  // As root the test makes the file another user's; as any other user a file of root's is one.
  fs::path target = target_;
  // Needed for both users: root's branch changes the owner of this file, and the folder's listing
  // at the end expects it in either case.
  write_file(target_, "the old program");
  if (::geteuid() == 0)
    ASSERT_EQ(::chown(target_.c_str(), 65534, 65534), 0);
  else
    target = "/bin/true";
  auto cfg = config("");
  cfg.install_target = target;
  std::vector<Progress> events;
  // The package's bytes do not matter, since the owner of the target is looked at first. The empty
  // event list below shows that not even the start of a download was reported.
  auto installed = Updater(cfg).download_and_install(update_for("pkg2", signed_as("x", "pkg2")),
                                                     [&](const Progress& p) { events.push_back(p); });
  ASSERT_FALSE(installed.ok());
  EXPECT_EQ(installed.code(), os::kNotTheUsersFile);
  EXPECT_EQ(installed.error(), target.string() + " is not yours to replace: update it the way it was installed");
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(names_in(install_dir_.path()), std::vector<std::string>{"yoxel"});
}

TEST_F(Updates, OneInstallAtATime) {
  const std::string package = package_bytes(64 * 1024, 3);
  write_file(feed_->path() / "pkg4", package);
  write_file(target_, "the old program");
  Updater updater(config(""));
  const Update update = update_for("pkg4", signed_as(package, "pkg4"));
  // Empty until the inner call has returned, which tells a start event that never came from an
  // inner call that was answered.
  std::optional<Status> second;
  // The second install is asked for from inside the first one's progress callback, so the first is
  // certain to be under way and no timing is involved. The inner call has to answer at once: if it
  // waited for the first to end, neither could go on.
  auto first = updater.download_and_install(update, [&](const Progress& p) {
    if (p.kind == Progress::Kind::started) second = updater.download_and_install(update, nullptr);
  });
  ASSERT_TRUE(first.ok()) << first.error();
  ASSERT_TRUE(second.has_value());
  ASSERT_FALSE(second->ok());
  EXPECT_EQ(second->error(), kInstallRunning);
  EXPECT_EQ(read_file(target_), package);
  // Once the first has ended, another may run.
  EXPECT_TRUE(updater.download_and_install(update, nullptr).ok());
}

// The service's commands through the registry, as the main page calls them.
TEST_F(Updates, TheServiceAnswersACheckAndInstallsWhatItFound) {
  const std::string package = package_bytes(32 * 1024, 4);
  write_file(feed_->path() / "pkg5", package);
  write_file(target_, "the old program");
  std::vector<std::string> heard;  // "{window} {page} {callback} {message}"
  auto plugin = updater_plugin(
      config(serve_manifest("service", manifest("0.9.0", *origin_ + "/pkg5", signed_as(package, "pkg5", "0.9.0")))),
      [&](const std::string& window, std::uint64_t page, std::uint32_t callback, std::string json) {
        // Records where each message was sent as well as its text, so the tests can see that
        // progress goes back to the window, page and callback that asked for it.
        heard.push_back(window + " " + std::to_string(page) + " " + std::to_string(callback) + " " + json);
      });
  test::PluginCommands service(*plugin);
  // Every command is sent as window "main", page 3, the values expected again in the recorded
  // messages. If no answer comes, an unresolved one stands in, so the test fails on an expectation
  // with a readable text.
  auto call = [&](const char* command, std::string args) {
    return service.send(std::string("plugin:updater|") + command, std::move(args), "main", 3)
        ->wait()
        .value_or(test::Answer{false, "no answer", {}, 0});
  };

  auto found = call("check", "{}");
  ASSERT_TRUE(found.resolved) << found.text;
  const auto update = nlohmann::ordered_json::parse(found.text);
  // The id is the service's choice, so it is taken from the answer and put back into the expected
  // text. Comparing text rather than parsed JSON also fixes the order of the keys and the form of
  // the numbers.
  EXPECT_EQ(found.text, R"({"rid":)" + std::to_string(update["rid"].get<int>()) +
                             R"(,"version":"0.9.0","currentVersion":"0.8.0","date":"2027-01-05T10:00:00Z","body":"Fixes."})");

  // Refused for the id although there is no channel either.
  auto unknown = call("download_and_install", R"({"rid":4000})");
  EXPECT_FALSE(unknown.resolved);
  EXPECT_EQ(unknown.text, "no update was found under that id");
  EXPECT_EQ(read_file(target_), "the old program");

  const std::string rid = std::to_string(update["rid"].get<int>());
  // A valid id with a malformed channel is refused before anything is installed and does not use
  // the id up: the call after this one succeeds with the same id.
  auto bad_channel = call("download_and_install", R"({"rid":)" + rid + R"(,"onEvent":"__CHANNEL__:x"})");
  EXPECT_EQ(bad_channel.text,
            "invalid args `onEvent` for command `plugin:updater|download_and_install`: expected a channel");
  EXPECT_EQ(read_file(target_), "the old program");

  // The number after the prefix is the callback that progress is sent to, hence the 12 in the
  // messages below.
  auto installed = call("download_and_install", R"({"rid":)" + rid + R"(,"onEvent":"__CHANNEL__:12"})");
  ASSERT_TRUE(installed.resolved) << installed.text;
  EXPECT_EQ(installed.text, "null");
  EXPECT_EQ(read_file(target_), package);
  ASSERT_GE(heard.size(), 3u);
  // 32768 is the package's 32 * 1024 bytes.
  EXPECT_EQ(heard.front(), R"(main 3 12 {"event":"Started","data":{"contentLength":32768}})");
  EXPECT_EQ(heard.back(), R"(main 3 12 {"event":"Finished"})");
  std::uint64_t chunks = 0;
  for (std::size_t i = 1; i + 1 < heard.size(); ++i) {
    // The JSON starts at the first brace; the window, page and callback before it contain none.
    const auto message = nlohmann::json::parse(heard[i].substr(heard[i].find('{')));
    EXPECT_EQ(message["event"], "Progress");
    chunks += message["data"]["chunkLength"].get<std::uint64_t>();
  }
  EXPECT_EQ(chunks, package.size());

  // The two-step commands are reserved: known to the grants, answered "not found".
  for (const char* reserved : {"plugin:updater|download", "plugin:updater|install"}) {
    // The entry has to exist while its handler is empty: a missing entry and one without a handler
    // are different states.
    const auto* entry = service.commands.find(reserved);
    ASSERT_NE(entry, nullptr) << reserved;
    EXPECT_FALSE(entry->handler) << reserved;
  }
}

// The manifest is not signed; the signature's trusted comment is. A feed that offers an older
// signed package under a newer version number is refused by the check and by the install, before
// anything is downloaded, and the program stays as it is.
TEST_F(Updates, OnlyTheSignedVersionAndFileDecide) {
  const std::string old_package = package_bytes(40 * 1024, 5);
  write_file(feed_->path() / "yoxel-0.7.0", old_package);
  struct Case {
    const char* name;
    std::string version;    // the manifest's
    std::string signature;  // of the old package
    // Expected from check() and from download_and_install() alike, so each has to compare the
    // signed fields for itself.
    std::string error;
  } cases[] = {
      {"an older release offered as 99.0.0", "99.0.0", signed_as(old_package, "yoxel-0.7.0", "0.7.0"),
       "the update signature is for version 0.7.0, not 99.0.0"},
      {"signed for another file", "0.8.1", signed_as(old_package, "yoxel-0.8.1", "0.8.1"),
       "the update signature is for the file yoxel-0.8.1, not yoxel-0.7.0"},
      {"the running version, signed", "0.8.1", signed_as(old_package, "yoxel-0.7.0", "0.8.0"),
       "the update signature is for version 0.8.0, not 0.8.1"},
      {"no version in the comment", "99.0.0", key_->signature_file(old_package, true, "timestamp:1\tfile:yoxel-0.7.0"),
       std::string(kNoSignedRelease)},
      {"minisign's own comment only", "99.0.0", key_->signature_file(old_package, true, "yoxel 99.0.0"),
       std::string(kNoSignedRelease)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(target_, "the old program");
    // The one manifest name can be used again here because each case is written just before it is
    // checked.
    Updater updater(config(serve_manifest("downgrade", manifest(c.version, *origin_ + "/yoxel-0.7.0", c.signature))));
    auto found = updater.check();
    ASSERT_FALSE(found.ok());
    EXPECT_EQ(found.error(), c.error);

    std::vector<Progress> events;
    // Built by hand from the refused manifest's data, as if no check had come first: the install
    // may not rely on one.
    const Update offered{Release{c.version, std::nullopt, std::nullopt, *origin_ + "/yoxel-0.7.0", c.signature}, "0.8.0"};
    auto installed = updater.download_and_install(offered, [&](const Progress& p) { events.push_back(p); });
    ASSERT_FALSE(installed.ok());
    EXPECT_EQ(installed.error(), c.error);
    // A refusal after the download had begun would have left a start event here.
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(read_file(target_), "the old program");
    EXPECT_EQ(names_in(install_dir_.path()), std::vector<std::string>{"yoxel"});
  }

  // The same release signed for what it is installs, and a signed version that is not newer than
  // the running one never does, whatever the manifest says.
  auto running = config("");
  // Both forms of the running version move to 0.8.1, so the update below is the same version as
  // the program.
  running.current_version = {0, 8, 1};
  running.current_version_text = "0.8.1";
  write_file(feed_->path() / "yoxel-0.8.1", old_package);
  // Version, file name and signature agree with one another, which leaves the running version as
  // the sole ground for refusal. The bytes are those of the older package: the signed comment
  // decides what release they count as.
  const Update same{Release{"0.8.1", std::nullopt, std::nullopt, *origin_ + "/yoxel-0.8.1",
                            signed_as(old_package, "yoxel-0.8.1", "0.8.1")},
                    "0.8.1"};
  auto reinstalled = Updater(running).download_and_install(same, nullptr);
  ASSERT_FALSE(reinstalled.ok());
  EXPECT_EQ(reinstalled.error(), "the signed version 0.8.1 is not newer than the running 0.8.1");
  EXPECT_EQ(read_file(target_), "the old program");
  // The very same update is taken when the configuration says 0.8.0. Its own current_version still
  // reads 0.8.1, so the comparison goes by the configuration and not by that field.
  ASSERT_TRUE(Updater(config("")).download_and_install(same, nullptr).ok());
  EXPECT_EQ(read_file(target_), old_package);
}

// The legacy form is checked over the whole package held in memory: only a small package may be
// signed so; a larger one is refused as soon as its length is known, or as the bytes pass the cap.
TEST_F(Updates, ALegacySignatureIsTakenForSmallPackagesOnly) {
  // One byte over the most that the legacy form allows, the smallest package that must be refused.
  const std::string large = package_bytes(kMaxLegacySignedBytes + 1, 6);
  write_file(feed_->path() / "large", large);
  const std::string refusal = "the update package is larger than " + std::to_string(kMaxLegacySignedBytes) +
                              " bytes, the most a legacy signature is checked for: sign it with minisign's default "
                              "(prehashed) form";
  // Both addresses end in "large", the signed file name, so the size is what decides. The same
  // message is expected whether the limit is noticed from the announced length or while the bytes
  // arrive.
  for (const std::string url : {*origin_ + "/large", *origin_ + "/chunked/large"}) {
    SCOPED_TRACE(url);
    write_file(target_, "the old program");
    auto installed =
        Updater(config("")).download_and_install(update_for("", signed_as(large, "large", "0.8.1", false), url), nullptr);
    ASSERT_FALSE(installed.ok());
    EXPECT_EQ(installed.error(), refusal);
    EXPECT_EQ(read_file(target_), "the old program");
    EXPECT_EQ(names_in(install_dir_.path()), std::vector<std::string>{"yoxel"});
  }
  // The default form takes the same package.
  ASSERT_TRUE(Updater(config("")).download_and_install(update_for("large", signed_as(large, "large")), nullptr).ok());
  // Same bytes and the same default configuration as the refused installs, so the limit belongs to
  // the form of the signature and not to packages in general.
  EXPECT_EQ(read_file(target_), large);
}

// A download killed with the program leaves its new file beside the executable; the next start
// removes it, but not the file of a download that is still running.
TEST_F(Updates, AKilledDownloadsFileIsRemovedAtTheNextStart) {
  write_file(target_, "the old program");
  // A real second process is needed because the part file's name contains the id of the process
  // that made it.
  const pid_t child = ::fork();
  if (child == 0) {
    // Creates the part file beside the target, which stays as it is, since the replacement is
    // never completed.
    auto replacement = os::ExecutableReplacement::begin(target_);
    const std::string half = "half a program";
    if (replacement) (void)replacement->write(std::as_bytes(std::span(half)));
    ::_exit(replacement ? 0 : 1);  // killed: no destructor runs
  }
  int status = 0;
  // Also reaps the child, so that its id no longer belongs to a process when the leftovers are
  // looked for.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_EQ(WEXITSTATUS(status), 0);
  // For a child with id 4711 this is .yoxel.update-4711.part. The leading dot sorts before the y
  // of yoxel, which gives the order expected below.
  const std::string left = ".yoxel.update-" + std::to_string(child) + ".part";
  // Without this the test could pass with no leftover ever made.
  ASSERT_EQ(names_in(install_dir_.path()), (std::vector<std::string>{left, "yoxel"}));

  // This process's own replacement stays open across the clean-up and plays the download that is
  // still running. Its part file must survive while the child's goes.
  auto running = os::ExecutableReplacement::begin(target_);
  ASSERT_TRUE(running.ok()) << running.error();
  os::ExecutableReplacement::remove_leftovers(target_);
  EXPECT_EQ(names_in(install_dir_.path()), (std::vector<std::string>{running->part_path().filename().string(), "yoxel"}));
  EXPECT_EQ(read_file(target_), "the old program");
}

// Needs no host, so it stands outside the fixture. The valid key and signature are read first,
// which ties each later refusal to the defect put in and not to the helpers that made the text.
TEST(UpdateKeys, TheKeyAndSignatureReadersRefuseAnythingButMinisignFiles) {
  const SigningKey key = SigningKey::generate();
  ASSERT_TRUE(read_public_key(key.public_key_setting()).ok());
  const std::string good_sig = key.signature_file("x", true, "c");
  ASSERT_TRUE(read_signature(good_sig).ok());
  // Cuts out the second line, between the first two newlines. The first newline is at 44 and the
  // second at 145, so the cut starts at 45 and takes 145 - 44 - 1 = 100 characters, the base64 of
  // 2 + 8 + 64 bytes.
  const std::string good_line = good_sig.substr(good_sig.find('\n') + 1, good_sig.find('\n', good_sig.find('\n') + 1) -
                                                                             good_sig.find('\n') - 1);
  // In turn: nothing, text that is not base64, a comment without a key line, a key line of 10
  // bytes where 2 + 8 + 32 are needed, and a signature's 74 bytes in the place of a key.
  for (const std::string& bad : {std::string(""), std::string("not base64!"),
                                 test::base64("untrusted comment: x\n"),
                                 test::base64("untrusted comment: x\n" + test::base64("Ed" + std::string(8, 'k')) + "\n"),
                                 test::base64("untrusted comment: x\n" + good_line + "\n")}) {
    auto read = read_public_key(bad);
    ASSERT_FALSE(read.ok()) << bad;
    EXPECT_EQ(read.error(), kBadPublicKey);
  }
  std::string other_alg = good_sig;
  // "XY" and 72 more bytes make the same 74 bytes as a real signature line, so the length is right
  // and the algorithm letters are unknown.
  other_alg.replace(other_alg.find('\n') + 1, good_line.size(), test::base64("XY" + std::string(72, 's')));
  // rfind is needed because "untrusted" on the first line contains "trusted" too; the cut keeps
  // the first two lines and drops the trusted comment and its signature. The last text has all the
  // right lines, but an extra one in front moves each out of its place.
  for (const std::string& bad : {std::string(""), good_sig.substr(0, good_sig.rfind("trusted")), other_alg,
                                 std::string("trusted comment: c\n") + good_sig}) {
    auto read = read_signature(bad);
    ASSERT_FALSE(read.ok()) << bad;
    EXPECT_EQ(read.error(), kBadSignature);
  }
}

}  // namespace
}  // namespace yx::platform::updater
