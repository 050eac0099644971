// The command registry: every command a page can call, one entry each.
//
// An entry says everything about its command in one place: its name, the thread it runs on, which
// windows' pages may call it, and the handler that reads its arguments, runs it and answers. The
// platform registers its own commands ("plugin:window|show"), each plug-in service its own
// ("plugin:sql|execute"), and the program its subsystems' ("backup_database").
//
// Grants. A program command names its windows in its entry (`granted_to("main")`, or
// `granted_to_none()` for one that is known but refused to every page). The platform's and the
// plug-in services' commands leave the grant out: the program's configuration grants them
// (AppConfig::command_grants), because the platform does not know the program's windows. At start-up
// `grant_commands` checks that every command is granted exactly once, that every grant names a
// registered command and a configured window, and that no name was registered twice; the program
// does not start otherwise.
//
// Handlers. A handler runs with a `CommandCall`: the application handle, the calling window and the
// strict argument reader over the request's payload. It answers a `Reply` (the JSON text of a value,
// or the failure text the page receives), or `kAnsweredLater` when it handed the responder to work
// that answers by itself. A handler must not throw; the dispatcher turns an exception that escapes
// anyway into "the command ended without an answer".
//
// Bodies. A program command's work is usually a call into its subsystem with the arguments the
// handler read. `add` with a body keeps that call apart from the handler, so that tests can put a
// recording body in its place (`replace_body`) and still run the handler's argument reading and
// reply encoding; the running program never replaces a body.
//
// Registration happens once, on the UI thread, before the first request; afterwards the registry is
// only read, from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "common/result.h"
#include "platform/app_handle.h"
#include "platform/args.h"
#include "platform/command.h"
#include "platform/config.h"

namespace yx::platform {

// Where a command runs.
enum class Runs {
  ui,        // on the UI thread, answered before the dispatcher returns
  pool,      // on a worker of the asynchronous pool, answered from there
  blocking,  // on a blocking thread of its own (device probes, capture, transcription, downloads),
             // so a long or blocking step never occupies a worker; answered from that thread
};

// The windows whose pages may call a command.
struct Grant {
  std::vector<std::string> windows;
};

template <class... Label>
Grant granted_to(Label... labels) {
  return Grant{{std::string(labels)...}};
}
inline Grant granted_to_none() { return Grant{}; }

// The JSON text that resolves the page's promise, or the failure text that rejects it.
using Reply = Result<std::string>;

// A handler that keeps the responder returns this; whoever it handed the responder to answers.
inline constexpr std::nullopt_t kAnsweredLater = std::nullopt;

// One request as its handler sees it.
struct CommandCall {
  explicit CommandCall(const CommandRequest& request)
      : app(*request.app), name(request.name), window(request.window), page(request.page),
        args(request.name, request.payload), responder(request.responder) {}

  AppHandle& app;
  const std::string& name;
  const std::string& window;  // the calling window's label; empty when the caller is not a window's own view
  std::uint64_t page;         // which load of that window's page called (see CommandRequest::page)
  ArgReader args;
  const std::shared_ptr<Responder>& responder;

  // The calling window's label, refused ("invalid args `window` ...") when the caller is not a
  // window's own web view.
  Result<std::string> calling_window() const;
};

using CommandHandler = std::function<std::optional<Reply>(CommandCall&)>;

// The failure of a body that this build does not have: "{command} is not available in this build".
Failure not_available(std::string_view command);

// A command's body, called by its handler. An empty body answers not_available.
template <class Sig>
class CommandBody;

template <class R, class... A>
class CommandBody<R(A...)> {
 public:
  CommandBody(std::string command, std::function<R(A...)> fn) : command_(std::move(command)), fn_(std::move(fn)) {}
  R operator()(A... args) const {
    if (!fn_) return not_available(command_);
    return fn_(std::forward<A>(args)...);
  }
  void replace(std::function<R(A...)> fn) { fn_ = std::move(fn); }

 private:
  std::string command_;
  std::function<R(A...)> fn_;
};

namespace detail {
template <class F>
struct call_signature : call_signature<decltype(&F::operator())> {};
template <class C, class R, class... A>
struct call_signature<R (C::*)(A...) const> {
  using type = R(A...);
};
template <class C, class R, class... A>
struct call_signature<R (C::*)(A...)> {
  using type = R(A...);
};
template <class R, class... A>
struct call_signature<R (*)(A...)> {
  using type = R(A...);
};
}  // namespace detail

// The signature of a lambda or function: R(A...).
template <class F>
using signature_of = typename detail::call_signature<std::decay_t<F>>::type;

struct CommandEntry {
  std::string name;
  Runs runs = Runs::ui;
  std::optional<Grant> grant;  // unset: granted by the configuration
  CommandHandler handler;      // empty: reserved (see CommandRegistry::reserve)

  // The swappable body of an entry added with one, and its type.
  std::shared_ptr<void> body;
  std::optional<std::type_index> body_type;
};

class CommandRegistry {
 public:
  // Registers a command. A name registered before is kept and recorded as a duplicate, which fails
  // grant_commands.
  void add(CommandEntry entry);

  // Registers a command whose handler calls `body` (a lambda or function) through its second
  // parameter: handler(CommandCall&, const CommandBody<signature_of<Body>>&) -> Reply.
  template <class Body, class Handler>
  void add(std::string name, Runs runs, std::optional<Grant> grant, Body body, Handler handler) {
    using Sig = signature_of<Body>;
    auto slot = std::make_shared<CommandBody<Sig>>(name, std::function<Sig>(std::move(body)));
    CommandEntry entry{std::move(name), runs, std::move(grant),
                       [slot, handler = std::move(handler)](CommandCall& call) -> std::optional<Reply> {
                         return handler(call, *slot);
                       },
                       slot, std::type_index(typeid(CommandBody<Sig>))};
    add(std::move(entry));
  }

  // Registers a name that a service will answer once it is built: it is granted and refused like
  // any command, and a permitted call answers "Command {name} not found".
  void reserve(std::string name, std::optional<Grant> grant = std::nullopt);

  // The entry of exactly this name (case and length), or nullptr.
  const CommandEntry* find(std::string_view name) const;

  // Every entry, in name order.
  std::vector<const CommandEntry*> entries() const;

  // Names registered more than once, in registration order.
  const std::vector<std::string>& duplicates() const { return duplicates_; }

  // For tests: puts `body` in place of the body of command `name`. False when the command has no
  // body or its body has another signature.
  template <class Sig>
  bool replace_body(std::string_view name, std::function<Sig> body) {
    auto it = entries_.find(name);
    if (it == entries_.end() || it->second.body_type != std::type_index(typeid(CommandBody<Sig>))) return false;
    static_cast<CommandBody<Sig>*>(it->second.body.get())->replace(std::move(body));
    return true;
  }
  template <class F>
  bool replace_body(std::string_view name, F body) {
    return replace_body<signature_of<F>>(name, std::function<signature_of<F>>(std::move(body)));
  }

 private:
  std::map<std::string, CommandEntry, std::less<>> entries_;
  std::vector<std::string> duplicates_;
};

// The grants of every registered command, from the entries and the configuration's grant table, as
// the permission authority the bridge asks. Fails with the first fault found, in this order:
//   "command {name} is registered twice"
//   "command {name} is granted twice: by its registry entry and by the configuration"
//   "command {name} has no grant"
//   "the configuration grants {name}, which no service registers"
//   "command {name} is granted to {window}, which is not a window of the configuration"
Result<PermissionAuthority> grant_commands(const CommandRegistry& commands, const AppConfig& config);

}  // namespace yx::platform
