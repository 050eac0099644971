// Runs in a process of its own: the first temporary file of a process carries sequence 0.
#include <gtest/gtest.h>
#include <unistd.h>

#include "backup/copy_verified.h"
#include "test_support.h"

namespace yx::backup {
namespace {

using namespace testing;

TEST(PartSequence, StartsAtZeroInEveryProcessWhateverTheDestination) {
  TempDir dir;
  write_file(dir / "vorlane.db", "x");
  FaultyFileOps files;
  ASSERT_TRUE(copy_verified(files, dir / "vorlane.db", dir / "vorlane.pre-v14.bak").ok());
  ASSERT_TRUE(copy_verified(files, dir / "vorlane.db", dir / "other.bak").ok());
  const std::string pid = std::to_string(getpid());
  ASSERT_EQ(files.created_paths().size(), 2u);
  EXPECT_EQ(files.created_paths()[0], dir / ("vorlane.pre-v14.bak." + pid + "-0.part"));
  EXPECT_EQ(files.created_paths()[1], dir / ("other.bak." + pid + "-1.part"));
}

}  // namespace
}  // namespace yx::backup
