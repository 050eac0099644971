// "plugin:dialog|save": GTK's file chooser in save mode, answered when the user closes it. The UI
// thread never waits in a nested loop for the user: the chooser is shown and the command answers
// from its response.
#include <gtk/gtk.h>

#include <cctype>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/plugins/services.h"
#include "platform/reply.h"

namespace yx::platform {

namespace {

using nlohmann::ordered_json;

struct Filter {
  std::string name;
  std::vector<std::string> extensions;
};

// Empty texts and an empty filter list stand for options the page did not give; save then leaves
// the matching chooser setting alone.
struct SaveOptions {
  std::string title;
  std::string default_path;
  std::vector<Filter> filters;
};

// Words a refusal under the command name "save"; nested keys are passed with their path, such as
// "options.title".
Failure refuse(std::string_view key, std::string_view expected) {
  return fail(ArgReader::refusal("save", key, expected));
}

// options: {title?, defaultPath?, filters?: [{name, extensions: [text]}]}; other keys (the
// platform's other dialog options) are left alone.
Result<SaveOptions> read_options(CommandCall& call) {
  SaveOptions out;
  YX_ARG(options, call.args.value("options"));
  // Missing or null options are no error: the chooser opens with its defaults.
  if (!*options || (*options)->is_null()) return out;
  const ordered_json& o = **options;
  if (!o.is_object()) return refuse("options", "expected an object");
  // Both text options follow one rule: missing or null keeps the empty default, and any other type
  // than a string refuses the whole call.
  for (const auto& [key, into] : {std::pair{"title", &out.title}, std::pair{"defaultPath", &out.default_path}}) {
    auto it = o.find(key);
    if (it == o.end() || it->is_null()) continue;
    if (!it->is_string()) return refuse(std::string("options.") + key, "expected a string");
    *into = it->get<std::string>();
  }
  if (auto it = o.find("filters"); it != o.end() && !it->is_null()) {
    if (!it->is_array()) return refuse("options.filters", "expected a list of filters");
    for (const auto& f : *it) {
      // For an entry that is not an object, end() stands in for "not found", so the one check
      // below refuses it before either iterator is read.
      auto name = f.is_object() ? f.find("name") : f.end();
      auto extensions = f.is_object() ? f.find("extensions") : f.end();
      if (name == f.end() || !name->is_string() || extensions == f.end() || !extensions->is_array())
        return refuse("options.filters", "expected a list of filters");
      Filter filter{name->get<std::string>(), {}};
      for (const auto& e : *extensions) {
        if (!e.is_string()) return refuse("options.filters", "expected a list of filters");
        filter.extensions.push_back(e.get<std::string>());
      }
      out.filters.push_back(std::move(filter));
    }
  }
  return out;
}

// "*.csv" matching any case ("*.[cC][sS][vV]"); characters that mean something in a pattern are
// put in brackets of their own.
std::string extension_pattern(const std::string& extension) {
  std::string pattern = "*.";
  // The bytes are taken as unsigned because isalpha, tolower and toupper are undefined for
  // negative values, which a plain char can hold in UTF-8 text. For example, "tar.gz" gives
  // "*.[tT][aA][rR].[gG][zZ]" and "7z" gives "*.7[zZ]".
  for (unsigned char c : extension) {
    if (std::isalpha(c)) {
      pattern += '[';
      pattern += static_cast<char>(std::tolower(c));
      pattern += static_cast<char>(std::toupper(c));
      pattern += ']';
    } else if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\') {
      pattern += '[';
      pattern += static_cast<char>(c);
      pattern += ']';
    } else {
      pattern += static_cast<char>(c);
    }
  }
  return pattern;
}

// What on_response needs once save has returned. Allocated by save and owned by the signal
// connection until on_response takes it over.
struct PendingSave {
  std::shared_ptr<Responder> responder;
  std::shared_ptr<SaveGrants> grants;
};

// Ends the command that save left open. The unique_ptr frees the pending state on both ways out,
// so this must run only once per dialog; destroying the dialog here sees to that.
void on_response(GtkDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<PendingSave> pending(static_cast<PendingSave*>(data));
  std::string chosen;
  if (response == GTK_RESPONSE_ACCEPT) {
    // The name must be read while the chooser still exists, and GTK's string is ours to free. A
    // null name, as for a file without a local path, leaves chosen empty and is answered like a
    // cancel.
    if (gchar* file = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
      chosen = file;
      g_free(file);
    }
  }
  gtk_widget_destroy(GTK_WIDGET(dialog));
  if (chosen.empty()) {
    pending->responder->resolve(null_json());
    return;
  }
  // Granted before the answer goes out, so the grant already stands when the page learns the path.
  pending->grants->grant(chosen);
  pending->responder->resolve(string_json(chosen));
}

class Dialog final : public Plugin {
 public:
  explicit Dialog(std::shared_ptr<SaveGrants> grants) : grants_(std::move(grants)) {}
  std::string_view name() const override { return "dialog"; }
  void register_commands(CommandRegistry& commands) override {
    // Runs on the UI thread because save calls GTK. The handler captures this, so the plug-in must
    // outlive the registry entry.
    commands.add(CommandEntry{plugin_command(name(), "save"), Runs::ui, std::nullopt,
                              [this](CommandCall& call) { return save(call); }, {}, std::nullopt});
  }

 private:
  std::optional<Reply> save(CommandCall& call) {
    if (!call.args.is_object()) return Reply(fail(std::string(kArgumentsNotAnObject)));
    auto options = read_options(call);
    if (!options) return Reply(std::move(options).take_failure());
    auto* parent = reinterpret_cast<GtkWindow*>(call.app.native_window(call.window));
    GtkWidget* dialog = gtk_file_chooser_dialog_new(options->title.empty() ? nullptr : options->title.c_str(), parent,
                                                    GTK_FILE_CHOOSER_ACTION_SAVE, "_Cancel", GTK_RESPONSE_CANCEL,
                                                    "_Save", GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    // With this on, the chooser itself asks before an existing file is picked, and the accept
    // response comes only after the user agrees.
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    gtk_file_chooser_set_create_folders(chooser, TRUE);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    // Modal keeps input from the program's other windows but does not block: the main loop goes on
    // running.
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    if (!options->default_path.empty()) {
      const std::filesystem::path proposed(options->default_path);
      // "/data/out/report.csv" opens in /data/out with the name report.csv filled in. A bare
      // "report.csv" has no parent, so the choice of folder is left to GTK.
      if (proposed.has_parent_path()) gtk_file_chooser_set_current_folder(chooser, proposed.parent_path().c_str());
      gtk_file_chooser_set_current_name(chooser, proposed.filename().c_str());
    }
    for (const auto& f : options->filters) {
      GtkFileFilter* filter = gtk_file_filter_new();
      gtk_file_filter_set_name(filter, f.name.c_str());
      for (const auto& e : f.extensions) gtk_file_filter_add_pattern(filter, extension_pattern(e).c_str());
      gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
    }
    // The copied pointers keep the responder and the grants alive after this call returns. The
    // signal is connected before the dialog is shown, so no response can be missed.
    auto* pending = new PendingSave{call.responder, grants_};
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), pending);
    gtk_widget_show(dialog);
    // Tells run_and_answer to send nothing now; on_response answers through the responder.
    return kAnsweredLater;
  }

  std::shared_ptr<SaveGrants> grants_;
};

}  // namespace

std::unique_ptr<Plugin> dialog_plugin(std::shared_ptr<SaveGrants> grants) {
  return std::make_unique<Dialog>(std::move(grants));
}

}  // namespace yx::platform
