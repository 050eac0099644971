// The shell's small bodies and the program's commands as the running program registers them.
#include <gtest/gtest.h>

#include "platform/dispatch.h"
#include "shell/program.h"
#include "shell/shell_commands.h"
#include "support/fake_app.h"
#include "support/recording_responder.h"

namespace yx::shell {
namespace {

// The program and its commands, kept for the whole run like the running program keeps them.
Program& program() {
  static auto* program = new Program;
  return *program;
}

std::optional<test::Answer> run(const std::string& name, const std::string& json, test::FakeApp& app) {
  static auto* commands = [] {
    auto* registry = new platform::CommandRegistry;
    program().add_commands(*registry);
    return registry;
  }();
  static auto* pool = new platform::WorkerPool;
  auto responder = std::make_shared<test::RecordingResponder>();
  platform::CommandRequest r;
  r.name = name;
  r.window = "main";
  r.app = &app;
  r.payload.json = json;
  r.responder = responder;
  EXPECT_TRUE(platform::dispatch_command(*commands, *pool, std::move(r))) << name;
  return responder->wait();
}

TEST(ShellCommands, LevelIsZeroUnlessRecording) {
  test::FakeApp app;
  auto& level = program().dictation().input_level();
  level.store(0.9f);  // left over from the last recording
  level.set_recording(false);
  EXPECT_EQ(run("dictation_level", "{}", app)->text, "0.0");
  level.set_recording(true);
  EXPECT_EQ(run("dictation_level", "{}", app)->text, "0.9");
  level.store(0.1f);
  EXPECT_EQ(run("dictation_level", "{}", app)->text, "0.1");
  level.set_recording(false);
}

TEST(ShellCommands, GreetingSaysItCameFromTheBackEnd) {
  test::FakeApp app;
  auto a = run("greet", R"({"name":"Ann"})", app);
  EXPECT_TRUE(a->resolved);
  EXPECT_EQ(a->text, R"("Hello, Ann! You've been greeted from the back end.")");
}

TEST(ShellCommands, TitlebarOfAMissingWindow) {
  test::FakeApp app;
  auto a = run("set_titlebar_colors", R"({"caption":2105376,"text":15790320})", app);
  EXPECT_FALSE(a->resolved);
  EXPECT_EQ(a->text, "window not found");
}

TEST(ShellCommands, ProductionBodiesReachTheirSubsystems) {
  test::FakeApp app;
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"save_wallpaper_png", R"({"bytes":[1,2,3]})", "wallpaper data is not a PNG"},
      {"dictation_install_model", R"({"id":"huge"})", "unknown model huge"},
  };
  for (const auto& [name, json, text] : cases) {
    auto a = run(name, json, app);
    ASSERT_TRUE(a.has_value()) << name;
    EXPECT_FALSE(a->resolved) << name;
    EXPECT_EQ(a->text, text) << name;
  }
}

TEST(ShellCommands, OverlongKeyIsRefusedBeforeTheStoreIsAsked) {
  // 1,281 UTF-16 code units: one over the limit. (No Secret Service is needed to refuse it.)
  EXPECT_EQ(set_api_key(std::string(1281, 'a')).error(),
            "Attribute 'password' is longer than platform limit of 2560 chars");
  // 641 characters outside the basic plane are 1,282 code units.
  std::string emoji;
  for (int i = 0; i < 641; ++i) emoji += "\xF0\x9F\x98\x80";
  EXPECT_EQ(set_api_key(emoji).error(), "Attribute 'password' is longer than platform limit of 2560 chars");
}

}  // namespace
}  // namespace yx::shell
