// "plugin:dialog|save" shows GTK's file chooser and answers what the user chose; "plugin:fs|
// write_text_file" writes only to a path so answered, once.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>

#include "platform/plugins/services.h"
#include "support/plugin_commands.h"
#include "support/temp_dir.h"

namespace yx::platform {
namespace {

using test::Answer;
using test::RecordingResponder;
using test::TempDir;

// Drives the dialog and file plugins against real GTK widgets, with the test playing the user.
// Both plugins share one SaveGrants object: accepting a dialog records the chosen path there, and
// a write uses that record up. No main loop runs by itself, so a test sends the command, calls
// chooser() to let GTK show the window, responds to it, and calls settle() to let the response
// through before it tries to write.
class SaveDialog : public ::testing::Test {
 protected:
  // gtk_init_check returns false without a display, where gtk_init would end the process. A fatal
  // failure in SetUp keeps the test body from running.
  void SetUp() override { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)); }

  std::shared_ptr<RecordingResponder> send(const std::string& name, std::string args) {
    return (name.starts_with("plugin:fs|") ? fs_commands_ : dialog_commands_).send(name, std::move(args));
  }

  // Reads the answer without running the main loop, so a write has to be answered before send
  // returns.
  Answer write(const std::string& path, const std::string& text) {
    auto answer = send("plugin:fs|write_text_file",
                       nlohmann::json({{"path", path}, {"data", text}}).dump())->now();
    EXPECT_TRUE(answer.has_value());
    return answer.value_or(Answer{});
  }

  // A file chooser on screen now, or nullptr.
  static GtkFileChooserDialog* shown_chooser() {
    // The list belongs to the caller but the windows in it do not, so only the list itself is
    // freed.
    GList* windows = gtk_window_list_toplevels();
    GtkFileChooserDialog* found = nullptr;
    for (GList* w = windows; w; w = w->next)
      if (GTK_IS_FILE_CHOOSER_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data)))
        found = GTK_FILE_CHOOSER_DIALOG(w->data);
    g_list_free(windows);
    return found;
  }

  // The chooser the dialog command opened, once GTK has shown it.
  static GtkFileChooserDialog* chooser() {
    // 200 tries with a pause of 10 ms give the dialog about two seconds to appear; after that the
    // caller gets nullptr and must assert on it.
    for (int i = 0; i < 200; ++i) {
      while (gtk_events_pending()) gtk_main_iteration();
      if (auto* found = shown_chooser()) return found;
      g_usleep(10000);
    }
    return nullptr;
  }

  // The answer, once GTK has handled the response (the chooser checks a chosen file's existence
  // asynchronously before it lets an acceptance through).
  Answer settle(const std::shared_ptr<RecordingResponder>& responder) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!responder->now() && std::chrono::steady_clock::now() < deadline) {
      // The iteration must not block, or the deadline would go unchecked while no event arrives.
      // The pause is taken only when nothing was dispatched.
      if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(5000);
    }
    return responder->now().value_or(Answer{false, "no answer", {}, 0});
  }

  // The order of these members matters: they are built from top to bottom, the plugins need the
  // grants, and the command senders need the plugins.
  std::shared_ptr<SaveGrants> grants_ = std::make_shared<SaveGrants>();
  std::unique_ptr<Plugin> dialog_ = dialog_plugin(grants_);
  std::unique_ptr<Plugin> fs_ = fs_plugin(grants_);
  test::PluginCommands dialog_commands_{*dialog_};
  test::PluginCommands fs_commands_{*fs_};
  TempDir dir_{"yx-save"};
};

TEST_F(SaveDialog, TheChosenPathIsAnsweredAndMayBeWrittenOnce) {
  const std::string options =
      R"({"options":{"title":"Export Yoxel analytics","defaultPath":"yoxel-analytics-2027-01-05.csv",)"
      R"("filters":[{"name":"CSV spreadsheet","extensions":["csv"]}]}})";
  auto responder = send("plugin:dialog|save", options);
  EXPECT_FALSE(responder->now()) << "the dialog answers when the user closes it";
  GtkFileChooserDialog* dialog = chooser();
  ASSERT_NE(dialog, nullptr);
  GtkFileChooser* files = GTK_FILE_CHOOSER(dialog);
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), "Export Yoxel analytics");
  EXPECT_EQ(gtk_file_chooser_get_action(files), GTK_FILE_CHOOSER_ACTION_SAVE);
  EXPECT_TRUE(gtk_file_chooser_get_do_overwrite_confirmation(files));
  gchar* proposed = gtk_file_chooser_get_current_name(files);
  EXPECT_STREQ(proposed, "yoxel-analytics-2027-01-05.csv");
  g_free(proposed);
  // The caller frees the list, but the filter stays owned by the chooser, so csv remains usable
  // after g_slist_free as long as the dialog lives.
  GSList* filters = gtk_file_chooser_list_filters(files);
  ASSERT_EQ(g_slist_length(filters), 1u);
  GtkFileFilter* csv = GTK_FILE_FILTER(filters->data);
  g_slist_free(filters);
  EXPECT_STREQ(gtk_file_filter_get_name(csv), "CSV spreadsheet");
  for (const char* name : {"stats.csv", "STATS.CSV"}) {
    // Only the display name is marked as filled in, so the filter has to decide by name alone.
    // Both spellings must match, which makes the extension case-insensitive.
    GtkFileFilterInfo info{GTK_FILE_FILTER_DISPLAY_NAME, nullptr, nullptr, name, nullptr};
    EXPECT_TRUE(gtk_file_filter_filter(csv, &info)) << name;
  }
  GtkFileFilterInfo other{GTK_FILE_FILTER_DISPLAY_NAME, nullptr, nullptr, "stats.csv.txt", nullptr};
  EXPECT_FALSE(gtk_file_filter_filter(csv, &other));

  const std::string chosen = (dir_ / "days.csv").string();
  gtk_file_chooser_set_current_folder(files, dir_.path().c_str());
  gtk_file_chooser_set_current_name(files, "days.csv");
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  auto answer = settle(responder);
  ASSERT_TRUE(answer.resolved) << answer.text;
  // The answer is a JSON string, so the path is compared in its quoted and escaped form.
  EXPECT_EQ(answer.text, nlohmann::json(chosen).dump());

  // The order of the rows is part of the test, since they share one grant. The two refused paths
  // must not use it up, the third spends it and the fourth finds it gone. The "." row names the
  // same file yet is refused, so a path has to match as it was answered.
  struct Case {
    const char* name;
    std::string path;
    bool written;
  } cases[] = {
      {"another path", (dir_ / "elsewhere.csv").string(), false},
      {"the same file by another name", (dir_ / "." / "days.csv").string(), false},
      {"the chosen path", chosen, true},
      {"the chosen path again", chosen, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The row's name goes into the text, so the file read back below shows which write reached it.
    auto written = write(c.path, std::string("day,dau\r\n") + c.name + "\r\n");
    EXPECT_EQ(written.resolved, c.written) << written.text;
    if (!c.written) {
      EXPECT_EQ(written.text, kPathNotChosen);
    }
  }
  EXPECT_EQ(test::read_file(chosen), "day,dau\r\nthe chosen path\r\n");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "elsewhere.csv"));
}

TEST_F(SaveDialog, ACancelledDialogAnswersNullAndGrantsNothing) {
  auto responder = send("plugin:dialog|save", R"({"options":{"defaultPath":"x.csv"}})");
  GtkFileChooserDialog* dialog = chooser();
  ASSERT_NE(dialog, nullptr);
  gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), dir_.path().c_str());
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
  auto answer = settle(responder);
  ASSERT_TRUE(answer.resolved) << answer.text;
  EXPECT_EQ(answer.text, "null");
  // This is the path the dialog would have produced on acceptance; having been proposed is not
  // enough to make it writable.
  EXPECT_FALSE(write((dir_ / "x.csv").string(), "x").resolved);
  EXPECT_EQ(shown_chooser(), nullptr) << "the dialog is gone";
}

TEST_F(SaveDialog, OptionsOfTheWrongShapeAreRefusedWithoutADialog) {
  for (const char* args : {R"({"options":"x"})", R"({"options":{"title":5}})", R"({"options":{"filters":{}}})",
                           R"({"options":{"filters":[{"name":"CSV","extensions":"csv"}]}})"}) {
    // The main loop has not run since the send, so an answer here shows that the refusal did not
    // wait for a dialog.
    auto answer = send("plugin:dialog|save", args)->now();
    ASSERT_TRUE(answer.has_value()) << args;
    EXPECT_FALSE(answer->resolved) << args;
    // The prefix stops before the closing backtick, so texts that name a field inside the options
    // match as well.
    EXPECT_TRUE(answer->text.starts_with("invalid args `options")) << answer->text;
  }
}

}  // namespace
}  // namespace yx::platform
