#include "host_protocol.h"

#include <optional>
#include <regex>
#include <utility>

namespace yx::tools::sql_host {

namespace {

using nlohmann::ordered_json;

std::string dump(const ordered_json& value) {
  return value.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

std::string error_line(const ordered_json& id, const std::string& text) {
  return "{\"id\":" + dump(id) + ",\"error\":" + dump(text) + "}";
}

// The text of `request[key]`, or nothing when it is missing or not a string.
std::optional<std::string> text_field(const ordered_json& request, const char* key) {
  auto it = request.find(key);
  if (it == request.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// The id of a line that is not JSON (a text holding a lone surrogate, say) when the line begins as
// the front end's test client writes every request, {"id":<number>,...}: that request then gets
// its answer, a refusal as from the program's bridge, instead of none.
ordered_json leading_id(std::string_view line) {
  static const std::regex start(R"(^\{"id":([0-9]{1,15}),)");
  std::match_results<std::string_view::const_iterator> found;
  if (!std::regex_search(line.begin(), line.end(), found, start)) return nullptr;
  return std::stoll(found[1].str());
}

}  // namespace

void handle_request(platform::sql::SqlService& service, std::string_view line,
                    const std::function<void(std::string)>& write_line) {
  ordered_json request = ordered_json::parse(line, nullptr, /*allow_exceptions=*/false);
  if (!request.is_object()) {
    write_line(error_line(leading_id(line), "invalid request: not a JSON object"));
    return;
  }
  const ordered_json id = request.contains("id") ? request["id"] : ordered_json(nullptr);
  auto reply = [id, write_line](Result<std::string> answer) {
    write_line(answer.ok() ? "{\"id\":" + dump(id) + ",\"ok\":" + answer.value() + "}"
                           : error_line(id, answer.error()));
  };

  const std::optional<std::string> cmd = text_field(request, "cmd");
  const std::optional<std::string> db = text_field(request, "db");
  const bool has_db_field = request.contains("db") && !request["db"].is_null();
  if (!cmd) {
    write_line(error_line(id, "invalid request: missing \"cmd\""));
    return;
  }
  if (*cmd == "close") {
    if (has_db_field && !db) return write_line(error_line(id, "invalid request: \"db\" must be a string"));
    service.close(db, reply);
    return;
  }
  if (!db) {
    write_line(error_line(id, "invalid request: missing \"db\""));
    return;
  }
  if (*cmd == "load") {
    service.load(*db, reply);
    return;
  }
  if (*cmd == "execute" || *cmd == "select") {
    const std::optional<std::string> query = text_field(request, "query");
    if (!query) return write_line(error_line(id, "invalid request: missing \"query\""));
    ordered_json values = request.contains("values") ? request["values"] : ordered_json(nullptr);
    if (*cmd == "execute")
      service.execute(*db, *query, std::move(values), reply);
    else
      service.select(*db, *query, std::move(values), reply);
    return;
  }
  write_line(error_line(id, "invalid request: unknown cmd " + dump(*cmd)));
}

}  // namespace yx::tools::sql_host
