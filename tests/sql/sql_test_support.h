// Shared helpers of the SQL service tests: blocking calls into the service (the throwaway folder is
// the shared test support's).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "common/result.h"
#include "platform/plugins/sql/sql_service.h"
#include "support/temp_dir.h"

namespace yx::platform::sql::testing {

using nlohmann::ordered_json;

using test::TempDir;

// Calls the service and waits for its reply; answers the reply parsed back from JSON.
class BlockingSql {
 public:
  explicit BlockingSql(const std::filesystem::path& folder) : service(folder) {}

  Result<ordered_json> load(const std::string& url);
  Result<ordered_json> execute(const std::string& db, const std::string& query,
                               ordered_json values = ordered_json::array());
  Result<ordered_json> select(const std::string& db, const std::string& query,
                              ordered_json values = ordered_json::array());
  Result<ordered_json> close(std::optional<std::string> db);

  SqlService service;
};

// The answer of a reply; a failed reply fails the current test (naming its error) and reads as
// the text "<failed: ...>" so later comparisons fail too.
ordered_json answer_of(const Result<ordered_json>& reply);

// The error text of a reply; an answered reply fails the current test and reads as "<answered>".
std::string error_of(const Result<ordered_json>& reply);

}  // namespace yx::platform::sql::testing
