// Launch at login in the prefix's registry (HKCU\...\Run and Explorer\StartupApproved\Run).
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "os/os_error.h"
#include "os/autostart.h"

namespace yx::os {
namespace {

constexpr const wchar_t* kRun = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const wchar_t* kApproval = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
const AutostartEntry kEntry{"app.yoxel.vorlane", "Yoxel"};

// Gives an empty string when the value is missing or cannot be read. RRF_RT_ANY lets a value of
// another type through, so that the check on the type reports it instead of it passing for a
// missing one.
std::wstring run_value() {
  wchar_t data[4096];
  DWORD size = sizeof data;
  DWORD type = 0;
  if (RegGetValueW(HKEY_CURRENT_USER, kRun, L"Yoxel", RRF_RT_ANY, &type, data, &size) != ERROR_SUCCESS) return L"";
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  return data;
}

// A missing value, one that is not binary and one of zero bytes all come back empty, so an empty
// result alone does not prove that the value is absent.
std::vector<BYTE> approval_value() {
  BYTE data[64];
  DWORD size = sizeof data;
  if (RegGetValueW(HKEY_CURRENT_USER, kApproval, L"Yoxel", RRF_RT_REG_BINARY, nullptr, data, &size) != ERROR_SUCCESS)
    return {};
  return std::vector<BYTE>(data, data + size);
}

// The key need not exist: the test of the approval cases calls this right after SetUp has deleted
// it, and RegSetKeyValueW creates it.
void set_approval(const std::vector<BYTE>& bytes) {
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kApproval, L"Yoxel", REG_BINARY, bytes.data(),
                            static_cast<DWORD>(bytes.size())),
            ERROR_SUCCESS);
}

class AutostartWin : public ::testing::Test {
 protected:
  // Only this program's value leaves the Run key, which other programs share, while the approval
  // key goes entirely, because the first test needs it absent. Results are ignored since there may
  // be nothing to delete.
  void SetUp() override {
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kRun, L"Yoxel");
    RegDeleteTreeW(HKEY_CURRENT_USER, kApproval);
  }
  void TearDown() override { SetUp(); }
};

TEST_F(AutostartWin, EnableWritesTheQuotedExecutablePathAndTheApprovalWhenItsKeyExists) {
  EXPECT_FALSE(autostart_is_enabled(kEntry).value());
  ASSERT_TRUE(autostart_enable(kEntry).ok());
  wchar_t exe[MAX_PATH];
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  EXPECT_EQ(run_value(), L"\"" + std::wstring(exe) + L"\"");
  EXPECT_TRUE(approval_value().empty());  // no approval key: the step is skipped
  EXPECT_TRUE(autostart_is_enabled(kEntry).value());

  // With the key now present, the second enable has to write the approval too. The bytes set first
  // have a non-zero tail, which would keep the entry off if enable left them alone.
  HKEY key;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kApproval, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(key);
  set_approval({0x03, 0, 0, 0, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x01});  // switched off by the user
  ASSERT_TRUE(autostart_enable(kEntry).ok());
  EXPECT_EQ(approval_value(), (std::vector<BYTE>{0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_TRUE(autostart_is_enabled(kEntry).value());
}

TEST_F(AutostartWin, TheApprovalValueDecidesWhetherAPresentEntryIsOn) {
  ASSERT_TRUE(autostart_enable(kEntry).ok());
  // The entry is off when the last 8 bytes are not all zero. In the first case they are 10 20 30
  // 40 50 60 70 01, so it is off; in the second they are zeros, so it is on despite the leading
  // 03. In the third a single 1 at the end turns it off despite the leading 02.
  const struct {
    std::vector<BYTE> approval;
    bool enabled;
  } cases[] = {
      {{0x03, 0, 0, 0, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x01}, false},  // off, with the time
      {{0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true},                           // only the last 8 bytes count
      {{0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, false},
      {{0x03, 0, 0, 0, 9, 9, 9}, true},                                          // shorter than 8 bytes
      {{}, true},
  };
  for (const auto& c : cases) {
    set_approval(c.approval);
    EXPECT_EQ(autostart_is_enabled(kEntry).value(), c.enabled) << c.approval.size();
  }
}

TEST_F(AutostartWin, DisableRemovesTheRunValueOnlyAndFailsWhenItIsMissing) {
  ASSERT_TRUE(autostart_enable(kEntry).ok());
  HKEY key;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kApproval, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(key);
  set_approval({0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});

  ASSERT_TRUE(autostart_disable(kEntry).ok());
  EXPECT_EQ(run_value(), L"");
  EXPECT_EQ(approval_value().size(), 12u);  // left as it is
  EXPECT_FALSE(autostart_is_enabled(kEntry).value());

  // The Run value is already gone, so disabling twice is an error and not a quiet success; the
  // approval value still being there does not change that.
  auto again = autostart_disable(kEntry);
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error(), os_error_text(ERROR_FILE_NOT_FOUND));
}

}  // namespace
}  // namespace yx::os
