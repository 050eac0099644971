// Lookup and decompression of the embedded asset table (src/platform/asset_table.h). Compiled
// into yx_assets together with the table that tools/embed generates.
#include <brotli/decode.h>

#include <algorithm>

#include "platform/asset_table.h"

namespace yx::platform {

const AssetEntry* find_asset(const AssetTable& table, std::string_view key) {
  const AssetEntry* end = table.entries + table.entry_count;
  const AssetEntry* hit = std::lower_bound(table.entries, end, key,
                                           [](const AssetEntry& e, std::string_view k) { return e.key < k; });
  return hit != end && hit->key == key ? hit : nullptr;
}

std::optional<std::string> decompress_asset(const AssetEntry& entry) {
  // One spare byte: a stream that decodes to more than raw_size shows as a size mismatch
  // instead of passing as a cut copy.
  std::string out(entry.raw_size + 1, '\0');
  std::size_t decoded = out.size();
  const BrotliDecoderResult result = BrotliDecoderDecompress(
      entry.size, entry.data, &decoded, reinterpret_cast<uint8_t*>(out.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != entry.raw_size) return std::nullopt;
  out.resize(decoded);
  return out;
}

}  // namespace yx::platform
