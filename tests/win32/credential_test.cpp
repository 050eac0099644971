// The credential store and the API key's size limit on Windows generic credentials.
//
// Wine stores credentials in the prefix's registry and accepts secrets larger than the 2,560 bytes
// Windows allows (Windows refuses them with ERROR_INVALID_PARAMETER), so the limit seen here is
// the program's own check.
#include <windows.h>
#include <wincred.h>

#include <gtest/gtest.h>

#include "os/credential_store.h"
#include "shell/shell_commands.h"

namespace yx::os {
namespace {

constexpr const wchar_t* kTarget = L"openrouter.Vorlane";

void delete_entry() { CredDeleteW(kTarget, CRED_TYPE_GENERIC, 0); }

// Writes a raw blob under the key's entry, as another client could.
void write_raw(const std::string& blob) {
  CREDENTIALW credential{};
  credential.Type = CRED_TYPE_GENERIC;
  credential.TargetName = const_cast<wchar_t*>(kTarget);
  credential.UserName = const_cast<wchar_t*>(L"openrouter");
  credential.Persist = CRED_PERSIST_ENTERPRISE;
  credential.CredentialBlobSize = static_cast<DWORD>(blob.size());
  credential.CredentialBlob = reinterpret_cast<LPBYTE>(const_cast<char*>(blob.data()));
  ASSERT_TRUE(CredWriteW(&credential, 0));
}

class CredentialWin : public ::testing::Test {
 protected:
  void SetUp() override { delete_entry(); }
  void TearDown() override { delete_entry(); }
};

TEST_F(CredentialWin, StoresTheKeyAsAGenericEnterpriseCredentialInUtf16) {
  const std::string key = "sk-or-v1-\xC3\xA4\xF0\x9F\x94\x91";  // ä and a key emoji (a surrogate pair)
  ASSERT_TRUE(shell::set_api_key(key).ok());
  auto read = shell::get_api_key();
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(*read, key);

  PCREDENTIALW raw = nullptr;
  ASSERT_TRUE(CredReadW(L"OPENROUTER.vorlane", CRED_TYPE_GENERIC, 0, &raw));  // the store ignores case
  EXPECT_EQ(raw->Persist, static_cast<DWORD>(CRED_PERSIST_ENTERPRISE));
  EXPECT_STREQ(raw->UserName, L"openrouter");
  const std::wstring expected = L"sk-or-v1-\u00E4\U0001F511";
  ASSERT_EQ(raw->CredentialBlobSize, expected.size() * 2);  // no terminating zero
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(raw->CredentialBlob[2 * i], expected[i] & 0xFF);
    EXPECT_EQ(raw->CredentialBlob[2 * i + 1], expected[i] >> 8);
  }
  CredFree(raw);

  ASSERT_TRUE(shell::set_api_key("replaced").ok());
  EXPECT_EQ(shell::get_api_key().value(), "replaced");
}

TEST_F(CredentialWin, AMissingEntryAndASecretThatIsNotUtf16AreTheirOwnFailures) {
  auto missing = shell::get_api_key();
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "No matching entry found in secure storage");

  for (const std::string& blob : {std::string("abc"), std::string("\x3D\xD8", 2), std::string("a\0\x00\xDC", 4)}) {
    write_raw(blob);  // an odd byte count, a lone high surrogate, a lone low surrogate
    auto read = shell::get_api_key();
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error(), "Password cannot be UTF-8 encoded");
  }
}

TEST_F(CredentialWin, KeysBeyond2560Utf16BytesAreRefusedBeforeTheStore) {
  const std::string limit(1280, 'k');
  ASSERT_TRUE(shell::set_api_key(limit).ok());
  EXPECT_EQ(shell::get_api_key().value(), limit);

  const std::string refusal = "Attribute 'password' is longer than platform limit of 2560 chars";
  const std::string emoji = "\xF0\x9F\x94\x91";  // two UTF-16 units
  for (const std::string& key : {std::string(1281, 'k'), std::string(1279, 'k') + emoji}) {
    auto stored = shell::set_api_key(key);
    ASSERT_FALSE(stored.ok());
    EXPECT_EQ(stored.error(), refusal);
  }
  EXPECT_EQ(shell::get_api_key().value(), limit);  // the earlier key stays
  EXPECT_TRUE(shell::set_api_key(std::string(1278, 'k') + emoji).ok());
}

}  // namespace
}  // namespace yx::os
