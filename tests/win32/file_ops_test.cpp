// The Win32 FileOps against real files in the wine prefix (a host folder under Z: or the prefix's
// C: drive). Symbolic links cannot be made under wine (CreateSymbolicLinkW is a stub that creates
// nothing, and host links look like plain files), so the link cases are not tested here.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "os/file_ops.h"
#include "support/temp_dir.h"

namespace yx::os {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::TempDir;
using test::write_file;

// The span points into the string's own storage, so the text must outlive it. A temporary made
// from a literal, as in bytes_of("deep"), lives until the end of the full expression, which is
// long enough for a direct call to write_all.
std::span<const std::byte> bytes_of(const std::string& text) {
  return std::as_bytes(std::span(text.data(), text.size()));
}

// Collects pieces until a read reports zero bytes, which marks the end of the file. A failed read
// is noted and ends the loop with what came so far, so an error cannot make it spin. The handle
// stays open; closing it is the caller's task.
std::string read_all(FileOps& files, FileHandle file) {
  std::string out;
  std::byte buffer[7];  // small, so several reads are needed
  for (;;) {
    Result<std::size_t> got = files.read(file, buffer);
    EXPECT_TRUE(got.ok()) << got.error();
    if (!got.ok() || *got == 0) return out;
    out.append(reinterpret_cast<const char*>(buffer), *got);
  }
}

// GoogleTest builds a new fixture for each test, so the names used in one test cannot collide with
// those of another.
class FileOpsTest : public ::testing::Test {
 protected:
  FileOps& files = system_file_ops();
  TempDir dir{"yx-fileops-J\xC3\xB6" "rg"};  // non-ASCII, as a user's profile folder may be
};

TEST_F(FileOpsTest, CreatesWritesFlushesAndReadsBack) {
  const auto path = dir / L"n\u00E9w.bin";
  Result<FileHandle> created = files.create_new(path);
  ASSERT_TRUE(created.ok()) << created.error();
  const std::string content = "first line\r\nsecond line with \0 a NUL" + std::string(10000, 'x');
  EXPECT_TRUE(files.write_all(*created, bytes_of(content)).ok());
  EXPECT_TRUE(files.flush(*created).ok());
  Result<std::uint64_t> size = files.size(*created);
  ASSERT_TRUE(size.ok());
  // The size is asked through the handle that is still open; the metadata call further down asks
  // by name after the close, so the two answers are checked separately.
  EXPECT_EQ(*size, content.size());
  EXPECT_TRUE(files.close(*created).ok());

  // Opened again by name, so the bytes read back start at the beginning and do not depend on the
  // first handle's position.
  Result<FileHandle> opened = files.open_read(path);
  ASSERT_TRUE(opened.ok()) << opened.error();
  EXPECT_EQ(read_all(files, *opened), content);
  EXPECT_TRUE(files.close(*opened).ok());

  Result<Metadata> meta = files.metadata(path);
  ASSERT_TRUE(meta.ok());
  EXPECT_EQ(meta->kind, ObjectKind::regular_file);
  EXPECT_EQ(meta->size, content.size());
}

TEST_F(FileOpsTest, CreateNewNeverOpensAnExistingName) {
  write_file(dir / L"taken", "keep me");
  Result<FileHandle> again = files.create_new(dir / L"taken");
  // The code must be the one that CreateFileW gives for CREATE_NEW on a taken name. Win32 also has
  // ERROR_ALREADY_EXISTS (183) for the same situation, which is why callers ask is_already_exists
  // instead of comparing codes.
  EXPECT_FALSE(again.ok());
  EXPECT_EQ(again.code(), ERROR_FILE_EXISTS);
  EXPECT_TRUE(is_already_exists(again.code()));
  // 80 is the value of ERROR_FILE_EXISTS. The message must be the bare text for that code, with no
  // path or prefix added.
  EXPECT_EQ(again.error(), os_error_text(80));
  // A refused create must not have emptied the file on its way to failing.
  EXPECT_EQ(read_file(dir / L"taken"), "keep me");
  EXPECT_EQ(already_exists_error().code, ERROR_FILE_EXISTS);
}

// Windows checks sharing in both directions: the new handle must itself allow writing by others,
// since the holder already has write access. If open_read shared only reading, it would fail here
// with a sharing violation.
TEST_F(FileOpsTest, ReadsAFileThatAnotherHolderKeepsOpenForWriting) {
  const auto path = dir / L"vorlane.db";
  write_file(path, "database pages");
  // Like the database engine: read and write access, sharing read and write.
  HANDLE engine = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // CreateFileW reports failure with INVALID_HANDLE_VALUE, not with null.
  ASSERT_NE(engine, INVALID_HANDLE_VALUE);
  Result<FileHandle> opened = files.open_read(path);
  ASSERT_TRUE(opened.ok()) << opened.error();
  // The text has 14 bytes, so read_all gets it in two full pieces of 7 and then a read of zero,
  // provided that each read fills the buffer.
  EXPECT_EQ(read_all(files, *opened), "database pages");
  files.close(*opened);
  CloseHandle(engine);
}

// CreateFileW answers ERROR_ACCESS_DENIED for a folder opened as a plain file, so the code alone
// does not tell a folder from a protected file. The metadata call must still work on it, as its
// kind settles the question.
TEST_F(FileOpsTest, OpeningAFolderForReadingFailsWithAccessDenied) {
  std::filesystem::create_directory(dir / L"vorlane.db");
  Result<FileHandle> opened = files.open_read(dir / L"vorlane.db");
  EXPECT_FALSE(opened.ok());
  EXPECT_EQ(opened.error(), os_error_text(ERROR_ACCESS_DENIED));
  Result<Metadata> meta = files.metadata(dir / L"vorlane.db");
  ASSERT_TRUE(meta.ok());
  EXPECT_EQ(meta->kind, ObjectKind::directory);
}

// Win32 has two answers here: ERROR_FILE_NOT_FOUND (2) when only the last name is absent and
// ERROR_PATH_NOT_FOUND (3) when a parent folder is. is_not_found has to accept both, for each of
// the four operations.
TEST_F(FileOpsTest, MissingNamesAreNotFound) {
  for (const auto& path : {dir / L"missing", dir / L"missing-folder" / L"file"}) {
    EXPECT_TRUE(is_not_found(files.metadata(path).code())) << path.string();
    EXPECT_TRUE(is_not_found(files.link_metadata(path).code()));
    EXPECT_TRUE(is_not_found(files.open_read(path).code()));
    EXPECT_TRUE(is_not_found(files.remove(path).code()));
  }
}

TEST_F(FileOpsTest, HardLinkGivesASecondNameAndNeverReplaces) {
  write_file(dir / L"a.part", "copy");
  ASSERT_TRUE(files.link_no_replace(dir / L"a.part", dir / L"a.bak").ok());
  EXPECT_EQ(read_file(dir / L"a.bak"), "copy");
  // Both names refer to one file, so removing the first only drops a name.
  ASSERT_TRUE(files.remove(dir / L"a.part").ok());
  EXPECT_EQ(read_file(dir / L"a.bak"), "copy");  // the content lives on under the new name

  // A second source with different content shows whether a refused link left the old target alone.
  write_file(dir / L"b.part", "newer");
  Status refused = files.link_no_replace(dir / L"b.part", dir / L"a.bak");
  EXPECT_TRUE(is_already_exists(refused.code())) << refused.error();
  EXPECT_EQ(read_file(dir / L"a.bak"), "copy");
}

TEST_F(FileOpsTest, RenameMovesButNeverReplaces) {
  write_file(dir / L"from", "moving");
  write_file(dir / L"occupied", "stays");
  // The refused rename comes first because the rest of the test still needs the source: both files
  // must be as they were before it can be moved to a free name.
  Status refused = files.rename_no_replace(dir / L"from", dir / L"occupied");
  EXPECT_TRUE(is_already_exists(refused.code())) << refused.error();
  EXPECT_EQ(read_file(dir / L"occupied"), "stays");
  EXPECT_EQ(read_file(dir / L"from"), "moving");

  ASSERT_TRUE(files.rename_no_replace(dir / L"from", dir / L"to").ok());
  EXPECT_EQ(read_file(dir / L"to"), "moving");
  // The source has already moved away and the target name is free, so this failure can only be
  // about the source.
  EXPECT_TRUE(is_not_found(files.rename_no_replace(dir / L"from", dir / L"again").code()));
}

TEST_F(FileOpsTest, CreatesFolderChainsAndAcceptsExistingFolders) {
  const auto deep = dir / L"a" / L"b\u00E4" / L"c";
  ASSERT_TRUE(os::create_directories(deep).ok());
  EXPECT_TRUE(std::filesystem::is_directory(deep));
  // Repeating the call over a complete chain, and then over its first folder alone, must count as
  // success: callers may ask for a folder without checking for it.
  EXPECT_TRUE(os::create_directories(deep).ok());
  EXPECT_TRUE(os::create_directories(dir / L"a").ok());
  EXPECT_TRUE(files.sync_directory(deep).ok());

  write_file(dir / L"file", "in the way");
  // A regular file at the last name is a conflict, unlike a folder there. For a file in the middle
  // of the chain only the failure is checked, not its code.
  EXPECT_TRUE(is_already_exists(os::create_directories(dir / L"file").code()));
  EXPECT_FALSE(os::create_directories(dir / L"file" / L"below").ok());
}

// The classic limit is MAX_PATH, 260 characters. Each file operation used here has to cope with
// longer paths, since a single one that did not would break a deep folder.
TEST_F(FileOpsTest, PathsBeyondTheClassicLimitWork) {
  std::filesystem::path deep = dir.path();
  // Each round adds a separator and a name of 25 characters, or 26 from i = 10 on. So the whole
  // path passes 400 characters while no component comes near the file system's limit of 255.
  for (int i = 0; deep.native().size() < 400; ++i) deep /= L"folder-with-a-long-name-" + std::to_wstring(i);
  ASSERT_TRUE(os::create_directories(deep).ok());
  const auto file = deep / L"vorlane.db";
  Result<FileHandle> created = files.create_new(file);
  ASSERT_TRUE(created.ok()) << created.error();
  EXPECT_TRUE(files.write_all(*created, bytes_of("deep")).ok());
  EXPECT_TRUE(files.close(*created).ok());
  EXPECT_TRUE(files.link_no_replace(file, deep / L"linked").ok());
  EXPECT_TRUE(files.rename_no_replace(deep / L"linked", deep / L"moved").ok());
  // The moved name is a hard link to the file written above, so it shows the 4 bytes of "deep".
  EXPECT_EQ(files.metadata(deep / L"moved").value().size, 4u);
  EXPECT_TRUE(files.remove(deep / L"moved").ok());
  EXPECT_TRUE(is_not_found(files.metadata(deep / L"moved").code()));
}

TEST_F(FileOpsTest, ProcessIdIsThisProcess) { EXPECT_EQ(files.process_id(), GetCurrentProcessId()); }

// What the backups need to find temporary copies of processes that ended.
TEST_F(FileOpsTest, FoldersAreListedAndEndedProcessesTold) {
  write_file(dir / "a.part", "x");
  fs::create_directory(dir / "sub");
  Result<std::vector<fs::path>> names = files.list_folder(dir.path());
  ASSERT_TRUE(names.ok()) << names.error();
  // The order of a folder listing is not fixed, so it is sorted before the comparison.
  std::sort(names->begin(), names->end());
  // Entries are bare names, not full paths. Files and folders are both listed, while "." and ".."
  // are left out.
  EXPECT_EQ(*names, (std::vector<fs::path>{"a.part", "sub"}));
  // A folder that does not exist is a failure and not an empty list; otherwise a caller could take
  // it for a folder with nothing to clean up.
  EXPECT_FALSE(files.list_folder(dir / "missing").ok());

  EXPECT_TRUE(files.process_running(GetCurrentProcessId()));
  PROCESS_INFORMATION child{};
  // The first member must hold the structure's size for CreateProcessW; the remaining ones become
  // zero.
  STARTUPINFOW startup{sizeof startup};
  // CreateProcessW may write into the command line, so it needs a writable array and not a
  // literal.
  wchar_t command[] = L"cmd.exe /c exit 0";
  ASSERT_TRUE(CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                             &child));
  // Without the wait the child could still be running when its id is asked about below.
  WaitForSingleObject(child.hProcess, INFINITE);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);  // the id is free once the last handle is gone
  EXPECT_FALSE(files.process_running(child.dwProcessId));
}

// Win32 takes paths that end at the first NUL, so this one would reach the system as plain "cut".
// Without the check, remove would delete a file that the caller never named.
TEST_F(FileOpsTest, PathsWithANulAreRefusedBeforeAnyCall) {
  write_file(dir / L"cut", "x");
  // The NUL is added as a counted string, because a literal L"\0tail" would end before its first
  // character when appended.
  const std::filesystem::path with_nul = (dir / L"cut").native() + std::wstring(1, L'\0') + L"tail";
  EXPECT_EQ(files.metadata(with_nul).code(), ERROR_INVALID_NAME);
  EXPECT_EQ(files.remove(with_nul).code(), ERROR_INVALID_NAME);
  EXPECT_TRUE(std::filesystem::exists(dir / L"cut"));
}

}  // namespace
}  // namespace yx::os
