// The command registry and the path of a request through it: the grant check at start-up, the
// order of the refusals, and what a handler's answer becomes.
#include "platform/command_registry.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/dispatch.h"
#include "platform/reply.h"
#include "support/fake_app.h"
#include "support/recording_responder.h"

namespace yx::platform {
namespace {

// Builds small registries and sends requests through them, with a RecordingResponder catching what
// comes back. grant_commands compares a registry with the configuration, so commands and
// configured grants have to be in place before it runs. The Routing tests go through
// route_request, which applies the resulting grants; the later tests call dispatch_command
// directly, with no grants passed, to look at handlers and replaceable bodies. The tests share one
// worker pool, which is created on first use and never destroyed, so no destructor runs for it at
// exit.
WorkerPool& pool() {
  static auto* pool = new WorkerPool;
  return *pool;
}

// These two labels are the only windows a grant may name in these tests, which is why a misspelt
// "mian" fails the check.
AppConfig two_windows() {
  AppConfig config;
  config.windows.resize(2);
  config.windows[0].label = "main";
  config.windows[1].label = "panel";
  return config;
}

// The handler captures the JSON by value because it runs long after this function has returned. A
// std::nullopt grant means the entry leaves the grant to the configuration, whereas
// granted_to_none() is a grant that admits no window.
CommandEntry answering(std::string name, std::optional<Grant> grant, std::string json = "null") {
  return CommandEntry{std::move(name), Runs::ui, std::move(grant),
                      [json](CommandCall&) -> std::optional<Reply> { return Reply(json); }, {}, std::nullopt};
}

TEST(GrantCommands, EveryCommandIsGrantedOnceByItsEntryOrTheConfiguration) {
  struct Case {
    const char* what;
    std::function<void(CommandRegistry&, AppConfig&)> setup;
    const char* failure;  // nullptr: granted
  };
  // The first row covers the ways to satisfy the check: a grant in the entry, an entry granted to
  // none, an entry granted by the configuration, and a reserved name that has no handler but still
  // takes a configured grant. Each later row breaks a single rule, so its text is the only one
  // expected.
  const Case cases[] = {
      {"entry and configuration grants",
       [](CommandRegistry& r, AppConfig& c) {
         r.add(answering("backup_database", granted_to("main")));
         r.add(answering("greet", granted_to_none()));
         r.add(answering("plugin:window|show", std::nullopt));
         r.reserve("plugin:dialog|save");
         c.command_grants["plugin:window|show"] = {"main", "panel"};
         c.command_grants["plugin:dialog|save"] = {"main"};
       },
       nullptr},
      {"a name registered twice",
       [](CommandRegistry& r, AppConfig&) {
         r.add(answering("greet", granted_to("main")));
         r.add(answering("greet", granted_to("panel")));
       },
       "command greet is registered twice"},
      {"granted by both",
       [](CommandRegistry& r, AppConfig& c) {
         r.add(answering("greet", granted_to("main")));
         c.command_grants["greet"] = {"main"};
       },
       "command greet is granted twice: by its registry entry and by the configuration"},
      {"no grant at all",
       [](CommandRegistry& r, AppConfig&) { r.add(answering("plugin:window|show", std::nullopt)); },
       "command plugin:window|show has no grant"},
      {"a grant without a command",
       [](CommandRegistry&, AppConfig& c) { c.command_grants["plugin:updater|check"] = {"main"}; },
       "the configuration grants plugin:updater|check, which no service registers"},
      {"a window the configuration does not create",
       [](CommandRegistry& r, AppConfig&) { r.add(answering("greet", granted_to("mian"))); },
       "command greet is granted to mian, which is not a window of the configuration"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CommandRegistry registry;
    AppConfig config = two_windows();
    c.setup(registry, config);
    auto granted = grant_commands(registry, config);
    if (c.failure) {
      ASSERT_FALSE(granted.ok());
      EXPECT_EQ(granted.error(), c.failure);
    } else {
      // Only the first row expects success, so the look-ups below can name its commands. "greet"
      // is denied even to main, since granted_to_none() passes the start-up check without
      // admitting anyone.
      ASSERT_TRUE(granted.ok()) << granted.error();
      EXPECT_TRUE(granted->allows("backup_database", "main", true));
      EXPECT_FALSE(granted->allows("backup_database", "panel", true));
      EXPECT_FALSE(granted->allows("greet", "main", true));
      EXPECT_TRUE(granted->allows("plugin:window|show", "panel", true));
    }
  }
}

// Holds a registry with one command main may call, one nobody may call and one reserved name,
// together with the grants computed from them. The constructor registers first and computes the
// grants last, because grant_commands only sees what is already there.
class Routing : public ::testing::Test {
 protected:
  Routing() {
    registry.add(answering("backup_database", granted_to("main"), R"("/b")"));
    registry.add(answering("greet", granted_to_none()));
    registry.reserve("plugin:dialog|save");
    AppConfig config = two_windows();
    config.command_grants["plugin:dialog|save"] = {"main"};
    grants = *grant_commands(registry, config);
  }

  // Sends one request along the full route and waits for its answer, so it works whichever thread
  // answers. If none arrives, a default Answer is returned instead of reading an empty optional.
  test::Answer route(const std::string& name, const std::string& window, std::string json = "{}") {
    auto responder = std::make_shared<test::RecordingResponder>();
    CommandRequest request;
    request.name = name;
    request.window = window;
    request.app = &app;
    request.payload.json = std::move(json);
    request.responder = responder;
    route_request(registry, grants, pool(), std::move(request));
    return responder->wait().value_or(test::Answer{});
  }

  CommandRegistry registry;
  PermissionAuthority grants;
  test::FakeApp app;
};

TEST_F(Routing, GrantsAreCheckedBeforeAnythingElseAndUnknownNamesAreNotFound) {
  struct Case {
    const char* name;
    const char* window;
    bool resolved;
    const char* text;
  };
  // The reserved "plugin:dialog|save" shows the order of the checks: panel gets the ACL text,
  // while main passes the grant and only then learns that there is no handler. "Backup_database"
  // differs from a known name only in case and is not found, so names are matched exactly.
  const Case cases[] = {
      {"backup_database", "main", true, R"("/b")"},
      {"backup_database", "panel", false, "Command backup_database not allowed by ACL"},
      {"backup_database", "", false, "Command backup_database not allowed by ACL"},
      {"greet", "main", false, "Command greet not allowed by ACL"},
      {"plugin:dialog|save", "panel", false, "Command plugin:dialog|save not allowed by ACL"},
      {"plugin:dialog|save", "main", false, "Command plugin:dialog|save not found"},
      {"Backup_database", "main", false, "Command Backup_database not found"},
      {"plugin:sql|nope", "main", false, "Command plugin:sql|nope not found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " from " + c.window);
    auto answer = route(c.name, c.window);
    // Guards against a request being answered twice, for example once by the refusal and again by
    // a handler.
    EXPECT_EQ(answer.count, 1);
    EXPECT_EQ(answer.resolved, c.resolved);
    EXPECT_EQ(answer.text, c.text);
  }
}

TEST(Dispatch, AHandlerThatThrowsStillAnswersAndOneThatAnswersLaterIsLeftAlone) {
  CommandRegistry registry;
  registry.add(CommandEntry{"throws", Runs::pool, granted_to("main"),
                            [](CommandCall&) -> std::optional<Reply> { throw std::runtime_error("boom"); }, {},
                            std::nullopt});
  // The handler stores its responder here, which keeps it alive after the call returns and lets
  // the test answer later.
  std::shared_ptr<Responder> kept;
  registry.add(CommandEntry{"later", Runs::ui, granted_to("main"),
                            [&kept](CommandCall& call) -> std::optional<Reply> {
                              kept = call.responder;
                              return kAnsweredLater;
                            },
                            {}, std::nullopt});
  test::FakeApp app;
  auto send = [&](const char* name) {
    auto responder = std::make_shared<test::RecordingResponder>();
    CommandRequest request;
    request.name = name;
    request.app = &app;
    request.responder = responder;
    // True means that the command was found and handed over, not that it succeeded: the throwing
    // handler gets true as well.
    EXPECT_TRUE(dispatch_command(registry, pool(), std::move(request)));
    return responder;
  };
  // This handler runs on the pool, so the answer may come after dispatch_command returns and has
  // to be waited for. Its text is the fixed kNoAnswer; the exception's "boom" does not reach the
  // caller.
  auto thrown = send("throws")->wait();
  ASSERT_TRUE(thrown.has_value());
  EXPECT_FALSE(thrown->resolved);
  EXPECT_EQ(thrown->text, kNoAnswer);

  auto later = send("later");
  // The "later" handler runs on the calling thread and has finished by now, so an answer made up
  // for it would already show.
  EXPECT_FALSE(later->now().has_value());
  ASSERT_TRUE(kept);
  kept->resolve("true");
  EXPECT_EQ(later->now()->text, "true");
}

TEST(CommandRegistry, ABodyIsReplacedOnlyByOneOfItsOwnSignature) {
  CommandRegistry registry;
  // The first lambda is the body that can be replaced; the second reads the arguments, calls
  // whichever body is current and encodes its result. Replacing the body thus leaves argument
  // reading and encoding as they were.
  registry.add(
      "twice", Runs::ui, granted_to("main"), [](std::uint32_t n) -> Result<std::uint32_t> { return n * 2; },
      [](CommandCall& call, const auto& body) -> Reply {
        YX_ARG(n, call.args.u32("n"));
        return encode_reply(body(*n), [](std::uint32_t v) { return std::to_string(v); });
      });
  test::FakeApp app;
  auto send = [&] {
    auto responder = std::make_shared<test::RecordingResponder>();
    CommandRequest request;
    request.name = "twice";
    request.app = &app;
    request.payload.json = R"({"n":2})";
    request.responder = responder;
    EXPECT_TRUE(dispatch_command(registry, pool(), std::move(request)));
    return responder->now().value_or(test::Answer{}).text;
  };
  EXPECT_EQ(send(), "4");
  // The result type matches and a call with 2 would compile, but the parameter is signed where the
  // original is unsigned. The signature has to be identical, not just convertible.
  EXPECT_FALSE(registry.replace_body("twice", [](std::int32_t n) -> Result<std::uint32_t> { return 0u + n; }));
  EXPECT_FALSE(registry.replace_body("missing", [](std::uint32_t n) -> Result<std::uint32_t> { return n; }));
  // With n = 2 the original body still gives 4, so a refused replacement leaves the entry
  // untouched. The accepted one below gives 2 * 3 = 6.
  EXPECT_EQ(send(), "4");
  EXPECT_TRUE(registry.replace_body("twice", [](std::uint32_t n) -> Result<std::uint32_t> { return n * 3; }));
  EXPECT_EQ(send(), "6");
}

}  // namespace
}  // namespace yx::platform
