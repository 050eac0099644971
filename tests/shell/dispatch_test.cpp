// The program's commands as the registry holds them, with recording bodies in place of the
// subsystems: names, argument reading, refusals, reply encodings and where each command runs.
#include "platform/dispatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <mutex>
#include <set>
#include <sstream>
#include <vector>

#include "platform/reply.h"
#include "shell/program.h"
#include "support/fake_app.h"
#include "support/recording_responder.h"

namespace yx::shell {
namespace {

using dictation::DictationResult;
using dictation::ModelEntry;
using platform::AppHandle;
using platform::CommandRegistry;
using platform::dispatch_command;
using test::Answer;
using test::FakeApp;
using test::RecordingResponder;

// The pool is created on the first call and shared by later ones. Nothing deletes the pointer, so
// its destructor does not run at process exit.
platform::WorkerPool& pool() {
  static auto* pool = new platform::WorkerPool;
  return *pool;
}

std::string opt(const std::optional<std::string>& s) { return s ? *s : "<none>"; }

// A stream prints numbers without trailing zeros, so a spring of 0.7, 340 and 30 becomes
// `0.7/340/30`. With std::to_string the first part would be `0.700000` and the expected strings in
// the tables would not match.
std::string spring(const Spring& s) {
  std::ostringstream o;
  o << s.mass << "/" << s.tension << "/" << s.friction;
  return o.str();
}

std::string rect(const PanelRect& r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.w) + "," + std::to_string(r.h);
}

// Bodies that record each call (what they got and on which thread) and answer canned values.
class FakeBodies {
 public:
  // Has to be set before a command that takes the app runs, because the logging overload compares
  // the address it receives with this one.
  FakeApp* expected_app = nullptr;

  // Puts a recording body in place of each program command's body.
  void install(CommandRegistry& commands) {
    // Kept for replace(). The lambdas below capture `this`, so this object has to stay alive for
    // as long as the registry can still run them.
    commands_ = &commands;
    // In these bodies log() returns void and stands left of a comma, so the call is recorded first
    // and the value after the comma becomes the result.
    replace("greet", [this](const std::string& name) -> Result<std::string> { return log("greet(" + name + ")"), "hi " + name; });
    replace("set_api_key", [this](const std::string& key) -> Status { return log("set_api_key(" + key + ")"), Status(); });
    // The quote inside the value makes the reply encoder escape it: the raw text `k"1` has to
    // arrive as the JSON string `"k\"1"`.
    replace("get_api_key", [this]() -> Result<std::string> { return log("get_api_key()"), std::string("k\"1"); });
    replace("dictation_level", [this]() -> Result<float> { return log("dictation_level()"), 0.25f; });
    replace("autostart_enable", [this]() -> Status { return log("autostart_enable()"), Status(); });
    replace("autostart_disable", [this]() -> Status { return log("autostart_disable()"), Status(); });
    replace("autostart_is_enabled", [this]() -> Result<bool> { return log("autostart_is_enabled()"), true; });
    // The string argument is the window label of the request, not a JSON key: a request from
    // `main` that carries only `caption` and `text` is logged with `main` in first place.
    replace("set_titlebar_colors", [this](AppHandle& a, const std::string& w, std::uint32_t c, std::uint32_t t) -> Status {
      return log("set_titlebar_colors(" + w + "," + std::to_string(c) + "," + std::to_string(t) + ")", a), Status();
    });
    replace("panel_hide", app_only("panel_hide"));
    replace("panel_claim", app_only("panel_claim"));
    replace("panel_place", [this](AppHandle& a, PanelRect r) -> Status { return log("panel_place(" + rect(r) + ")", a), Status(); });
    replace("panel_glance", app_only("panel_glance"));
    replace("panel_release", app_only("panel_release"));
    // Four different fields come back as a plain array, `[0,0,1920,1040]`, and not as an object
    // with named keys.
    replace("panel_work_area", [this]() -> Result<PanelRect> { return log("panel_work_area()"), PanelRect{0, 0, 1920, 1040}; });
    replace("panel_place_stop", app_only("panel_place_stop"));
    replace("panel_place_tween", [this](AppHandle& a, PanelRect r, Spring sx, Spring sy, bool imm) -> Status {
      return log("panel_place_tween(" + rect(r) + "," + spring(sx) + "," + spring(sy) + "," + (imm ? "true" : "false") + ")", a),
             Status();
    });
    replace("panel_should_show", [this]() -> Result<bool> { return log("panel_should_show()"), true; });
    replace("panel_button_down", [this]() -> Result<bool> { return log("panel_button_down()"), false; });
    // This body answers with a filled optional, which is encoded as a plain JSON string. The
    // labeled variant below answers with an empty one, which becomes `null`, so the two cover both
    // encodings of the same result type.
    replace("backup_database", [this](AppHandle& a, std::uint32_t v) -> Result<std::optional<std::string>> {
      return log("backup_database(" + std::to_string(v) + ")", a), std::optional<std::string>("/b/" + std::to_string(v));
    });
    replace("backup_database_labeled", [this](AppHandle& a, const std::string& l) -> Result<std::optional<std::string>> {
      return log("backup_database_labeled(" + l + ")", a), std::optional<std::string>();
    });
    replace("dictation_start", [this](AppHandle& a, std::optional<std::string> lang) -> Status {
      return log("dictation_start(" + opt(lang) + ")", a), Status();
    });
    // The two values come back under the keys `text` and `duration_ms`, so this body also pins the
    // key names of the reply object.
    replace("dictation_stop", [this](AppHandle& a) -> Result<DictationResult> {
      return log("dictation_stop()", a), DictationResult{"hello there", 1500};
    });
    replace("dictation_cancel", app_only("dictation_cancel"));
    replace("dictation_available", [this]() -> Result<bool> { return log("dictation_available()"), true; });
    // Two entries that differ in every field, including `installed`, so a reply that mixed up
    // entries or lost their order would not match the expected array.
    replace("dictation_models", [this](AppHandle& a) -> Result<std::vector<ModelEntry>> {
      return log("dictation_models()", a),
             std::vector<ModelEntry>{{"tiny", "Tiny", 77691713, true}, {"base", "Base", 147951465, false}};
    });
    replace("dictation_install_model", [this](AppHandle& a, const std::string& id) -> Status {
      return log("dictation_install_model(" + id + ")", a), Status();
    });
    // Only the size is logged, which keeps the expected string short; the byte values themselves
    // are not compared.
    replace("save_wallpaper_png", [this](AppHandle& a, std::vector<std::uint8_t> png) -> Status {
      return log("save_wallpaper_png(" + std::to_string(png.size()) + " bytes)", a), Status();
    });
    replace("apply_wallpaper_overlay", app_only("apply_wallpaper_overlay"));
    replace("restore_original_wallpaper", [this](AppHandle& a, std::optional<std::string> p) -> Status {
      return log("restore_original_wallpaper(" + opt(p) + ")", a), Status();
    });
    // An empty string is a real answer here and is encoded as `""`, unlike the empty optional
    // above, which turns into `null`.
    replace("get_current_wallpaper", [this]() -> Result<std::string> { return log("get_current_wallpaper()"), std::string(); });
  }

  // The names whose bodies were replaced.
  std::set<std::string> replaced() const { return replaced_; }

  // Returns a copy made under the lock, because bodies on other threads may append while the test
  // thread is looking at the list.
  std::vector<std::string> calls() {
    std::lock_guard lock(mu_);
    return calls_;
  }
  // Holds the thread of the latest recorded call, so it is meaningful for a given command only
  // when no other one has run since.
  std::thread::id last_thread() {
    std::lock_guard lock(mu_);
    return last_thread_;
  }

 private:
  // A failed replacement is reported with the command's name and installing goes on, so one run
  // lists all the mismatches. The name is recorded either way, which means replaced() holds the
  // names attempted.
  template <class F>
  void replace(const char* name, F body) {
    EXPECT_TRUE(commands_->replace_body(name, std::move(body))) << name;
    replaced_.insert(name);
  }
  // Builds the body for commands that take nothing but the app. The name is captured by value
  // because the returned function outlives this call's parameter.
  std::function<Status(AppHandle&)> app_only(std::string name) {
    return [this, name](AppHandle& a) -> Status { return log(name + "()", a), Status(); };
  }
  // The call and its thread are written under one lock, so a reader never finds a new call paired
  // with the count or text of a half-finished update.
  void log(std::string call) {
    std::lock_guard lock(mu_);
    calls_.push_back(std::move(call));
    last_thread_ = std::this_thread::get_id();
  }
  // Checks that the body received the very app object the request carried, by address. It must not
  // take mu_ itself: the overload it forwards to locks that mutex, which is not recursive.
  void log(std::string call, AppHandle& app) {
    EXPECT_EQ(&app, expected_app) << call;
    log(std::move(call));
  }
  CommandRegistry* commands_ = nullptr;
  std::set<std::string> replaced_;
  // Guards calls_ and last_thread_, which bodies write from several threads. replaced_ needs no
  // lock, as it is filled during install() on the test thread, before any command is sent.
  std::mutex mu_;
  std::vector<std::string> calls_;
  std::thread::id last_thread_;
};

// Names the thread a command's body is expected on: the caller's own, a worker of the pool, or a
// separate thread that does not take up a worker.
enum class Where { ui, pool, blocking };

// The test framework builds a new fixture for each test, so a body swapped in one test cannot
// affect the next. Only the worker pool is shared between them.
class Dispatch : public ::testing::Test {
 protected:
  FakeApp app;
  // Declared before the registry and so destroyed after it, which keeps the target of the captured
  // `this` alive while the registry still holds the bodies.
  FakeBodies fake;
  Program program;
  CommandRegistry commands;

  // The order matters: the program first registers its commands, and only then can install() swap
  // their bodies, since it replaces the body of an entry by name and does not add entries.
  void SetUp() override {
    fake.expected_app = &app;
    program.add_commands(commands);
    fake.install(commands);
  }

  // Reads the names from the registry itself, so a command added to the program shows up here
  // without a change to the tests.
  std::set<std::string> registered() const {
    std::set<std::string> names;
    for (const auto* entry : commands.entries()) names.insert(entry->name);
    return names;
  }

  // Sends one request; returns whether the name was known, and the answer (waiting for pool ones).
  std::pair<bool, std::optional<Answer>> send(const std::string& name, const std::string& json,
                                              std::string window = "main") {
    // Shared ownership lets this function read the answer after the request, which carries the
    // other reference, has been moved into the dispatcher.
    auto responder = std::make_shared<RecordingResponder>();
    platform::CommandRequest r;
    r.name = name;
    r.window = std::move(window);
    r.app = &app;
    r.payload.json = json;
    r.responder = responder;
    bool known = dispatch_command(commands, pool(), std::move(r));
    // An unknown name gets no answer, so waiting for one would be pointless. now() returns what is
    // there at this moment, which lets the caller check that nothing was sent.
    if (!known) return {false, responder->now()};
    return {true, responder->wait()};
  }
};

// One request with all that is expected of it. `resolved` decides how `reply` is to be read, and
// `where` selects the thread checks.
struct CommandCase {
  const char* name;
  const char* args;
  const char* call;   // what the body received
  bool resolved;
  const char* reply;  // JSON value, or rejection text
  Where where;
};

// Runs the whole path for each row: find the name, read the arguments, call the body, encode the
// reply. The final comparisons keep the table in step with the registry in both directions.
TEST_F(Dispatch, EveryCommandReadsItsArgumentsRunsItsBodyAndEncodesItsReply) {
  // Several rows are there for an edge: `targetVersion` at 0 and 4294967295, the two ends of u32;
  // an unknown key that is ignored; one spring given as an array and the other as an object with
  // an additional key; and an optional argument that is null, missing or empty.
  const CommandCase cases[] = {
      {"greet", R"({"name":"Ann"})", "greet(Ann)", true, R"("hi Ann")", Where::ui},
      {"panel_hide", "{}", "panel_hide()", true, "null", Where::ui},
      {"set_api_key", R"({"key":"  sk-1  "})", "set_api_key(  sk-1  )", true, "null", Where::ui},
      {"get_api_key", "{}", "get_api_key()", true, R"("k\"1")", Where::ui},
      {"panel_claim", "{}", "panel_claim()", true, "null", Where::ui},
      {"panel_place", R"({"x":-10,"y":20,"w":300,"h":400,"extra":"ignored"})", "panel_place(-10,20,300,400)", true,
       "null", Where::ui},
      {"panel_glance", "{}", "panel_glance()", true, "null", Where::ui},
      {"panel_release", "{}", "panel_release()", true, "null", Where::ui},
      {"backup_database", R"({"targetVersion":0})", "backup_database(0)", true, R"("/b/0")", Where::ui},
      {"backup_database", R"({"targetVersion":4294967295})", "backup_database(4294967295)", true,
       R"("/b/4294967295")", Where::ui},
      {"dictation_level", "{}", "dictation_level()", true, "0.25", Where::ui},
      {"panel_work_area", "{}", "panel_work_area()", true, "[0,0,1920,1040]", Where::ui},
      {"autostart_enable", "{}", "autostart_enable()", true, "null", Where::ui},
      {"panel_place_stop", "{}", "panel_place_stop()", true, "null", Where::ui},
      {"autostart_disable", "{}", "autostart_disable()", true, "null", Where::ui},
      {"panel_place_tween",
       R"({"x":1,"y":2,"w":3,"h":4,"sx":[0.7,340,30],"sy":{"mass":1,"tension":170,"friction":26,"clamp":true},"immediate":false})",
       "panel_place_tween(1,2,3,4,0.7/340/30,1/170/26,false)", true, "null", Where::ui},
      {"panel_should_show", "{}", "panel_should_show()", true, "true", Where::ui},
      {"panel_button_down", "{}", "panel_button_down()", true, "false", Where::ui},
      {"set_titlebar_colors", R"({"caption":2105376,"text":15790320})", "set_titlebar_colors(main,2105376,15790320)",
       true, "null", Where::ui},
      {"autostart_is_enabled", "{}", "autostart_is_enabled()", true, "true", Where::ui},
      {"backup_database_labeled", R"({"label":"before sync"})", "backup_database_labeled(before sync)", true, "null",
       Where::ui},
      {"dictation_start", R"({"language":null})", "dictation_start(<none>)", true, "null", Where::blocking},
      {"dictation_start", R"({"language":"de"})", "dictation_start(de)", true, "null", Where::blocking},
      {"dictation_stop", "{}", "dictation_stop()", true, R"({"text":"hello there","duration_ms":1500})",
       Where::blocking},
      {"dictation_cancel", "{}", "dictation_cancel()", true, "null", Where::blocking},
      {"dictation_available", "{}", "dictation_available()", true, "true", Where::blocking},
      {"dictation_models", "{}", "dictation_models()", true,
       R"([{"id":"tiny","label":"Tiny","bytes":77691713,"installed":true},{"id":"base","label":"Base","bytes":147951465,"installed":false}])",
       Where::pool},
      {"dictation_install_model", R"({"id":"base"})", "dictation_install_model(base)", true, "null",
       Where::blocking},
      {"save_wallpaper_png", R"({"bytes":[137,80,78]})", "save_wallpaper_png(3 bytes)", true, "null", Where::pool},
      {"apply_wallpaper_overlay", "{}", "apply_wallpaper_overlay()", true, "null", Where::pool},
      {"restore_original_wallpaper", "{}", "restore_original_wallpaper(<none>)", true, "null", Where::pool},
      {"restore_original_wallpaper", R"({"legacyPath":null})", "restore_original_wallpaper(<none>)", true, "null",
       Where::pool},
      {"restore_original_wallpaper", R"({"legacyPath":""})", "restore_original_wallpaper()", true, "null", Where::pool},
      {"get_current_wallpaper", "{}", "get_current_wallpaper()", true, R"("")", Where::pool},
  };
  // A set, because some commands have more than one row and the comparison at the end is by name
  // only.
  std::set<std::string> names;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.args);
    names.insert(c.name);
    // The log grows over the whole loop, so the size before the request is needed to show that
    // this row added exactly one call.
    auto before = fake.calls().size();
    auto [known, answer] = send(c.name, c.args);
    ASSERT_TRUE(known);
    ASSERT_TRUE(answer.has_value());
    // The count shows that the responder was used once; a second answer to the same request would
    // fail here even if its text were the same.
    EXPECT_EQ(answer->count, 1);
    EXPECT_EQ(answer->resolved, c.resolved);
    EXPECT_EQ(answer->text, c.reply);
    auto calls = fake.calls();
    ASSERT_EQ(calls.size(), before + 1);
    EXPECT_EQ(calls.back(), c.call);

    // The test thread is the one that dispatches, so its id separates answers given inline from
    // those handed to another thread.
    const auto here = std::this_thread::get_id();
    switch (c.where) {
      case Where::ui:  // answered on the dispatching thread, before dispatch returned
        EXPECT_EQ(answer->thread, here);
        EXPECT_EQ(fake.last_thread(), here);
        break;
      case Where::pool:  // body and answer on one worker
        EXPECT_NE(answer->thread, here);
        EXPECT_EQ(fake.last_thread(), answer->thread);
        break;
      case Where::blocking:  // body and answer on one blocking thread (see BlockingCommandsNeedNoWorker)
        EXPECT_NE(answer->thread, here);
        EXPECT_EQ(fake.last_thread(), answer->thread);
        break;
    }
  }
  // Every command of the registry has its row, and every row names a command of the registry.
  EXPECT_EQ(names, registered());
  // Also fails when a command is registered without a recording body, as its real body would then
  // run in these tests.
  EXPECT_EQ(fake.replaced(), registered());
}

// Covers wrong case, blanks before and after, a trailing newline, one letter too few or too many,
// and the empty name. None may reach a command, and none may produce an answer.
TEST_F(Dispatch, NamesMatchExactly) {
  for (const char* name : {"Greet", "GREET", "greet ", " greet", "greet\n", "panel_plac", "panel_placee", "", "x",
                           "restore_original_wallpaperX", "get_api_Key"}) {
    SCOPED_TRACE(name);
    auto [known, answer] = send(name, R"({"name":"x"})");
    EXPECT_FALSE(known);
    EXPECT_FALSE(answer.has_value());
  }
  // The explicit length of 6 keeps the zero byte in the name. A lookup that treated the name as a
  // C string would stop there and wrongly find `greet`.
  auto [known, answer] = send(std::string("greet\0", 6), R"({"name":"x"})");
  EXPECT_FALSE(known);
  EXPECT_TRUE(fake.calls().empty());
}

// Holds a request that names a real command but carries arguments it cannot read, with the exact
// rejection text.
struct RefusalCase {
  const char* name;
  const char* args;
  const char* text;
};

TEST_F(Dispatch, BadArgumentsAreRefusedAndTheBodyDoesNotRun) {
  // The integer rows sit just outside the range: -1 and 4294967296 for u32, 300 for u8. `1e3` is
  // refused although its value is a whole number, because the exponent form counts as floating
  // point.
  const RefusalCase cases[] = {
      {"panel_place", R"({"x":10.5,"y":0,"w":1,"h":1})",
       "invalid args `x` for command `panel_place`: invalid type: floating point, expected i32"},
      {"panel_place", R"({"x":1.5,"y":"no","w":1,"h":1})",  // the first bad key answers
       "invalid args `x` for command `panel_place`: invalid type: floating point, expected i32"},
      {"panel_place", R"({"x":1,"y":2,"w":3})",
       "invalid args `h` for command `panel_place`: command panel_place missing required key h"},
      {"backup_database", "{}",
       "invalid args `targetVersion` for command `backup_database`: command backup_database missing required key "
       "targetVersion"},
      {"backup_database", R"({"targetVersion":-1})",
       "invalid args `targetVersion` for command `backup_database`: invalid value: integer out of range, expected u32"},
      {"backup_database", R"({"targetVersion":4294967296})",
       "invalid args `targetVersion` for command `backup_database`: invalid value: integer out of range, expected u32"},
      {"backup_database", R"({"targetVersion":1e3})",
       "invalid args `targetVersion` for command `backup_database`: invalid type: floating point, expected u32"},
      {"restore_original_wallpaper", R"({"legacyPath":5})",
       "invalid args `legacyPath` for command `restore_original_wallpaper`: invalid type: integer, expected a string"},
      {"panel_place_tween", R"({"x":1,"y":2,"w":3,"h":4,"sx":[0.7,340],"sy":[1,2,3],"immediate":true})",
       "invalid args `sx` for command `panel_place_tween`: invalid length 2, expected struct Spring with 3 elements"},
      {"panel_place_tween",
       R"({"x":1,"y":2,"w":3,"h":4,"sx":[1,2,3],"sy":{"mass":1,"tension":2},"immediate":true})",
       "invalid args `sy` for command `panel_place_tween`: missing field `friction`"},
      {"panel_place_tween", R"({"x":1,"y":2,"w":3,"h":4,"sx":[1,2,3],"sy":[1,2,3],"immediate":1})",
       "invalid args `immediate` for command `panel_place_tween`: invalid type: integer, expected a boolean"},
      {"greet", R"({"name":null})", "invalid args `name` for command `greet`: invalid type: null, expected a string"},
      {"dictation_start", R"({"language":7})",
       "invalid args `language` for command `dictation_start`: invalid type: integer, expected a string"},
      {"dictation_install_model", "{}",
       "invalid args `id` for command `dictation_install_model`: command dictation_install_model missing required "
       "key id"},
      {"save_wallpaper_png", R"({"bytes":[1,300]})",
       "invalid args `bytes` for command `save_wallpaper_png`: invalid value: integer out of range, expected u8"},
      {"set_titlebar_colors", R"({"caption":1})",
       "invalid args `text` for command `set_titlebar_colors`: command set_titlebar_colors missing required key text"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.args);
    auto [known, answer] = send(c.name, c.args);
    ASSERT_TRUE(known);
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(answer->resolved);
    EXPECT_EQ(answer->text, c.text);
  }
  // Checked once after the loop, which is enough: the log starts empty for this test, so a body
  // run by any row would still be visible here.
  EXPECT_TRUE(fake.calls().empty());
}

TEST_F(Dispatch, BytesPayloadIsRefusedOnlyWhereAnArgumentIsRead) {
  // The request is built by hand because send() fills in only the JSON payload.
  auto responder = std::make_shared<RecordingResponder>();
  platform::CommandRequest r;
  r.name = "set_api_key";
  r.window = "main";
  r.app = &app;
  r.payload.is_bytes = true;
  r.payload.bytes = {1, 2};
  r.responder = responder;
  // Passed without a move, unlike in send(), because the same request is changed and sent again
  // below.
  ASSERT_TRUE(dispatch_command(commands, pool(), r));
  // now() is enough without waiting, since this command is answered on the calling thread before
  // dispatch returns.
  EXPECT_EQ(responder->now()->text,
            "invalid args `key` for command `set_api_key`: command set_api_key expected a value for key key but the "
            "IPC call used a bytes payload");

  // A command without arguments does not look at the payload.
  auto second = std::make_shared<RecordingResponder>();
  // The bytes payload stays in place; only the name and the responder change, so the different
  // outcome comes from the command alone.
  r.name = "get_api_key";
  r.responder = second;
  ASSERT_TRUE(dispatch_command(commands, pool(), r));
  EXPECT_TRUE(second->now()->resolved);
}

// The empty last argument is the window label. Both JSON keys are valid, so the refusal can only
// come from the window argument.
TEST_F(Dispatch, WindowArgumentNeedsAWindowsOwnWebView) {
  auto [known, answer] = send("set_titlebar_colors", R"({"caption":1,"text":2})", "");
  ASSERT_TRUE(known);
  EXPECT_FALSE(answer->resolved);
  // rfind with position 0 can match only at the start, so this is a prefix test. The reason after
  // the colon is left open and is printed if the check fails.
  EXPECT_EQ(answer->text.rfind("invalid args `window` for command `set_titlebar_colors`: ", 0), 0u) << answer->text;
  EXPECT_TRUE(fake.calls().empty());
}

TEST_F(Dispatch, BodyFailuresPassUnchangedAndMissingBodiesSayNotAvailable) {
  // One failing body runs on the calling thread and the next on a pool worker, so the error text
  // is checked on both routes.
  ASSERT_TRUE(commands.replace_body("panel_hide", [](AppHandle&) -> Status { return fail("no panel window"); }));
  ASSERT_TRUE(commands.replace_body("dictation_models",
                                    [](AppHandle&) -> Result<std::vector<ModelEntry>> { return fail("disk full"); }));
  // A null pointer carries no signature, so it has to be given as the template argument; for a
  // lambda it is deduced.
  ASSERT_TRUE(commands.replace_body<Result<DictationResult>(AppHandle&)>("dictation_stop", nullptr));
  ASSERT_TRUE(commands.replace_body<Result<std::string>(const std::string&)>("greet", nullptr));

  auto hide = send("panel_hide", "{}").second;
  EXPECT_FALSE(hide->resolved);
  EXPECT_EQ(hide->text, "no panel window");
  auto models = send("dictation_models", "{}").second;
  EXPECT_FALSE(models->resolved);
  EXPECT_EQ(models->text, "disk full");
  auto stop = send("dictation_stop", "{}").second;
  EXPECT_EQ(stop->text, "dictation_stop is not available in this build");
  // Arguments are still read (and refused) first.
  auto greet = send("greet", "{}").second;
  EXPECT_EQ(greet->text, "invalid args `name` for command `greet`: command greet missing required key name");
  // With valid arguments the same command gets past the reading step and reaches the missing body,
  // so the text changes from a refusal to `not available`.
  greet = send("greet", R"({"name":"x"})").second;
  EXPECT_EQ(greet->text, "greet is not available in this build");
}

TEST_F(Dispatch, PoolCommandsDoNotWaitForTheirBody) {
  std::mutex gate;
  // Locked before the request is sent, so the body is certain to block. No sleep is needed and the
  // result does not depend on timing.
  gate.lock();
  // Captures the gate by reference. That holds because the test waits for the answer, and the body
  // has returned and released the gate before there is one.
  ASSERT_TRUE(commands.replace_body("get_current_wallpaper", [&]() -> Result<std::string> {
    std::lock_guard held(gate);
    return std::string("/usr/share/backgrounds/a b.png");
  }));
  auto responder = std::make_shared<RecordingResponder>();
  // The window is left empty here, which does no harm because this command takes no window
  // argument.
  platform::CommandRequest r;
  r.name = "get_current_wallpaper";
  r.app = &app;
  r.payload.json = "{}";
  r.responder = responder;
  ASSERT_TRUE(dispatch_command(commands, pool(), std::move(r)));
  EXPECT_FALSE(responder->now().has_value());  // handed off, the body still blocked
  // Unlocked by the thread that locked it, as std::mutex requires.
  gate.unlock();
  auto answer = responder->wait();
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->text, R"("/usr/share/backgrounds/a b.png")");
}

// On a one-core machine the pool has one worker: a command that blocks it (here a wallpaper body
// held on a gate) must not stall the blocking commands, which never wait for a worker.
TEST_F(Dispatch, BlockingCommandsNeedNoWorker) {
  // A pool of its own with a single worker, so one held command is enough to use it up; the shared
  // pool may have more.
  platform::WorkerPool one_worker(1);
  std::mutex gate;
  gate.lock();
  ASSERT_TRUE(commands.replace_body("get_current_wallpaper", [&]() -> Result<std::string> {
    std::lock_guard held(gate);
    return std::string();
  }));
  // Hides the fixture's send(): this one uses the single-worker pool and returns the responder at
  // once, so a request can be left pending while others go out.
  auto send = [&](const char* name, const char* json) {
    return test::dispatch_json(commands, one_worker, app, name, "panel", json);
  };
  // Takes the only worker. Its responder is kept so that the test can later show the command was
  // still unanswered.
  auto held = send("get_current_wallpaper", "{}");
  // `dictation_start` is sent without its `language` key here, which is accepted because that
  // argument is optional.
  const std::pair<const char*, const char*> blocking[] = {
      {"dictation_install_model", R"({"id":"base"})"}, {"dictation_start", "{}"}, {"dictation_stop", "{}"},
      {"dictation_cancel", "{}"}, {"dictation_available", "{}"}};
  for (const auto& [name, json] : blocking) {
    SCOPED_TRACE(name);
    // The limit turns a stall into a failure. The gate opens only after this loop, so a command
    // queued behind the held one would otherwise wait forever.
    auto answer = send(name, json)->wait(std::chrono::seconds(5));
    ASSERT_TRUE(answer.has_value()) << "waited for the held worker";
    EXPECT_TRUE(answer->resolved) << answer->text;
  }
  // Shows that the worker was occupied during the whole loop, without which the answers above
  // would prove nothing.
  EXPECT_FALSE(held->now().has_value());
  gate.unlock();
  EXPECT_TRUE(held->wait().has_value());
}

// Replies must use the digits of the float, not of the double it converts to: 0.1f is written as
// `0.1`, although widened to double it is about 0.100000001.
TEST(ReplyJson, LevelIsTheShortestRoundTripOfTheFloat) {
  struct Case {
    float level;
    const char* json;
  };
  // Whole numbers keep a `.0`, and 0.123456789f needs just eight digits to be read back exactly.
  // JSON has no notation for NaN or the infinities, so they become `null`.
  const Case cases[] = {
      {0.0f, "0.0"},
      {0.1f, "0.1"},
      {1.0f, "1.0"},
      {0.5f, "0.5"},
      {0.123456789f, "0.12345679"},
      {1e-7f, "1e-07"},
      {std::numeric_limits<float>::quiet_NaN(), "null"},
      {std::numeric_limits<float>::infinity(), "null"},
      {-std::numeric_limits<float>::infinity(), "null"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(platform::f32_json(c.level), c.json);
  }
  // Every finite reply reads back as the same float.
  for (float f : {0.1f, 0.3f, 0.7071f, 0.99999994f}) EXPECT_EQ(std::strtof(platform::f32_json(f).c_str(), nullptr), f);
}

// The byte FF cannot occur in UTF-8. It is replaced by U+FFFD, whose encoding is EF BF BD, and the
// letters around it stay.
TEST(ReplyJson, TextThatIsNotUtf8StillMakesAReply) {
  // Both literals are split before the `b` because a hex escape takes in every hex digit that
  // follows, and `b` is one.
  EXPECT_EQ(platform::string_json(std::string("a\xff") + "b"), "\"a\xef\xbf\xbd" "b\"");
}

}  // namespace
}  // namespace yx::shell
