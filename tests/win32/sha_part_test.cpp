// SHA-256 and the download's temporary file on Win32.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>

#include "os/os_error.h"
#include "os/file_ops.h"
#include "os/sha256.h"
#include "support/temp_dir.h"

namespace yx::os {
namespace {

using test::read_file;
using test::TempDir;
using test::write_file;

// Two digits for each byte, with the leading zero kept: 0x0a gives "0a". The buffer's third
// character is for the terminating NUL.
std::string hex(const Sha256::Digest& digest) {
  std::string out;
  char byte[3];
  for (std::uint8_t b : digest) {
    std::snprintf(byte, sizeof byte, "%02x", b);
    out += byte;
  }
  return out;
}

std::span<const std::byte> bytes_of(std::string_view text) { return std::as_bytes(std::span(text.data(), text.size())); }

TEST(Sha256Win, MatchesTheStandardVectorsFedInPieces) {
  // Finishing without any update must give the digest of empty input.
  Sha256 empty;
  EXPECT_EQ(hex(empty.finish()), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  Sha256 abc;
  abc.update(bytes_of("a"));
  // An empty piece between two others must leave the digest unchanged.
  abc.update(bytes_of(""));
  abc.update(bytes_of("bc"));
  EXPECT_EQ(hex(abc.finish()), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  Sha256 million;
  const std::string chunk(1000, 'a');
  // A thousand pieces of 1000 bytes make the million. SHA-256 works in blocks of 64, and 1000 is
  // 15 * 64 + 40, so pieces end inside a block and the remainder has to be carried over.
  for (int i = 0; i < 1000; ++i) million.update(bytes_of(chunk));
  EXPECT_EQ(hex(million.finish()), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

// Follows a download's order: create, write, flush, close, then replace. The file is closed before
// it is moved, because Windows can refuse to rename a file that is still open.
TEST(PartFileWin, StartsFreshWritesAndReplacesTheTarget) {
  TempDir dir{"yx-part"};
  write_file(dir / L"ggml-tiny.part", "leftover of an earlier download");
  write_file(dir / L"ggml-tiny.bin", "old model");
  {
    auto part = PartFile::create(dir / L"ggml-tiny.part");
    ASSERT_TRUE(part.ok()) << part.error();
    ASSERT_TRUE(part->write_all(bytes_of("new ")).ok());
    ASSERT_TRUE(part->write_all(bytes_of(std::string(100'000, 'm'))).ok());
    ASSERT_TRUE(part->flush().ok());
    part->close();
  }
  // The file outlives its PartFile, and nothing of the leftover text remains in front of or behind
  // the new bytes.
  EXPECT_EQ(read_file(dir / L"ggml-tiny.part"), "new " + std::string(100'000, 'm'));
  ASSERT_TRUE(replace_file(dir / L"ggml-tiny.part", dir / L"ggml-tiny.bin").ok());
  // 4 bytes of "new " and 100,000 of filler.
  EXPECT_EQ(read_file(dir / L"ggml-tiny.bin").size(), 100'004u);
  EXPECT_FALSE(std::filesystem::exists(dir / L"ggml-tiny.part"));

  // The part was consumed by the move, so a second replace has no source.
  auto missing = replace_file(dir / L"ggml-tiny.part", dir / L"ggml-tiny.bin");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), os_error_text(ERROR_FILE_NOT_FOUND));
  // Parent folders are not created for the caller: an absent one gives the path error, not the
  // file error.
  auto no_folder = PartFile::create(dir / L"no-folder" / L"x.part");
  ASSERT_FALSE(no_folder.ok());
  EXPECT_EQ(no_folder.error(), os_error_text(ERROR_PATH_NOT_FOUND));

  remove_file_quietly(dir / L"ggml-tiny.bin");
  // The second call finds nothing to remove and must pass without complaint.
  remove_file_quietly(dir / L"ggml-tiny.bin");
  EXPECT_FALSE(std::filesystem::exists(dir / L"ggml-tiny.bin"));
}

}  // namespace
}  // namespace yx::os
