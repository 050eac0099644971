// The backup's verified copy on the Win32 file calls: CREATE_NEW temporary siblings named with
// GetCurrentProcessId, hard-link publication that never replaces, and the Windows error texts. The POSIX-only backup tests (fork-based crash tests, symbolic links,
// getpid) stay in the Linux build; the fault-injection cases there run the same portable logic.
#include <windows.h>

#include <gtest/gtest.h>

#include "backup/copy_verified.h"
#include "os/file_ops.h"
#include "support/temp_dir.h"

namespace yx::backup {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::TempDir;
using test::write_file;

// Sorted because directory iteration has no fixed order, so the result can be compared with a
// literal list.
std::vector<std::wstring> names_in(const fs::path& folder) {
  std::vector<std::wstring> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().native());
  std::sort(names.begin(), names.end());
  return names;
}

class CopyVerifiedWin : public ::testing::Test {
 protected:
  os::FileOps& files = os::system_file_ops();
  // The folder name holds a non-ASCII letter as UTF-8 bytes, so the copies in these tests also
  // pass through a path that plain ASCII handling would break.
  TempDir dir{"yx-backup-\xC3\x9C" "ser"};
};

TEST_F(CopyVerifiedWin, PublishesAFlushedCopyOnceAndThenLeavesItAlone) {
  const std::string content(100'000, 'd');
  write_file(dir / L"vorlane.db", content);
  auto first = copy_verified(files, dir / L"vorlane.db", dir / L"vorlane.pre-v14.bak");
  ASSERT_TRUE(first.ok()) << first.error();
  EXPECT_TRUE(first->created);
  EXPECT_EQ(first->path, dir / L"vorlane.pre-v14.bak");
  EXPECT_EQ(read_file(dir / L"vorlane.pre-v14.bak"), content);

  // The source changes so that a second copy replacing the backup would show. The call still
  // succeeds, with created false, and the first content stays.
  write_file(dir / L"vorlane.db", "changed since");
  auto second = copy_verified(files, dir / L"vorlane.db", dir / L"vorlane.pre-v14.bak");
  ASSERT_TRUE(second.ok()) << second.error();
  EXPECT_FALSE(second->created);
  EXPECT_EQ(read_file(dir / L"vorlane.pre-v14.bak"), content);
  // The exact list also proves that neither call left its temporary sibling behind.
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::wstring>{L"vorlane.db", L"vorlane.pre-v14.bak"}));
}

TEST_F(CopyVerifiedWin, AMissingSourceFailsWithTheSystemTextAndLeavesNothing) {
  auto copied = copy_verified(files, dir / L"absent.db", dir / L"absent.bak");
  ASSERT_FALSE(copied.ok());
  EXPECT_EQ(copied.error(), os::os_error_text(ERROR_FILE_NOT_FOUND));
  EXPECT_TRUE(names_in(dir.path()).empty());
}

// Temporary names have the form destination.process-sequence.part, and the sequence goes up by one
// per staged copy, whatever the destination. If the probe got 7, the copy to dest.bak takes 8, so
// a file planted under that name collides. Staging another copy between the probe and
// copy_verified would break the prediction.
TEST_F(CopyVerifiedWin, AFileLeftUnderTheTemporaryNameFailsTheCopyAndIsRemoved) {
  write_file(dir / L"src.db", "source");
  // Find the sequence value the next copy takes: stage one copy and throw it away.
  auto probe = stage_copy(files, dir / L"src.db", dir / L"probe.bak");
  ASSERT_TRUE(probe.ok()) << probe.error();
  discard_copy(files, *probe);
  // The staged record keeps its path after discard_copy, so the name can still be read here.
  const std::wstring probe_name = probe->temporary.filename().native();
  const std::wstring prefix = L"probe.bak." + std::to_wstring(GetCurrentProcessId()) + L"-";
  ASSERT_EQ(probe_name.rfind(prefix, 0), 0u) << probe->temporary.string();
  ASSERT_TRUE(probe_name.ends_with(L".part"));
  // stoull stops at the first character that is not a digit, so "7.part" gives 7.
  const auto sequence = std::stoull(probe_name.substr(prefix.size()));

  const fs::path leftover =
      dir / (L"dest.bak." + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(sequence + 1) + L".part");
  write_file(leftover, "stale");
  auto copied = copy_verified(files, dir / L"src.db", dir / L"dest.bak");
  ASSERT_FALSE(copied.ok());
  // The temporary file is opened as new only, so the stale one is never reused or overwritten; the
  // copy fails before anything is published under dest.bak.
  EXPECT_EQ(copied.error(), os::os_error_text(ERROR_FILE_EXISTS));
  EXPECT_FALSE(fs::exists(leftover));
  EXPECT_FALSE(fs::exists(dir / L"dest.bak"));
}

TEST_F(CopyVerifiedWin, CopiesAnEmptyFileAndAFileHeldOpenByTheDatabaseEngine) {
  write_file(dir / L"empty.db", "");
  auto empty = copy_verified(files, dir / L"empty.db", dir / L"empty.bak");
  ASSERT_TRUE(empty.ok()) << empty.error();
  EXPECT_TRUE(empty->created);
  EXPECT_EQ(fs::file_size(dir / L"empty.bak"), 0u);

  write_file(dir / L"open.db", "live pages");
  // The handle has write access, so the copy can open the file only if its own share mode allows
  // writers; otherwise it would fail with a sharing violation.
  HANDLE engine = CreateFileW((dir / L"open.db").c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(engine, INVALID_HANDLE_VALUE);
  auto live = copy_verified(files, dir / L"open.db", dir / L"open.bak");
  // Closed before the assertions, since a failing ASSERT returns from the test and would leave the
  // handle open.
  CloseHandle(engine);
  ASSERT_TRUE(live.ok()) << live.error();
  EXPECT_EQ(read_file(dir / L"open.bak"), "live pages");
}

}  // namespace
}  // namespace yx::backup
