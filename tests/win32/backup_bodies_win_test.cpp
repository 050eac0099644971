// The backup bodies on the Win32 file calls, in a folder whose name is not ASCII (as a user's
// profile folder may be): the answer is the backup's path as UTF-8 text.
#include <gtest/gtest.h>

#include "backup/database_backup.h"
#include "os/file_ops.h"
#include "support/temp_dir.h"
#include "support/fake_app.h"

namespace yx::backup {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::TempDir;
using test::write_file;
using test::FakeApp;

class BackupBodiesWin : public ::testing::Test {
 protected:
  os::FileOps& files = os::system_file_ops();
  TempDir dir{"yx-backup-\xC3\x9C" "ser"};
};

TEST_F(BackupBodiesWin, BackupBodiesCopyTheDatabaseWithItsLogIntoANonAsciiFolder) {
  write_file(dir / L"vorlane.db", "main");
  write_file(dir / L"vorlane.db-wal", "log");
  FakeApp app(dir.path());
  auto made = backup_database(app, files, 14);
  ASSERT_TRUE(made.ok()) << made.error();
  ASSERT_TRUE(made->has_value());
  EXPECT_EQ(fs::u8path(**made), dir / L"vorlane.pre-v14.bak");  // the answer is UTF-8 text
  EXPECT_EQ(read_file(dir / L"vorlane.pre-v14.bak"), "main");
  EXPECT_EQ(read_file(dir / L"vorlane.pre-v14.bak-wal"), "log");

  auto labelled = backup_database_labeled(app, files, std::chrono::system_clock::time_point(std::chrono::seconds(1700000000)),
                                    "Pre Sync_2!");
  ASSERT_TRUE(labelled.ok()) << labelled.error();
  EXPECT_EQ(read_file(dir / L"vorlane.pre-sync-2--1700000000.bak"), "main");

  FakeApp empty_app(dir / L"no-such-folder");
  auto none = backup_database(empty_app, files, 14);
  ASSERT_TRUE(none.ok());
  EXPECT_FALSE(none->has_value());
}

}  // namespace
}  // namespace yx::backup
