#include "platform/plugins/sql_plugin.h"

#include <nlohmann/json.hpp>

#include "platform/application.h"
#include "platform/plugins/sql/sql_service.h"
#include "platform/service_args.h"

namespace yx::platform {

namespace {

// Answers the page once the service has run the request on its own thread.
std::function<void(Result<std::string>)> answer_later(const std::shared_ptr<Responder>& responder) {
  return [responder](Result<std::string> r) { answer(*responder, r); };
}

class SqlPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "sql"; }

  Status initialize(Application& app) override {
    auto folder = app.app_config_dir();
    if (!folder) return fail(folder.error());
    service_ = std::make_unique<sql::SqlService>(*folder);
    // Copies of the databases it holds go through the service (platform/database_files.h).
    app.provide_database_files(*service_);
    return {};
  }

  void register_commands(CommandRegistry& commands) override {
    add(commands, "load", [this](CommandCall& call) -> std::optional<Reply> {
      YX_ARG(db, sql_text(call.args, "load", "db"));
      service_->load(*db, answer_later(call.responder));
      return kAnsweredLater;
    });
    add(commands, "execute", [this](CommandCall& call) { return statement(call, "execute"); });
    add(commands, "select", [this](CommandCall& call) { return statement(call, "select"); });
    add(commands, "close", [this](CommandCall& call) -> std::optional<Reply> {
      // Without a database every database is closed.
      std::optional<std::string> db;
      YX_ARG(given, call.args.value("db"));
      if (*given) {
        YX_ARG(named, sql_text(call.args, "close", "db"));
        db = std::move(*named);
      }
      service_->close(db, answer_later(call.responder));
      return kAnsweredLater;
    });
  }

 private:
  // Every command runs its statements in arrival order on the service's thread; the UI thread only
  // reads the arguments and queues the request.
  void add(CommandRegistry& commands, std::string_view command, CommandHandler handler) {
    commands.add(CommandEntry{plugin_command(name(), command), Runs::ui, std::nullopt,
                              [handler = std::move(handler)](CommandCall& call) -> std::optional<Reply> {
                                if (!call.args.is_object()) return Reply(fail(std::string(kArgumentsNotAnObject)));
                                return handler(call);
                              },
                              {}, std::nullopt});
  }

  std::optional<Reply> statement(CommandCall& call, std::string_view command) {
    YX_ARG(db, sql_text(call.args, command, "db"));
    YX_ARG(query, sql_text(call.args, command, "query"));
    // Values keep their key order: objects are stored as JSON text exactly as the page wrote them.
    YX_ARG(values, sql_values(call.args));
    if (command == "execute")
      service_->execute(*db, *query, std::move(*values), answer_later(call.responder));
    else
      service_->select(*db, *query, std::move(*values), answer_later(call.responder));
    return kAnsweredLater;
  }

  std::unique_ptr<sql::SqlService> service_;  // lives until the process ends
};

}  // namespace

std::unique_ptr<Plugin> sql_plugin() { return std::make_unique<SqlPlugin>(); }

}  // namespace yx::platform
