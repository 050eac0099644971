// The JSON-lines protocol of yx_sql_host.
//
// One request per line, one reply line per request, carrying the request's "id" unchanged:
//   {"id":1,"cmd":"load","db":"sqlite:test.db"}                    → {"id":1,"ok":"sqlite:test.db"}
//   {"id":2,"cmd":"execute","db":"sqlite:test.db","query":"...","values":[...]}
//                                                   → {"id":2,"ok":{"rowsAffected":1,"lastInsertId":1}}
//   {"id":3,"cmd":"select","db":"sqlite:test.db","query":"...","values":[...]}   → {"id":3,"ok":[...]}
//   {"id":4,"cmd":"close","db":"sqlite:test.db"}  ("db" may be left out: all) → {"id":4,"ok":true}
// A failure answers {"id":..,"error":"<text>"} with the service's text unchanged. Replies to
// well-formed requests come in request order; a malformed request is answered at once (with
// "id":null when the line is not a JSON object, unless it begins {"id":<number>,).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/plugins/sql/sql_service.h"

namespace yx::tools::sql_host {

// Handles one request line. `write_line` receives the reply line (without its newline), on the
// service thread or, for a malformed request, on the calling thread; it must be thread-safe.
void handle_request(platform::sql::SqlService& service, std::string_view line,
                    const std::function<void(std::string)>& write_line);

}  // namespace yx::tools::sql_host
