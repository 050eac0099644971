// yx_embed <dist-dir> <out.cpp>
// Turns the front end's build output into the C++ source of the embedded asset table.
#include <cstdio>

#include "embed/asset_bundle.h"
#include "embed/table_source.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: yx_embed <dist-dir> <out.cpp>\n");
    return 2;
  }
  auto bundle = yx::embed::bundle_dist(argv[1]);
  if (!bundle) {
    std::fprintf(stderr, "yx_embed: %s\n", bundle.error().c_str());
    return 1;
  }
  if (auto written = yx::embed::write_file_replacing(argv[2], yx::embed::table_source(*bundle)); !written) {
    std::fprintf(stderr, "yx_embed: %s\n", written.error().c_str());
    return 1;
  }
  return 0;
}
