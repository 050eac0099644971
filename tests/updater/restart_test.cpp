// A restart into a replaced executable: the new program starts as the first instance, with the
// program's name on the session bus and with the lock file that stands in for a missing bus.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "support/temp_dir.h"

extern char** environ;

namespace {

using yx::test::TempDir;
namespace fs = std::filesystem;

// Starts `program` with the environment plus `extra`; answers its id.
pid_t start(const fs::path& program, const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  env.insert(env.end(), extra.begin(), extra.end());
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string path = program.string();
  char* argv[] = {path.data(), nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
  return pid;
}

std::vector<std::string> lines_of(const fs::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Waits up to 20 s for `file` to hold `count` lines.
std::vector<std::string> wait_for_lines(const fs::path& file, std::size_t count) {
  for (int i = 0; i < 400 && lines_of(file).size() < count; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return lines_of(file);
}

TEST(Restart, TheReplacedProgramStartsAsTheFirstInstance) {
  struct Session {
    const char* name;
    std::vector<std::string> env;  // besides the log and the name
  } sessions[] = {
      {"session bus", {}},
      {"lock file without a bus", {"DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus"}},
  };
  for (const auto& session : sessions) {
    SCOPED_TRACE(session.name);
    TempDir dir("yx-restart");
    const fs::path program = dir / "probe";
    fs::copy_file(YX_PROBE_OLD, program);
    const fs::path log = dir / "log";
    std::vector<std::string> env = session.env;
    env.push_back("PROBE_LOG=" + log.string());
    env.push_back("PROBE_ID=test.yoxel.restart" + std::to_string(::getpid()));
    env.push_back("XDG_RUNTIME_DIR=" + (dir / "run").string());
    fs::create_directory(dir / "run");

    const pid_t first = start(program, env);
    ASSERT_GT(first, 0);
    auto lines = wait_for_lines(log, 1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "first old " + std::to_string(first));

    // An update puts the new program in place; a second launch (the new file) hands itself to the
    // running one and ends, and the running one restarts into the new file.
    fs::copy_file(YX_PROBE_NEW, dir / "probe.part");
    fs::rename(dir / "probe.part", program);
    const pid_t second = start(program, env);
    ASSERT_GT(second, 0);
    int status = -1;
    ASSERT_EQ(::waitpid(second, &status, 0), second);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    lines = wait_for_lines(log, 2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "first new " + std::to_string(first));
    // Still running, as the one instance.
    EXPECT_EQ(::waitpid(first, &status, WNOHANG), 0);
    ::kill(first, SIGTERM);
    ::waitpid(first, &status, 0);
  }
}

}  // namespace
