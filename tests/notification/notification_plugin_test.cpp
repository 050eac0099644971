// The notification service against a real session bus (the desktop wrapper's private one): with a
// recording stand-in for the notification server, and with no server at all.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "fake_notification_server.h"
#include "platform/dispatch.h"
#include "platform/plugins/notification_plugin.h"
#include "support/fake_app.h"

namespace {

using yx::platform::CommandRequest;

// Created on first use and never deleted, so its destructor does not run at exit.
yx::platform::WorkerPool& pool() {
  static auto* pool = new yx::platform::WorkerPool;
  return *pool;
}

// The plug-in's commands, registered as the program registers them.
struct Registered {
  // The request keeps a pointer to app, so this object has to outlive the command.
  explicit Registered(yx::platform::Plugin& plugin) { plugin.register_commands(commands); }
  yx::platform::CommandRegistry commands;
  yx::test::FakeApp app;
};

// The default value, unresolved with empty text, is also what call returns when time runs out.
struct Answer {
  bool resolved = false;
  std::string value;
};

class RecordingResponder final : public yx::platform::Responder {
 public:
  explicit RecordingResponder(std::optional<Answer>& out) : out_(out) {}
  void resolve(std::string json) override { out_ = Answer{true, std::move(json)}; }
  void reject(std::string text) override { out_ = Answer{false, std::move(text)}; }

 private:
  // A reference to the caller's variable, which must outlive the responder. It is written without
  // a lock, so the answer has to arrive on the thread that polls it.
  std::optional<Answer>& out_;
};

// Sends one command and runs the main loop until it is answered (or 10 s pass).
Answer call(yx::platform::Plugin& plugin, const char* command, std::string args = "{}") {
  Registered registered(plugin);
  std::optional<Answer> answer;
  CommandRequest request;
  request.name = std::string("plugin:notification|") + command;
  request.window = "main";
  request.app = &registered.app;
  request.payload.json = std::move(args);
  request.responder = std::make_shared<RecordingResponder>(answer);
  // True only means the command was found; its result comes later through the responder.
  EXPECT_TRUE(yx::platform::dispatch_command(registered.commands, pool(), std::move(request))) << command;
  // Iterations do not block, so the deadline is noticed even when no event arrives. The same loop
  // serves the fake server, whose replies would not be sent if this thread simply waited.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!answer && std::chrono::steady_clock::now() < deadline) g_main_context_iteration(nullptr, FALSE);
  EXPECT_TRUE(answer.has_value()) << command << " was not answered";
  return answer.value_or(Answer{});
}

TEST(NotificationPlugin, PermissionIsAlwaysGranted) {
  auto plugin = yx::platform::notification_plugin();
  EXPECT_EQ(plugin->name(), "notification");
  auto granted = call(*plugin, "is_permission_granted");
  EXPECT_TRUE(granted.resolved);
  EXPECT_EQ(granted.value, "true");
  auto requested = call(*plugin, "request_permission");
  EXPECT_TRUE(requested.resolved);
  // Values are JSON text, so a string answer carries its own quotes.
  EXPECT_EQ(requested.value, "\"granted\"");
}

TEST(NotificationPlugin, NotifyReachesTheServerWithTitleAndBody) {
  FakeNotificationServer server;
  auto plugin = yx::platform::notification_plugin();
  auto answer = call(*plugin, "notify", R"({"options":{"title":"Yoxel","body":"Call the bank is back."}})");
  EXPECT_TRUE(answer.resolved);
  EXPECT_EQ(answer.value, "null");
  // Nothing is pumped between the answer and this count, so the server must have the call by the
  // time the command resolves.
  ASSERT_EQ(server.calls.size(), 1u);
  EXPECT_EQ(server.calls[0].app_name, "Yoxel");
  EXPECT_EQ(server.calls[0].summary, "Yoxel");
  EXPECT_EQ(server.calls[0].body, "Call the bank is back.");
  EXPECT_EQ(server.calls[0].icon, "");
  // -1 leaves the display time to the notification server.
  EXPECT_EQ(server.calls[0].expire_timeout, -1);

  // Without a body; and text beyond ASCII arrives unchanged.
  call(*plugin, "notify", R"({"options":{"title":"Only a title"}})");
  call(*plugin, "notify", R"({"options":{"title":"Yoxel","body":"Café — 3 tasks are back. \u00e9"}})");
  ASSERT_EQ(server.calls.size(), 3u);
  EXPECT_EQ(server.calls[1].summary, "Only a title");
  EXPECT_EQ(server.calls[1].body, "");
  EXPECT_EQ(server.calls[2].body, "Café — 3 tasks are back. é");
}

// Task titles (possibly synced from elsewhere) go into the body: where the server reads markup
// there, they must show as written, never as a link, a picture or a broken message.
TEST(NotificationPlugin, TheBodyIsEscapedWhereTheServerReadsMarkup) {
  // In this raw string \" is JSON's escape: the decoded body holds href="x" with plain quotes.
  const char* args = R"({"options":{"title":"R&D <b>","body":"<b>Tom</b> & <a href=\"x\">Jerry</a> <img src=\"file:///etc/passwd\"/> is back."}})";
  // Only &, < and > are replaced and quotes stay. Each character is escaped once: < gives &lt;,
  // not &amp;lt;.
  const std::string escaped =
      "&lt;b&gt;Tom&lt;/b&gt; &amp; &lt;a href=\"x\"&gt;Jerry&lt;/a&gt; &lt;img src=\"file:///etc/passwd\"/&gt; is back.";
  const std::string plain = R"(<b>Tom</b> & <a href="x">Jerry</a> <img src="file:///etc/passwd"/> is back.)";
  // body-markup is the standard's capability for markup in the body. A server that refuses
  // GetCapabilities gets the escaped text, as it might read markup.
  const struct {
    const char* name;
    std::optional<std::vector<std::string>> capabilities;
    std::string body;
  } cases[] = {
      {"reads markup", std::vector<std::string>{"body", "body-markup", "body-hyperlinks"}, escaped},
      {"cannot say", std::nullopt, escaped},
      {"plain text only", std::vector<std::string>{"body", "actions"}, plain},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeNotificationServer server(c.capabilities);
    // A new plug-in for each case, so nothing learned from the previous server can carry over.
    auto plugin = yx::platform::notification_plugin();
    auto answer = call(*plugin, "notify", args);
    EXPECT_TRUE(answer.resolved);
    ASSERT_EQ(server.calls.size(), 1u);
    EXPECT_EQ(server.calls[0].body, c.body);
    EXPECT_EQ(server.calls[0].summary, "R&D <b>");  // the summary is plain text to every server
  }
}

// Needs the bus name to be free, so servers of earlier tests must be gone by now.
TEST(NotificationPlugin, WithoutAServerTheNotificationFailsQuietly) {
  auto plugin = yx::platform::notification_plugin();
  testing::internal::CaptureStderr();
  auto answer = call(*plugin, "notify", R"({"options":{"title":"Yoxel","body":"Secret task title"}})");
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(answer.resolved);
  // The same answer as a delivered notification: the caller cannot tell the difference, and only
  // the log records the failure.
  EXPECT_EQ(answer.value, "null");
  EXPECT_NE(log.find("notification: not shown"), std::string::npos) << log;
  // The log may say that showing failed but must not repeat the user's text.
  EXPECT_EQ(log.find("Secret task title"), std::string::npos) << log;
}

TEST(NotificationPlugin, RejectsArgumentsWithoutATitleAndUnknownCommands) {
  auto plugin = yx::platform::notification_plugin();
  // In turn: no options, options that are not an object, no title, a title that is not a string,
  // and a payload that is an array. No server runs here, yet a notify that got past the check
  // would still resolve, so a rejection can only come from the arguments.
  for (const char* args : {"{}", R"({"options":"Yoxel"})", R"({"options":{"body":"x"}})", R"({"options":{"title":3}})", "[1]"}) {
    auto answer = call(*plugin, "notify", args);
    EXPECT_FALSE(answer.resolved) << args;
    EXPECT_EQ(answer.value, "expected options with a title") << args;
  }
  // Built by hand because call expects the dispatch to succeed.
  Registered registered(*plugin);
  std::optional<Answer> unanswered;
  CommandRequest request;
  request.name = "plugin:notification|get_pending";
  request.app = &registered.app;
  request.responder = std::make_shared<RecordingResponder>(unanswered);
  EXPECT_FALSE(yx::platform::dispatch_command(registered.commands, pool(), std::move(request)));
  // An unknown command leaves the responder untouched; the false result is the only sign the
  // caller gets.
  EXPECT_FALSE(unanswered.has_value());
}

}  // namespace
