/*
 * Pins the text rules behind backup names: a label is reduced to lower-case ASCII letters, digits
 * and "-", names are put together from a version or from a label and a number, and a path is
 * turned into valid UTF-8.
 */
#include "backup/backup_names.h"

#include <gtest/gtest.h>

#include "backup/copy_verified.h"

namespace yx::backup {
namespace {

TEST(SanitizeBackupLabel, MapsEveryCharacterToOneSafeByte) {
  // The literal before "code" is split because the c would otherwise be read as a further hex
  // digit of \xAF. The NUL is appended as a std::string because a plain literal would end at it.
  const std::pair<std::string, std::string> cases[] = {
      {"Pre Sync_2!", "pre-sync-2-"},
      {"pre-account-switch", "pre-account-switch"},
      {"\xC3\x9Cn\xC3\xAF" "code", "-n-code"},             // Ünïcode: two-byte letters
      {"\xE2\x82\xAC\xF0\x9F\x98\x80", "--"},              // a three- and a four-byte character
      {"", ""},
      {"a..b//c\\\\d", "a--b--c--d"},                      // no merging of repeated "-"
      {"  x  ", "--x--"},                                  // no trimming
      {"tab\there\nnul" + std::string(1, '\0'), "tab-here-nul-"},
      {"\xFF\xC3", "--"},                                  // malformed bytes: one "-" each
      {"\xED\xA0\x80", "---"},                             // an encoded surrogate is malformed
      {"ZzAa09-", "zzaa09-"},
  };
  for (const auto& [label, cleaned] : cases) EXPECT_EQ(sanitize_backup_label(label), cleaned) << label;
  EXPECT_EQ(sanitize_backup_label(std::string(1000, 'Q')), std::string(1000, 'q'));
}

TEST(BackupNames, FollowTheirTemplates) {
  EXPECT_EQ(version_backup_name(14), "vorlane.pre-v14.bak");
  EXPECT_EQ(labelled_backup_name("pre-sync-fresh", 1700000000), "vorlane.pre-sync-fresh-1700000000.bak");
  EXPECT_EQ(wal_path("vorlane.db"), "vorlane.db-wal");
  EXPECT_EQ(wal_path("/home/u/app/vorlane.pre-v14.bak"), "/home/u/app/vorlane.pre-v14.bak-wal");
}

TEST(PathText, KeepsUtf8AndReplacesMalformedBytes) {
  EXPECT_EQ(path_text("/home/\xC3\xBC/vorlane.pre-v1.bak"), "/home/\xC3\xBC/vorlane.pre-v1.bak");
  // A lone \xE9 is not valid UTF-8 and becomes U+FFFD, the bytes EF BF BD.
  EXPECT_EQ(path_text("/home/caf\xE9/x.bak"), "/home/caf\xEF\xBF\xBD/x.bak");
}

}  // namespace
}  // namespace yx::backup
