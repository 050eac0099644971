/*
 * Walks a model file once from front to back and refuses it at the first field out of bounds.
 * check_model_file opens and measures the file, then passes one BoundedReader through the header,
 * mel filter, vocabulary and tensor checks. Each check leaves the reader where the next one
 * starts, so their order is the file's layout and must not change. The header check also fills the
 * hyper-parameters from which the later checks take their expected sizes and the tensor count.
 */
#include "dictation/model_check.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "os/os_error.h"
#include "ggml.h"

namespace yx::dictation {
namespace {

constexpr std::uint32_t kMagic = 0x67676d6c;  // "ggml"
// Comes to 201, the bins a 400-point transform of real input yields; the second mel filter
// dimension must equal it.
constexpr std::int32_t kFftBins = 1 + 400 / 2;
constexpr std::int32_t kMaxLayers = 64;
// Tested before the token string is resized, so a corrupt 32-bit length cannot ask for gigabytes
// of memory.
constexpr std::uint32_t kMaxTokenBytes = 1024;
constexpr std::int32_t kMaxTensorName = 256;

Failure damaged(const char* what) { return fail(std::string("the model file is damaged: ") + what); }

// Bounded reader over one open file: every read and skip is checked against the file's size, so a
// count read from the file can never move past its end.
class BoundedReader {
 public:
  BoundedReader(std::FILE* f, std::int64_t size) : f_(f), size_(size) {}

  std::int64_t left() const { return size_ - pos_; }
  bool at_end() const { return pos_ >= size_; }

  // The position moves only after a complete read. A length of 0 succeeds, which lets an empty
  // vocabulary entry pass.
  bool read(void* out, std::int64_t n) {
    if (n < 0 || n > left()) return false;
    if (std::fread(out, 1, static_cast<std::size_t>(n), f_) != static_cast<std::size_t>(n)) return false;
    pos_ += n;
    return true;
  }

  // fseeko accepts a position beyond the end of a file, so the comparison with left() is what
  // detects missing data here.
  bool skip(std::int64_t n) {
    if (n < 0 || n > left()) return false;
    pos_ += n;
    return fseeko(f_, pos_, SEEK_SET) == 0;
  }

  template <class T>
  bool read_value(T& out) { return read(&out, sizeof out); }

 private:
  std::FILE* f_;
  std::int64_t size_;
  std::int64_t pos_ = 0;
};

// Weight types that ggml_ftype_to_ggml_type maps; any other value makes it abort. All-f32 (0) is
// refused too: it loads, but the first encode aborts because the convolution needs f16.
bool known_ftype(std::int32_t ftype) {
  // The upper bound is a named type, so a weight type that ggml numbers above it stays refused
  // until this line is raised.
  return ftype > GGML_FTYPE_ALL_F32 && ftype != GGML_FTYPE_MOSTLY_Q4_1_SOME_F16 &&
         ftype != 5 && ftype != 6 && ftype <= GGML_FTYPE_MOSTLY_Q1_0;
}

// Fills `hp` in file order for the caller too, which later uses hp[0] (vocabulary), hp[4] and
// hp[8] (layers) and hp[9] (mel bins) by position.
Status check_header(BoundedReader& in, std::int32_t (&hp)[11]) {
  std::uint32_t magic = 0;
  if (!in.read_value(magic) || magic != kMagic) return damaged("not a whisper model (bad magic)");
  if (!in.read(hp, sizeof hp)) return damaged("truncated header");
  const auto [n_vocab, a_ctx, a_state, a_head, a_layer, t_ctx, t_state, t_head, t_layer, n_mels, ftype] = hp;
  if (n_vocab < 51864 || n_vocab > 51866) return damaged("unexpected vocabulary size");
  if (a_ctx <= 0 || a_ctx > 1500 || t_ctx <= 0 || t_ctx > 448) return damaged("context length out of range");
  // The head counts are tested for being positive before they divide, or a 0 would be a division
  // by zero. A state of 384 with 6 heads passes (64 each); with 7 it is refused.
  if (a_state <= 0 || a_state != t_state || a_head <= 0 || t_head <= 0 || a_state % a_head != 0 ||
      t_state % t_head != 0)
    return damaged("inconsistent state size or head count");
  if (a_layer <= 0 || a_layer > kMaxLayers || t_layer <= 0 || t_layer > kMaxLayers)
    return damaged("layer count out of range");
  if (n_mels != 80 && n_mels != 128) return damaged("unexpected mel bin count");
  // ggml adds the quantization version times 1000 to the weight type, so 2007 is judged as type 7,
  // while 1000 comes down to 0 and is refused.
  if (ftype < 0 || !known_ftype(ftype % 1000)) return damaged("unknown weight type");
  return {};
}

Status check_mel_filters(BoundedReader& in, std::int32_t n_mels) {
  std::int32_t dims[2];
  if (!in.read(dims, sizeof dims)) return damaged("truncated mel filters");
  // Matching both dimensions first keeps the skip below small and positive: 80 bins give 4 * 80 *
  // 201 = 64,320 bytes.
  if (dims[0] != n_mels || dims[1] != kFftBins) return damaged("mel filter size does not match the header");
  if (!in.skip(std::int64_t{4} * dims[0] * dims[1])) return damaged("truncated mel filters");
  return {};
}

Status check_vocabulary(BoundedReader& in, std::int32_t n_vocab) {
  std::int32_t count = 0;
  if (!in.read_value(count) || count < 0 || count > n_vocab) return damaged("bad vocabulary count");
  bool has_space = false;
  std::string token;
  for (std::int32_t i = 0; i < count; ++i) {
    std::uint32_t len = 0;
    if (!in.read_value(len) || len > kMaxTokenBytes) return damaged("bad vocabulary entry");
    token.resize(len);
    if (!in.read(token.data(), len)) return damaged("truncated vocabulary");
    has_space |= token == " ";
  }
  // The decoder looks the blank token up unconditionally and throws when it is missing.
  if (!has_space) return damaged("the vocabulary lacks the blank token");
  return {};
}

// The loop ends only at the exact end of the file, so stray bytes after the last tensor are parsed
// as another header and refused.
Status check_tensors(BoundedReader& in, std::int64_t expected) {
  std::int64_t count = 0;
  while (!in.at_end()) {
    std::int32_t head[3];
    if (!in.read(head, sizeof head)) return damaged("truncated tensor header");
    const auto [n_dims, name_len, type] = head;
    if (n_dims < 1 || n_dims > 3 || name_len < 1 || name_len > kMaxTensorName)
      return damaged("bad tensor header");
    // Both sizes are divisors below, and the range test must come first because ggml looks them up
    // by type number.
    if (type < 0 || type >= GGML_TYPE_COUNT || ggml_type_size(static_cast<ggml_type>(type)) == 0 ||
        ggml_blck_size(static_cast<ggml_type>(type)) <= 0)
      return damaged("unknown tensor type");
    std::int32_t ne[3] = {1, 1, 1};
    if (!in.read(ne, std::int64_t{4} * n_dims)) return damaged("truncated tensor header");
    const std::int64_t block = ggml_blck_size(static_cast<ggml_type>(type));
    const std::int64_t block_bytes = static_cast<std::int64_t>(ggml_type_size(static_cast<ggml_type>(type)));
    // Count elements with a ceiling that keeps the product far from overflow: no tensor can hold
    // more elements than the bytes left in the file allow.
    const std::int64_t max_elements = in.left() / block_bytes * block;
    std::int64_t elements = 1;
    // With 64 bytes left and a 2-byte type the ceiling is 32 elements: 8 x 4 passes, 8 x 5 stops
    // at 40. left() still counts the name, so the skip below makes the exact test.
    for (int i = 0; i < n_dims; ++i) {
      if (ne[i] <= 0) return damaged("bad tensor dimensions");
      elements *= ne[i];
      if (elements > max_elements) return damaged("truncated tensor data");
    }
    // A whole number of blocks per row makes the division in the skip exact. With blocks of 32
    // elements in 18 bytes, 384 x 384 is 4,608 blocks or 82,944 bytes.
    if (ne[0] % block != 0) return damaged("tensor rows are not whole blocks");
    if (!in.skip(name_len) || !in.skip(elements / block * block_bytes)) return damaged("truncated tensor data");
    if (++count > expected) return damaged("more tensors than the model calls for");
  }
  if (count != expected) return damaged("missing tensors");
  return {};
}

}  // namespace

Status check_model_file(const std::filesystem::path& path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!f) return os::last_os_failure();
  if (fseeko(f.get(), 0, SEEK_END) != 0) return os::last_os_failure();
  const std::int64_t size = ftello(f.get());
  // The rewind is needed because BoundedReader counts from 0 and reads wherever the stream stands.
  if (size < 0 || fseeko(f.get(), 0, SEEK_SET) != 0) return os::last_os_failure();

  BoundedReader in(f.get(), size);
  std::int32_t hp[11];
  if (auto s = check_header(in, hp); !s) return s;
  if (auto s = check_mel_filters(in, hp[9]); !s) return s;
  if (auto s = check_vocabulary(in, hp[0]); !s) return s;
  // Encoder: 7 shared tensors + 15 per layer; decoder: 4 shared + 24 per layer.
  const std::int64_t expected = 7 + 15 * std::int64_t{hp[4]} + 4 + 24 * std::int64_t{hp[8]};
  if (auto s = check_tensors(in, expected); !s) return s;
  if (std::ferror(f.get())) return os::os_failure(EIO);
  return {};
}

}  // namespace yx::dictation
