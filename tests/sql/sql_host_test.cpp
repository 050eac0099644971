// yx_sql_host end to end: the real process, spoken to over its standard input and output.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "sql_test_support.h"

// Runs the SQL host as a child process and checks its protocol of one JSON request per input line
// and one JSON reply per output line. run_host() wires two pipes to the child, sends the requests
// as one block, closes the input and reads replies until the child ends, so each test compares a
// complete transcript and an exit code. The tests cover the ordinary commands, malformed requests
// that must not end the process, and a start with no folder, given neither as an argument nor in
// YX_SQL_HOST_DIR.
extern char** environ;

namespace yx::platform::sql::testing {
namespace {

namespace fs = std::filesystem;

struct HostRun {
  std::vector<std::string> lines;  // reply lines in the order they came
  // Stays -1 when the host is ended by a signal instead of exiting.
  int exit_code = -1;
};

// Starts the host with `args` and the extra environment `env`, writes `requests` (one per line),
// closes its input and collects everything it answers until it exits.
HostRun run_host(const std::vector<std::string>& args, const std::vector<std::string>& env,
                 const std::vector<std::string>& requests) {
  int to_host[2], from_host[2];
  EXPECT_EQ(pipe(to_host), 0);
  EXPECT_EQ(pipe(from_host), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, to_host[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, from_host[1], STDOUT_FILENO);
  // The child needs only the two duplicates. Were it to keep to_host[1], it would hold its own
  // input open for writing and never see the end of it.
  for (int fd : {to_host[0], to_host[1], from_host[0], from_host[1]}) posix_spawn_file_actions_addclose(&actions, fd);

  // argv and envp hold bare pointers into strings like these, so the string vectors must be
  // complete before a pointer is taken and must outlive the spawn.
  std::vector<std::string> argv_text = {YX_SQL_HOST_PATH};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_text = env;
  // An inherited YX_SQL_HOST_DIR is dropped, leaving only a value passed in `env`; otherwise the
  // test without a folder would find one whenever the variable is set in the caller's environment.
  for (char** e = environ; *e; ++e)
    if (!std::string_view(*e).starts_with("YX_SQL_HOST_DIR=")) env_text.emplace_back(*e);
  std::vector<char*> envp;
  for (auto& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid = 0;
  EXPECT_EQ(posix_spawn(&pid, YX_SQL_HOST_PATH, &actions, nullptr, argv.data(), envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's copies of the child's ends must go: with from_host[1] open here, the reading loop
  // below would never reach end of file.
  close(to_host[0]);
  close(from_host[1]);

  // Requests are small: the pipe holds them all, so writing everything before reading is safe. A
  // host that refuses to start may be gone before the write: that is EPIPE here, not a signal
  // ending the test; what it answered is checked below.
  std::string input;
  for (const auto& r : requests) input += r + "\n";
  signal(SIGPIPE, SIG_IGN);
  ssize_t written = write(to_host[1], input.data(), input.size());
  EXPECT_TRUE(written == static_cast<ssize_t>(input.size()) || (written < 0 && errno == EPIPE));
  // End of input is what lets the host finish; reading replies to their end before this would wait
  // forever.
  close(to_host[1]);

  HostRun run;
  // The stream takes over the descriptor, so fclose() closes it as well.
  FILE* out = fdopen(from_host[0], "r");
  char* line = nullptr;
  size_t capacity = 0;
  ssize_t n;
  while ((n = getline(&line, &capacity, out)) > 0) run.lines.emplace_back(line, n - (line[n - 1] == '\n' ? 1 : 0));
  free(line);
  fclose(out);
  int status = 0;
  waitpid(pid, &status, 0);
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(SqlHost, AnswersEveryCommandInRequestOrder) {
  TempDir dir;
  const fs::path folder = dir.path() / "data";
  HostRun run = run_host({folder.string()}, {}, {
      R"j({"id":1,"cmd":"load","db":"sqlite:test.db"})j",
      R"j({"id":2,"cmd":"execute","db":"sqlite:test.db","query":"CREATE TABLE t(a INTEGER, b TEXT, c REAL); CREATE TABLE u(x)"})j",
      R"j({"id":3,"cmd":"execute","db":"sqlite:test.db","query":"INSERT INTO t VALUES ($2, $1, $3)","values":["two",1,0.5]})j",
      R"j({"id":4,"cmd":"execute","db":"sqlite:test.db","query":"INSERT INTO t VALUES ($1, $2, NULL)","values":[true,{"k":[1]}]})j",
      R"j({"id":5,"cmd":"select","db":"sqlite:test.db","query":"SELECT b, a, c FROM t WHERE a >= $1 ORDER BY rowid","values":[0]})j",
      R"j({"id":6,"cmd":"select","db":"sqlite:test.db","query":"SELECT * FROM missing"})j",
      R"j({"id":7,"cmd":"execute","db":"sqlite:test.db","query":"INSERT INTO u VALUES ($2)","values":[1]})j",
      R"j({"id":"eight","cmd":"close","db":"sqlite:test.db"})j",
      R"j({"id":9,"cmd":"select","db":"sqlite:test.db","query":"SELECT 1"})j",
      R"j({"id":10,"cmd":"load","db":"sqlite:../outside.db"})j",
      R"j({"id":11,"cmd":"load","db":"sqlite:test.db"})j",
      R"j({"id":12,"cmd":"close"})j",
  });
  EXPECT_EQ(run.exit_code, 0);
  const std::vector<std::string> expected = {
      R"j({"id":1,"ok":"sqlite:test.db"})j",
      R"j({"id":2,"ok":{"rowsAffected":0,"lastInsertId":0}})j",
      R"j({"id":3,"ok":{"rowsAffected":1,"lastInsertId":1}})j",
      R"j({"id":4,"ok":{"rowsAffected":1,"lastInsertId":2}})j",
      R"j({"id":5,"ok":[{"b":"two","a":1,"c":0.5},{"b":"{\"k\":[1]}","a":1,"c":null}]})j",
      R"j({"id":6,"error":"no such table: missing"})j",
      R"j({"id":7,"error":"wrong number of parameters: $2 used but 1 value(s) given"})j",
      R"j({"id":"eight","ok":true})j",
      R"j({"id":9,"error":"database sqlite:test.db not loaded"})j",
      R"j({"id":10,"error":"invalid database name: ../outside.db"})j",
      R"j({"id":11,"ok":"sqlite:test.db"})j",
      R"j({"id":12,"ok":true})j",
  };
  // Request 3 binds by number: $2 is 1 and lands in a, $1 is "two" and lands in b. Request 4
  // stores true as 1, so both rows pass a >= 0 in request 5. The failures of 6, 7, 9 and 10 do not
  // keep later requests from being answered.
  EXPECT_EQ(run.lines, expected);
  EXPECT_TRUE(fs::is_regular_file(folder / "test.db"));
  EXPECT_FALSE(fs::exists(dir.path() / "outside.db"));
}

TEST(SqlHost, AnswersMalformedRequestsWithoutStopping) {
  TempDir dir;
  HostRun run = run_host({}, {"YX_SQL_HOST_DIR=" + dir.path().string()}, {
      "not json",
      R"j([1,2])j",
      R"j({"id":1})j",
      R"j({"id":2,"cmd":"drop","db":"sqlite:x.db"})j",
      R"j({"id":3,"cmd":"execute","db":"sqlite:x.db"})j",
      R"j({"id":4,"cmd":"load"})j",
      R"j({"id":5,"cmd":"execute","db":"sqlite:env.db","query":"SELECT $1","values":["\ud83d"]})j",
      R"j({"id":6,"cmd":"load","db":"sqlite:env.db"})j",
  });
  EXPECT_EQ(run.exit_code, 0);
  const std::vector<std::string> expected = {
      R"j({"id":null,"error":"invalid request: not a JSON object"})j",
      R"j({"id":null,"error":"invalid request: not a JSON object"})j",
      R"j({"id":1,"error":"invalid request: missing \"cmd\""})j",
      R"j({"id":2,"error":"invalid request: unknown cmd \"drop\""})j",
      R"j({"id":3,"error":"invalid request: missing \"query\""})j",
      R"j({"id":4,"error":"invalid request: missing \"db\""})j",
      R"j({"id":5,"error":"invalid request: not a JSON object"})j",  // a lone surrogate: not JSON
      R"j({"id":6,"ok":"sqlite:env.db"})j",
  };
  EXPECT_EQ(run.lines, expected);
  EXPECT_TRUE(fs::is_regular_file(dir.path() / "env.db"));  // the folder came from the environment
}

TEST(SqlHost, RefusesToStartWithoutAFolder) {
  // The request is well formed, but the host must exit with 2 before answering it.
  HostRun run = run_host({}, {}, {R"j({"id":1,"cmd":"load","db":"sqlite:x.db"})j"});
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_TRUE(run.lines.empty());
}

}  // namespace
}  // namespace yx::platform::sql::testing
