// The POSIX FileOps against real files: the promises the copy logic relies on.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "os/file_ops.h"
#include "test_support.h"

namespace yx::os {
namespace {

using backup::testing::names_in;
using backup::testing::read_file;
using backup::testing::TempDir;
using backup::testing::write_file;
namespace fs = std::filesystem;

FileOps& files = system_file_ops();

TEST(PosixFileOps, CreateNewRefusesEveryExistingNameWithoutFollowingLinks) {
  TempDir dir;
  write_file(dir / "file", "kept");
  fs::create_symlink(dir / "file", dir / "link");
  // The name is taken although its target does not exist. An open that followed the link would
  // create "absent", which the last check rules out.
  fs::create_symlink(dir / "absent", dir / "dangling");
  fs::create_directory(dir / "folder");
  for (const char* name : {"file", "link", "dangling", "folder"}) {
    SCOPED_TRACE(name);
    Result<FileHandle> created = files.create_new(dir / name);
    ASSERT_FALSE(created.ok());
    EXPECT_TRUE(is_already_exists(created.code()));
    EXPECT_EQ(created.error(), "File exists (os error 17)");
  }
  EXPECT_EQ(read_file(dir / "file"), "kept");
  EXPECT_FALSE(fs::exists(dir / "absent"));
}

TEST(PosixFileOps, WrittenBytesAreReadBackWithTheirSize) {
  TempDir dir;
  Result<FileHandle> out = files.create_new(dir / "new");
  ASSERT_TRUE(out.ok()) << out.error();
  const std::string text = "some bytes";
  // A single call must take the whole text; the size read below, before the file is closed,
  // confirms it.
  ASSERT_TRUE(files.write_all(out.value(), std::as_bytes(std::span(text))).ok());
  ASSERT_TRUE(files.flush(out.value()).ok());
  Result<std::uint64_t> size = files.size(out.value());
  ASSERT_TRUE(size.ok());
  EXPECT_EQ(size.value(), text.size());
  EXPECT_TRUE(files.close(out.value()).ok());

  Result<FileHandle> in = files.open_read(dir / "new");
  ASSERT_TRUE(in.ok());
  std::byte buffer[64];
  Result<std::size_t> got = files.read(in.value(), buffer);
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer), got.value()), text);
  // At the end of the file a read succeeds with 0 bytes. That is how a copy loop can tell the end
  // from an error.
  EXPECT_EQ(files.read(in.value(), buffer).value(), 0u);
  EXPECT_TRUE(files.close(in.value()).ok());
}

TEST(PosixFileOps, PublicationNeverReplacesAnExistingName) {
  TempDir dir;
  write_file(dir / "staged", "new");
  write_file(dir / "taken", "old");

  // Both ways of publishing must report the taken name as "already exists", so that a caller can
  // tell it from other failures, and neither may touch the old contents.
  Status linked = files.link_no_replace(dir / "staged", dir / "taken");
  EXPECT_TRUE(is_already_exists(linked.code()));
  Status moved = files.rename_no_replace(dir / "staged", dir / "taken");
  EXPECT_TRUE(is_already_exists(moved.code()));
  EXPECT_EQ(read_file(dir / "taken"), "old");

  // Order matters here: a link adds a second name and leaves "staged" in place, so the rename can
  // still use it. The other way round there would be nothing left to link.
  ASSERT_TRUE(files.link_no_replace(dir / "staged", dir / "linked").ok());
  ASSERT_TRUE(files.rename_no_replace(dir / "staged", dir / "moved").ok());
  EXPECT_EQ(read_file(dir / "linked"), "new");
  EXPECT_EQ(read_file(dir / "moved"), "new");
  EXPECT_FALSE(fs::exists(dir / "staged"));
}

TEST(PosixFileOps, MetadataFollowsLinksAndLinkMetadataDoesNot) {
  TempDir dir;
  write_file(dir / "file", "12345");
  fs::create_symlink(dir / "file", dir / "link");
  fs::create_symlink(dir / "absent", dir / "dangling");

  Result<Metadata> followed = files.metadata(dir / "link");
  ASSERT_TRUE(followed.ok());
  EXPECT_EQ(followed.value().kind, ObjectKind::regular_file);
  // 5 is the length of "12345" in the target, not the size of the link itself.
  EXPECT_EQ(followed.value().size, 5u);
  EXPECT_EQ(files.link_metadata(dir / "link").value().kind, ObjectKind::symbolic_link);
  // Following a link without a target reports "not found", while the next check, which does not
  // follow it, still sees a link. Only the second query can tell that such a name is occupied.
  EXPECT_TRUE(is_not_found(files.metadata(dir / "dangling").code()));
  EXPECT_EQ(files.link_metadata(dir / "dangling").value().kind, ObjectKind::symbolic_link);
  EXPECT_EQ(files.metadata(dir.path()).value().kind, ObjectKind::directory);
}

TEST(PosixFileOps, FoldersAreCreatedWithParentsAndSynced) {
  TempDir dir;
  ASSERT_TRUE(os::create_directories(dir / "a" / "b" / "c").ok());
  // Folders that already exist count as success, so callers need not check first.
  EXPECT_TRUE(os::create_directories(dir / "a" / "b").ok());
  EXPECT_TRUE(fs::is_directory(dir / "a" / "b" / "c"));
  EXPECT_TRUE(files.sync_directory(dir / "a").ok());
  EXPECT_EQ(files.sync_directory(dir / "missing").error(), "No such file or directory (os error 2)");

  write_file(dir / "a" / "file", "x");
  // A file in the middle of the path cannot serve as a parent, and that must be an error, unlike
  // an existing folder.
  EXPECT_EQ(os::create_directories(dir / "a" / "file" / "d").error(), "Not a directory (os error 20)");
}

TEST(PosixFileOps, RemoveTakesFilesAndLinksButNeverFolders) {
  TempDir dir;
  write_file(dir / "file", "x");
  fs::create_symlink(dir / "file", dir / "link");
  fs::create_directory(dir / "folder");
  // Removing the link must take away only the link; the file it leads to is read afterwards.
  EXPECT_TRUE(files.remove(dir / "link").ok());
  EXPECT_EQ(read_file(dir / "file"), "x");
  EXPECT_TRUE(files.remove(dir / "file").ok());
  // The folder is empty, so a removal that accepts empty folders would succeed here and fail the
  // test.
  EXPECT_FALSE(files.remove(dir / "folder").ok());
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"folder"});
}

}  // namespace
}  // namespace yx::os
