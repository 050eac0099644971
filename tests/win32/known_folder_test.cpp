/*
 * Checks that app_folder gives an absolute path ending in the application's identifier, directly
 * below a Roaming folder that exists; the application's own folder may be absent.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "os/win32/known_folder.h"

namespace yx::win32 {
namespace {

TEST(AppFolder, IsTheApplicationIdentifierInsideAnExistingRoamingFolder) {
  auto folder = app_folder();
  ASSERT_TRUE(folder.ok()) << folder.error();
  EXPECT_EQ(folder->filename(), L"app.yoxel.vorlane");
  EXPECT_TRUE(folder->is_absolute());
  EXPECT_EQ(folder->parent_path().filename(), L"Roaming");
  EXPECT_TRUE(std::filesystem::is_directory(folder->parent_path()));
}

}  // namespace
}  // namespace yx::win32
