// The AI key in a real Secret Service (gnome-keyring in a private session, unlocked).
#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include "shell/shell_commands.h"

namespace yx::shell {
namespace {

// How many items the keyring holds for the key's entry.
int stored_items() {
  GError* error = nullptr;
  GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
  g_hash_table_insert(attributes, const_cast<char*>("service"), const_cast<char*>("Vorlane"));
  g_hash_table_insert(attributes, const_cast<char*>("account"), const_cast<char*>("openrouter"));
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
  EXPECT_EQ(error, nullptr);
  GList* items = secret_service_search_sync(service, nullptr, attributes, SECRET_SEARCH_ALL, nullptr, &error);
  EXPECT_EQ(error, nullptr);
  int n = static_cast<int>(g_list_length(items));
  g_list_free_full(items, g_object_unref);
  g_object_unref(service);
  g_hash_table_unref(attributes);
  return n;
}

TEST(ApiKey, StoreReadOverwriteInTheSecretService) {
  auto missing = get_api_key();
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "No matching entry found in secure storage");

  const std::string first = "  sk-or-v1-0123456789abcdef  ";  // surrounding blanks are kept
  ASSERT_TRUE(set_api_key(first).ok());
  EXPECT_EQ(*get_api_key(), first);

  const std::string second = "sk-or-v1-é✓😀";
  ASSERT_TRUE(set_api_key(second).ok());
  EXPECT_EQ(*get_api_key(), second);
  EXPECT_EQ(stored_items(), 1);  // replaced, not added
}

TEST(ApiKey, LongestKeyFitsAndOneMoreIsRefused) {
  std::string longest;  // 640 characters beyond the basic plane = 1,280 UTF-16 code units
  for (int i = 0; i < 640; ++i) longest += "\xF0\x9F\x98\x80";
  ASSERT_TRUE(set_api_key(longest).ok());
  EXPECT_EQ(*get_api_key(), longest);

  auto refused = set_api_key(longest + "a");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "Attribute 'password' is longer than platform limit of 2560 chars");
  EXPECT_EQ(*get_api_key(), longest);  // the stored key is untouched
}

TEST(ApiKey, ASecretThatIsNotTextIsRefused) {
  // Written by another client under the same entry: bytes that are not UTF-8.
  static const SecretSchema schema = {"app.yoxel.vorlane.Credential",
                                      SECRET_SCHEMA_NONE,
                                      {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  SecretValue* value = secret_value_new("sk-\xff\xfe", 5, "application/octet-stream");
  GError* error = nullptr;
  ASSERT_TRUE(secret_password_store_binary_sync(&schema, SECRET_COLLECTION_DEFAULT, "openrouter.Vorlane", value,
                                                nullptr, &error, "service", "Vorlane", "account", "openrouter",
                                                nullptr));
  secret_value_unref(value);
  auto read = get_api_key();
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error(), "Password cannot be UTF-8 encoded");

  ASSERT_TRUE(set_api_key("sk-text-again").ok());
  EXPECT_EQ(*get_api_key(), "sk-text-again");
}

}  // namespace
}  // namespace yx::shell
