#include "platform/plugins/sql_plugin.h"

#include <nlohmann/json.hpp>

#include "platform/application.h"
#include "platform/plugins/sql/sql_service.h"

namespace yx::platform {

namespace {

using nlohmann::ordered_json;

class SqlPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "sql"; }

  Status initialize(Application& app) override {
    auto folder = app.app_config_dir();
    if (!folder) return fail(folder.error());
    service_ = std::make_unique<sql::SqlService>(*folder);
    return {};
  }

  bool handle(std::string_view command, CommandRequest& request) override {
    if (command != "load" && command != "execute" && command != "select" && command != "close") return false;
    // Values keep their key order: objects are stored as JSON text exactly as the page wrote them.
    ordered_json args = request.payload.is_bytes ? ordered_json() : ordered_json::parse(request.payload.json, nullptr, false);
    if (!args.is_object()) {
      request.responder->reject("expected a JSON object of arguments");
      return true;
    }
    auto responder = request.responder;
    auto reply = [responder](Result<std::string> r) {
      if (r)
        responder->resolve(std::move(*r));
      else
        responder->reject(r.error());
    };
    auto text = [&](const char* key) -> std::optional<std::string> {
      auto it = args.find(key);
      if (it == args.end() || !it->is_string()) return std::nullopt;
      return it->get<std::string>();
    };
    if (command == "close") {
      service_->close(text("db"), reply);
      return true;
    }
    auto db = text("db");
    if (!db) {
      request.responder->reject("invalid args `db` for command `" + std::string(command) + "`: expected a string");
      return true;
    }
    if (command == "load") {
      service_->load(*db, reply);
      return true;
    }
    auto query = text("query");
    if (!query) {
      request.responder->reject("invalid args `query` for command `" + std::string(command) + "`: expected a string");
      return true;
    }
    ordered_json values = args.contains("values") ? args["values"] : ordered_json::array();
    if (command == "execute")
      service_->execute(*db, *query, std::move(values), reply);
    else
      service_->select(*db, *query, std::move(values), reply);
    return true;
  }

 private:
  std::unique_ptr<sql::SqlService> service_;  // lives until the process ends
};

}  // namespace

std::unique_ptr<Plugin> sql_plugin() { return std::make_unique<SqlPlugin>(); }

}  // namespace yx::platform
