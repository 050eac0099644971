// A file written with write_file_atomically is the old one or the whole new one: never rewritten in
// place, never written through a link; with Existing::keep nothing at the name is ever replaced.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "os/file_ops.h"
#include "support/temp_dir.h"

namespace yx::os {
namespace {

using test::names_in;
using test::read_file;
using test::TempDir;
using test::write_file;

Status write_text(const fs::path& path, const std::string& text, Existing existing) {
  return write_file_atomically(path, std::as_bytes(std::span(text)), existing);
}

TEST(AtomicWrite, ReplacesTheFileWholeAndLeavesNothingBeside) {
  TempDir dir;
  write_file(dir / "record", "old text");
  std::ifstream reader(dir / "record");  // opened before: keeps the old file whole

  ASSERT_TRUE(write_text(dir / "record", "new", Existing::replace).ok());
  EXPECT_EQ(read_file(dir / "record"), "new");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(reader), {}), "old text");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"record"});
  struct stat st {};
  ASSERT_EQ(::stat((dir / "record").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST(AtomicWrite, NeverWritesThroughALinkAndKeepsWhatIsThere) {
  struct Case {
    const char* name;
    Existing existing;
    const char* at_name;  // "file", "link", "dangling" or "" (nothing)
    bool written;
  } cases[] = {
      {"new name, keep", Existing::keep, "", true},
      {"file, keep", Existing::keep, "file", false},
      {"link, keep", Existing::keep, "link", false},
      {"dangling link, keep", Existing::keep, "dangling", false},
      {"link, replace", Existing::replace, "link", true},
      {"dangling link, replace", Existing::replace, "dangling", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_file(dir / "target", "precious");
    const fs::path name = dir / "name";
    const std::string at = c.at_name;
    if (at == "file") write_file(name, "first");
    if (at == "link") fs::create_symlink(dir / "target", name);
    if (at == "dangling") fs::create_symlink(dir / "absent", name);

    Status written = write_text(name, "new", c.existing);
    EXPECT_EQ(written.ok(), c.written) << written.error();
    if (!c.written) EXPECT_TRUE(is_already_exists(written.code()));
    EXPECT_EQ(read_file(dir / "target"), "precious");
    EXPECT_FALSE(fs::exists(dir / "absent"));
    if (c.written) {
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(name)));
      EXPECT_EQ(read_file(name), "new");
    }
    if (at == "file") EXPECT_EQ(read_file(name), "first");
    std::vector<std::string> expected{"name", "target"};
    if (at.empty() && !c.written) expected = {"target"};
    EXPECT_EQ(names_in(dir.path()), expected);
  }
}

// A process killed while it wrote left its temporary file; the next write beside that name takes
// it away, but never one of a process that still runs (it may be writing it now).
TEST(AtomicWrite, TemporariesOfKilledProcessesGoWithTheNextWrite) {
  TempDir dir;
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);  // gone: its id names no process now
  const std::string dead = ".overlay.png." + std::to_string(child) + "-0.tmp";
  const std::string running = ".overlay.png." + std::to_string(::getppid()) + "-3.tmp";
  const std::string own = ".overlay.png." + std::to_string(::getpid()) + "-99.tmp";
  for (const auto& name : {dead, running, own, std::string(".other.png.1-0.tmp")}) write_file(dir / name, "part");

  ASSERT_TRUE(write_text(dir / "overlay.png", "picture", Existing::replace).ok());
  std::vector<std::string> expected{".other.png.1-0.tmp", own, running, "overlay.png"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names_in(dir.path()), expected);
}

}  // namespace
}  // namespace yx::os
