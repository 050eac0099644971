// Files and folders the program creates are the user's alone whatever the file-creation mask, and an
// earlier version's folder is made so once.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "os/file_ops.h"
#include "support/temp_dir.h"

namespace yx::os {
namespace {

using test::TempDir;
using test::write_file;

mode_t mode_of(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// Runs `body` with the file-creation mask set to `mask`, as the program may be started with.
template <class Body>
void with_mask(mode_t mask, Body body) {
  const mode_t before = ::umask(mask);
  body();
  ::umask(before);
}

TEST(PrivateFiles, NewFilesAndFoldersAreTheUsersAloneUnderAnyMask) {
  for (mode_t mask : {mode_t{0}, mode_t{022}, mode_t{077}}) {
    SCOPED_TRACE(mask);
    TempDir dir;
    with_mask(mask, [&] {
      auto file = create_new_file(dir / "new");
      ASSERT_TRUE(file.ok()) << file.error();
      EXPECT_TRUE(close_file(*file).ok());
      ASSERT_TRUE(os::create_directories(dir / "a" / "b" / "c").ok());
    });
    EXPECT_EQ(mode_of(dir / "new"), 0600u);
    for (const char* folder : {"a", "a/b", "a/b/c"}) EXPECT_EQ(mode_of(dir / folder), 0700u) << folder;
  }
}

TEST(PrivateFiles, CreatingFoldersLeavesExistingOnesAsTheyAre) {
  TempDir dir;
  fs::create_directory(dir / "shared");
  ::chmod((dir / "shared").c_str(), 0755);
  ASSERT_TRUE(os::create_directories(dir / "shared" / "ours").ok());
  EXPECT_EQ(mode_of(dir / "shared"), 0755u);
  EXPECT_EQ(mode_of(dir / "shared" / "ours"), 0700u);
  write_file(dir / "file", "x");
  EXPECT_EQ(os::create_directories(dir / "file").error(), "Not a directory (os error 20)");
  EXPECT_EQ(os::create_directories(dir / "file" / "below").error(), "Not a directory (os error 20)");
}

// An install of an earlier version: everything readable by others, a link to a file outside.
TEST(PrivateFiles, AnEarlierFolderIsMadePrivateOnceWithoutFollowingLinks) {
  TempDir outside;
  write_file(outside / "elsewhere.txt", "not ours");
  ::chmod((outside / "elsewhere.txt").c_str(), 0644);
  TempDir dir;
  const fs::path app = dir / "app.yoxel.vorlane";
  fs::create_directories(app / "webview" / "localstorage");
  write_file(app / "vorlane.db", "db");
  write_file(app / "webview" / "localstorage" / "file.localstorage-wal", "token");
  ::chmod((app / "vorlane.db").c_str(), 0644);
  ::chmod((app / "webview" / "localstorage" / "file.localstorage-wal").c_str(), 0664);
  for (const fs::path& folder : {app, app / "webview", app / "webview" / "localstorage"}) ::chmod(folder.c_str(), 0755);
  fs::create_symlink(outside / "elsewhere.txt", app / "link");

  auto tightened = make_private(app);
  ASSERT_TRUE(tightened.ok()) << tightened.error();
  EXPECT_TRUE(*tightened);
  for (const fs::path& folder : {app, app / "webview", app / "webview" / "localstorage"}) EXPECT_EQ(mode_of(folder), 0700u);
  EXPECT_EQ(mode_of(app / "vorlane.db"), 0600u);
  EXPECT_EQ(mode_of(app / "webview" / "localstorage" / "file.localstorage-wal"), 0600u);
  EXPECT_EQ(mode_of(outside / "elsewhere.txt"), 0644u);

  // Once private, the folder is not walked again: what is below it is left as it is.
  ::chmod((app / "vorlane.db").c_str(), 0644);
  EXPECT_FALSE(make_private(app).value());
  EXPECT_EQ(mode_of(app / "vorlane.db"), 0644u);
  EXPECT_FALSE(make_private(dir / "missing").value());
}

}  // namespace
}  // namespace yx::os
