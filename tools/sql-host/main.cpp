// yx_sql_host [folder]: the program's SQL service over JSON lines (see host_protocol.h), so the
// front end's data tests run against the same binding and error rules as the program.
//
// The per-user folder is the first argument, else the environment variable YX_SQL_HOST_DIR. The
// host answers until its standard input ends, finishes the queued requests and exits 0; it exits 2
// when no folder is given.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>

#include "host_protocol.h"

int main(int argc, char** argv) {
  std::string folder;
  if (argc > 1) {
    folder = argv[1];
  } else if (const char* env = std::getenv("YX_SQL_HOST_DIR"); env && *env) {
    folder = env;
  } else {
    std::fputs("usage: yx_sql_host <folder>  (or set YX_SQL_HOST_DIR)\n", stderr);
    return 2;
  }

  std::mutex out_mu;
  auto write_line = [&out_mu](std::string line) {
    std::lock_guard lock(out_mu);
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
  };

  {
    yx::platform::sql::SqlService service{std::filesystem::path(folder)};
    std::string line;
    while (std::getline(std::cin, line)) {
      if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
      yx::tools::sql_host::handle_request(service, line, write_line);
    }
  }  // the service finishes every queued request before it goes
  return 0;
}
