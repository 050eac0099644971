/*
 * Finds the handler for a command's name, reads the typed arguments, runs the matching body and
 * answers the page through the request's responder. dispatch_command looks the name up in
 * kCommands, then either runs the handler before returning or moves the request to the worker
 * pool, where the handler runs later. A handler reads its arguments first, and the first bad one
 * ends it with a refusal; otherwise `call` runs the body and `answer` turns the result into a
 * resolve or a reject. A pool task owns its request and a copy of its body, so it needs nothing
 * from the dispatching call once queued.
 */
#include "shell/dispatch.h"

#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/args.h"
#include "platform/worker_pool.h"
#include "shell/reply_json.h"

namespace yx::shell {

using platform::ArgReader;
using platform::CommandRequest;
using platform::WorkerPool;

namespace {

// The ids tie a row of kCommands to a case in dispatch_command. A new command needs all three:
// without a row its name is unknown, and without a case it is accepted but never answered.
enum class Command {
  greet, panel_hide, set_api_key, get_api_key, panel_claim, panel_place, panel_glance, panel_release,
  backup_database, dictation_level, panel_work_area, autostart_enable, panel_place_stop, autostart_disable,
  panel_place_tween, panel_should_show, panel_button_down, set_titlebar_colors, autostart_is_enabled,
  backup_database_labeled, dictation_start, dictation_stop, dictation_cancel, dictation_available,
  dictation_models, dictation_install_model, save_wallpaper_png, apply_wallpaper_overlay,
  restore_original_wallpaper, get_current_wallpaper,
};

struct CommandName {
  // A view is enough, because the rows point at string literals, which last as long as the
  // program.
  std::string_view name;
  Command id;
};

// The size must follow the number of rows. Too many rows do not compile; too few leave a zeroed
// row at the end, with an empty name and the id 0, which is `greet`. The length test in
// find_command keeps an empty name from matching such a row.
constexpr std::array<CommandName, 30> kCommands{{
    {"greet", Command::greet},
    {"panel_hide", Command::panel_hide},
    {"set_api_key", Command::set_api_key},
    {"get_api_key", Command::get_api_key},
    {"panel_claim", Command::panel_claim},
    {"panel_place", Command::panel_place},
    {"panel_glance", Command::panel_glance},
    {"panel_release", Command::panel_release},
    {"backup_database", Command::backup_database},
    {"dictation_level", Command::dictation_level},
    {"panel_work_area", Command::panel_work_area},
    {"autostart_enable", Command::autostart_enable},
    {"panel_place_stop", Command::panel_place_stop},
    {"autostart_disable", Command::autostart_disable},
    {"panel_place_tween", Command::panel_place_tween},
    {"panel_should_show", Command::panel_should_show},
    {"panel_button_down", Command::panel_button_down},
    {"set_titlebar_colors", Command::set_titlebar_colors},
    {"autostart_is_enabled", Command::autostart_is_enabled},
    {"backup_database_labeled", Command::backup_database_labeled},
    {"dictation_start", Command::dictation_start},
    {"dictation_stop", Command::dictation_stop},
    {"dictation_cancel", Command::dictation_cancel},
    {"dictation_available", Command::dictation_available},
    {"dictation_models", Command::dictation_models},
    {"dictation_install_model", Command::dictation_install_model},
    {"save_wallpaper_png", Command::save_wallpaper_png},
    {"apply_wallpaper_overlay", Command::apply_wallpaper_overlay},
    {"restore_original_wallpaper", Command::restore_original_wallpaper},
    {"get_current_wallpaper", Command::get_current_wallpaper},
}};

// Both bounds must follow the table: a new name of 4 or 27 bytes would be turned away before the
// table is searched.
constexpr std::size_t kShortestName = 5;   // greet
constexpr std::size_t kLongestName = 26;   // restore_original_wallpaper

// Exact match: a length test, then a byte comparison only with the (at most four) names of that
// length.
std::optional<Command> find_command(std::string_view name) {
  if (name.size() < kShortestName || name.size() > kLongestName) return std::nullopt;
  for (const auto& c : kCommands) {
    // "panel_hide" has 10 bytes, a length no other row has, so its bytes are compared once;
    // "dictation_start" has 15 and shares that length with three others. The match is
    // case-sensitive.
    if (c.name.size() == name.size() && c.name == name) return c.id;
  }
  return std::nullopt;
}

// Calls a body, or answers that this build lacks it.
template <class F, class... A>
auto call(const CommandRequest& r, const F& body, A&&... args) -> decltype(body(std::forward<A>(args)...)) {
  // Calling an empty std::function would throw, so it is tested first. The declared return type
  // lets the Failure here and the body's own Status or Result leave through the same function.
  if (!body) return not_available(r.name);
  return body(std::forward<A>(args)...);
}

void answer(const CommandRequest& r, const Status& result) {
  // A Status carries no value, so success is sent as JSON null.
  if (result) r.responder->resolve(null_json());
  else r.responder->reject(result.error());
}

// For bodies that give a value: `encode` turns it into reply JSON and is called on success only.
// For a backup body an empty optional is still a success, so it goes to the encoder and not to
// reject.
template <class T, class Encode>
void answer(const CommandRequest& r, const Result<T>& result, Encode encode) {
  if (result) r.responder->resolve(encode(*result));
  else r.responder->reject(result.error());
}

// Reads one argument into `var`; on failure answers the refusal and leaves the handler, so later
// arguments are not read and the body does not run.
#define READ_OR_REFUSE(var, expr)                 \
  auto var = (expr);                              \
  if (!var) {                                     \
    request.responder->reject(var.error());       \
    return;                                       \
  }

// The calling window's label; refused when the caller is not a window's own web view.
Result<std::string> calling_window(const CommandRequest& request) {
  // The label comes from the request and not from the payload, so the arguments cannot pick
  // another window.
  if (request.window.empty())
    return fail(ArgReader::refusal(request.name, "window", "the calling web view is not a window's own web view"));
  return request.window;
}

// Reads the four sides as one value, so a handler needs a single READ_OR_REFUSE for them. The
// first failure is handed on as it is: if "y" is bad, the page gets the refusal for "y", and "w"
// and "h" are not read.
Result<PanelRect> read_rect(ArgReader& args) {
  auto x = args.i32("x");
  // take_failure moves the error out, since a failed integer result is not itself a rectangle
  // result.
  if (!x) return std::move(x).take_failure();
  auto y = args.i32("y");
  if (!y) return std::move(y).take_failure();
  auto w = args.i32("w");
  if (!w) return std::move(w).take_failure();
  auto h = args.i32("h");
  if (!h) return std::move(h).take_failure();
  return PanelRect{*x, *y, *w, *h};
}

// Handlers. Each reads its arguments in table order, runs its body and answers.

template <class F>
void run_app_only(const CommandRequest& request, const F& body) {
  // Serves the bodies that need just the application handle and return a Status. The handle is
  // dereferenced before `call` tests the body, so request.app must be set even for a command this
  // build lacks.
  answer(request, call(request, body, *request.app));
}

template <class F>
void run_bool(const CommandRequest& request, const F& body) {
  // For bodies without arguments; one that also needs the application handle, such as
  // autostart_is_enabled, has its own handler.
  answer(request, call(request, body), bool_json);
}

// Shows the pattern of the handlers with arguments. decltype takes the body's exact type from
// CommandBodies, so the signature is written in one place. READ_OR_REFUSE uses the parameter by
// the name `request` and returns from the handler, so it works only in a void function with a
// parameter of that name.
void run_greet(const CommandRequest& request, const decltype(CommandBodies::greet)& body) {
  ArgReader args(request.name, request.payload);
  READ_OR_REFUSE(name, args.text("name"));
  answer(request, call(request, body, *name), string_json);
}

void run_set_api_key(const CommandRequest& request, const decltype(CommandBodies::set_api_key)& body) {
  ArgReader args(request.name, request.payload);
  READ_OR_REFUSE(key, args.text("key"));
  // The body gives a Status, so the reply to a stored key is null and does not repeat the key.
  answer(request, call(request, body, *key));
}

void run_get_api_key(const CommandRequest& request, const decltype(CommandBodies::get_api_key)& body) {
  answer(request, call(request, body), string_json);
}

void run_panel_place(const CommandRequest& request, const decltype(CommandBodies::panel_place)& body) {
  ArgReader args(request.name, request.payload);
  READ_OR_REFUSE(rect, read_rect(args));
  answer(request, call(request, body, *request.app, *rect));
}

// All arguments are read before the body runs, so a bad "immediate" at the end still means that no
// movement is started.
void run_panel_place_tween(const CommandRequest& request, const decltype(CommandBodies::panel_place_tween)& body) {
  ArgReader args(request.name, request.payload);
  READ_OR_REFUSE(rect, read_rect(args));
  READ_OR_REFUSE(sx, args.spring("sx"));
  READ_OR_REFUSE(sy, args.spring("sy"));
  READ_OR_REFUSE(immediate, args.boolean("immediate"));
  answer(request, call(request, body, *request.app, *rect, *sx, *sy, *immediate));
}

void run_backup_database(const CommandRequest& request, const decltype(CommandBodies::backup_database)& body) {
  ArgReader args(request.name, request.payload);
  // Argument names are the page's spelling: "targetVersion" here, though the body's parameter is
  // target_version.
  READ_OR_REFUSE(version, args.u32("targetVersion"));
  answer(request, call(request, body, *request.app, *version), optional_string_json);
}

void run_backup_database_labeled(const CommandRequest& request,
                                 const decltype(CommandBodies::backup_database_labeled)& body) {
  ArgReader args(request.name, request.payload);
  READ_OR_REFUSE(label, args.text("label"));
  answer(request, call(request, body, *request.app, *label), optional_string_json);
}

void run_dictation_level(const CommandRequest& request, const decltype(CommandBodies::dictation_level)& body) {
  answer(request, call(request, body), level_json);
}

void run_panel_work_area(const CommandRequest& request, const decltype(CommandBodies::panel_work_area)& body) {
  answer(request, call(request, body), rect_json);
}

void run_set_titlebar_colors(const CommandRequest& request,
                             const decltype(CommandBodies::set_titlebar_colors)& body) {
  // The caller is checked before any argument, so a request without a window label gets that
  // refusal even if its colours are bad too.
  READ_OR_REFUSE(window, calling_window(request));
  ArgReader args(request.name, request.payload);
  READ_OR_REFUSE(caption, args.u32("caption"));
  READ_OR_REFUSE(text, args.u32("text"));
  answer(request, call(request, body, *request.app, *window, *caption, *text));
}

void run_autostart_is_enabled(const CommandRequest& request,
                              const decltype(CommandBodies::autostart_is_enabled)& body) {
  answer(request, call(request, body, *request.app), bool_json);
}

// Pool handlers: these run on a worker thread.

// Runs a dictation session body on a blocking thread, so a slow device or transcription never
// holds a worker, and waits for it.
template <class F, class... A>
auto on_blocking_thread(const CommandRequest& request, const F& body, A&... args) {
  // The lambda refers to this call's request, body and arguments, so run_blocking must not return
  // before it has finished.
  return WorkerPool::shared().run_blocking([&] { return call(request, body, args...); });
}

void run_dictation_start(const CommandRequest& request, const decltype(CommandBodies::dictation_start)& body) {
  ArgReader args(request.name, request.payload);
  READ_OR_REFUSE(language, args.optional_text("language"));
  // READ_OR_REFUSE tests the outer result, not the optional inside it: a successful read without a
  // language goes on, and the body receives an empty optional.
  answer(request, on_blocking_thread(request, body, *request.app, *language));
}

void run_dictation_stop(const CommandRequest& request, const decltype(CommandBodies::dictation_stop)& body) {
  answer(request, on_blocking_thread(request, body, *request.app), dictation_result_json);
}

void run_dictation_cancel(const CommandRequest& request, const decltype(CommandBodies::dictation_cancel)& body) {
  answer(request, on_blocking_thread(request, body, *request.app));
}

void run_dictation_available(const CommandRequest& request,
                             const decltype(CommandBodies::dictation_available)& body) {
  answer(request, on_blocking_thread(request, body), bool_json);
}

void run_dictation_models(const CommandRequest& request, const decltype(CommandBodies::dictation_models)& body) {
  // Unlike the four session commands above, this body runs directly on the worker that took the
  // task.
  answer(request, call(request, body, *request.app), model_list_json);
}

void run_dictation_install_model(const CommandRequest& request,
                                 const decltype(CommandBodies::dictation_install_model)& body) {
  ArgReader args(request.name, request.payload);
  READ_OR_REFUSE(id, args.text("id"));
  answer(request, call(request, body, *request.app, *id));
}

void run_save_wallpaper_png(const CommandRequest& request,
                            const decltype(CommandBodies::save_wallpaper_png)& body) {
  ArgReader args(request.name, request.payload);
  READ_OR_REFUSE(bytes, args.byte_array("bytes"));
  // The bytes are moved through `call` into the body's by-value parameter, which spares a copy of
  // the whole image.
  answer(request, call(request, body, *request.app, std::move(*bytes)));
}

void run_restore_original_wallpaper(const CommandRequest& request,
                                    const decltype(CommandBodies::restore_original_wallpaper)& body) {
  ArgReader args(request.name, request.payload);
  READ_OR_REFUSE(legacy_path, args.optional_text("legacyPath"));
  // As with the language above, a missing path that reads successfully reaches the body as an
  // empty optional.
  answer(request, call(request, body, *request.app, *legacy_path));
}

void run_get_current_wallpaper(const CommandRequest& request,
                               const decltype(CommandBodies::get_current_wallpaper)& body) {
  answer(request, call(request, body), string_json);
}

#undef READ_OR_REFUSE

// Hands the whole request to a worker at once; the task keeps its own copy of the one body it runs.
template <class F, class Run>
void to_pool(CommandRequest&& request, const F& body, Run run) {
  // The request is moved in and the body copied, because dispatch_command returns, and its
  // references end, before the task need have run. The pool takes a std::function, which must be
  // copyable, so everything captured here has to be copyable too.
  WorkerPool::shared().spawn([request = std::move(request), body, run] { run(request, body); });
}

}  // namespace

// Outside the unnamed namespace because command_bodies.h declares it for other callers; `call`
// above uses it through that declaration.
Failure not_available(std::string_view command) {
  return fail(std::string(command) + " is not available in this build");
}

// Takes the request by value so that a pool command can move it on. An unknown name gives false
// and no answer is sent from here, which leaves the reply to the caller.
bool dispatch_command(CommandRequest request, const CommandBodies& b) {
  auto command = find_command(request.name);
  if (!command) return false;
  // The immediate handlers read through this reference. After a to_pool call the request has been
  // moved from, so `r` must not be used there.
  const CommandRequest& r = request;
  // There is no default case, so a compiler can warn when an id is left out.
  switch (*command) {
    // On the UI thread, before returning.
    case Command::greet: run_greet(r, b.greet); break;
    case Command::panel_hide: run_app_only(r, b.panel_hide); break;
    case Command::set_api_key: run_set_api_key(r, b.set_api_key); break;
    case Command::get_api_key: run_get_api_key(r, b.get_api_key); break;
    case Command::panel_claim: run_app_only(r, b.panel_claim); break;
    case Command::panel_place: run_panel_place(r, b.panel_place); break;
    case Command::panel_glance: run_app_only(r, b.panel_glance); break;
    case Command::panel_release: run_app_only(r, b.panel_release); break;
    // Like the other cases in this group, it holds the calling thread until the body returns.
    case Command::backup_database: run_backup_database(r, b.backup_database); break;
    case Command::dictation_level: run_dictation_level(r, b.dictation_level); break;
    case Command::panel_work_area: run_panel_work_area(r, b.panel_work_area); break;
    case Command::autostart_enable: run_app_only(r, b.autostart_enable); break;
    case Command::panel_place_stop: run_app_only(r, b.panel_place_stop); break;
    case Command::autostart_disable: run_app_only(r, b.autostart_disable); break;
    case Command::panel_place_tween: run_panel_place_tween(r, b.panel_place_tween); break;
    case Command::panel_should_show: run_bool(r, b.panel_should_show); break;
    case Command::panel_button_down: run_bool(r, b.panel_button_down); break;
    case Command::set_titlebar_colors: run_set_titlebar_colors(r, b.set_titlebar_colors); break;
    case Command::autostart_is_enabled: run_autostart_is_enabled(r, b.autostart_is_enabled); break;
    case Command::backup_database_labeled: run_backup_database_labeled(r, b.backup_database_labeled); break;
    // On the worker pool; nothing is read here.
    case Command::dictation_start: to_pool(std::move(request), b.dictation_start, run_dictation_start); break;
    // The handlers read their arguments on the worker, so even a refusal for a bad argument is
    // sent from there.
    case Command::dictation_stop: to_pool(std::move(request), b.dictation_stop, run_dictation_stop); break;
    case Command::dictation_cancel: to_pool(std::move(request), b.dictation_cancel, run_dictation_cancel); break;
    case Command::dictation_available:
      to_pool(std::move(request), b.dictation_available, run_dictation_available);
      break;
    case Command::dictation_models: to_pool(std::move(request), b.dictation_models, run_dictation_models); break;
    case Command::dictation_install_model:
      to_pool(std::move(request), b.dictation_install_model, run_dictation_install_model);
      break;
    case Command::save_wallpaper_png:
      to_pool(std::move(request), b.save_wallpaper_png, run_save_wallpaper_png);
      break;
    case Command::apply_wallpaper_overlay:
      // run_app_only is a template, and to_pool cannot deduce which instance is meant from its
      // bare name, so the body's type is spelled out.
      to_pool(std::move(request), b.apply_wallpaper_overlay, run_app_only<decltype(b.apply_wallpaper_overlay)>);
      break;
    case Command::restore_original_wallpaper:
      to_pool(std::move(request), b.restore_original_wallpaper, run_restore_original_wallpaper);
      break;
    case Command::get_current_wallpaper:
      to_pool(std::move(request), b.get_current_wallpaper, run_get_current_wallpaper);
      break;
  }
  // True says that the name was known, not that the command succeeded: a pool command may not even
  // have started yet.
  return true;
}

}  // namespace yx::shell
