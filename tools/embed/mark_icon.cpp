#include "embed/mark_icon.h"

#include <algorithm>
#include <cmath>

namespace yx::embed {
namespace {

// The mark's geometry in its own 233 x 233 units; web/public/yoxel-mark.svg draws the same shapes.
constexpr double kSide = 233.0;
constexpr double kSquareRadius = 48.0;
constexpr double kArchLeft = 44.0, kArchRight = 189.0;      // 145 wide
constexpr double kLegThickness = 47.0;
constexpr double kBaseline = 204.0;                          // 29 above the bottom edge
constexpr double kArchCentreX = (kArchLeft + kArchRight) / 2;
constexpr double kArchOuterRadius = (kArchRight - kArchLeft) / 2;
constexpr double kArchCentreY = 21.0 + kArchOuterRadius;     // the arch's top is 21 below the top
constexpr double kArchInnerRadius = kArchOuterRadius - kLegThickness;
constexpr double kBarWidth = 34.0, kBarHeight = 55.0, kBarRadius = 4.0;

struct Rgb {
  unsigned char r, g, b;
};
constexpr Rgb kPlum{0x49, 0x12, 0x38};
constexpr Rgb kCream{0xff, 0xf1, 0xe9};
constexpr Rgb kCoral{0xff, 0x74, 0x58};

bool in_rounded_rect(double x, double y, double left, double top, double width, double height,
                     double radius) {
  if (x < left || x > left + width || y < top || y > top + height) return false;
  const double dx = std::max({left + radius - x, 0.0, x - (left + width - radius)});
  const double dy = std::max({top + radius - y, 0.0, y - (top + height - radius)});
  return dx * dx + dy * dy <= radius * radius;
}

// A U upside down: straight sides from the baseline up to the centre line, a half disc above it.
bool in_upturned_u(double x, double y, double half_width) {
  if (y > kBaseline || std::abs(x - kArchCentreX) > half_width) return false;
  if (y >= kArchCentreY) return true;
  return std::hypot(x - kArchCentreX, y - kArchCentreY) <= half_width;
}

bool in_arch(double x, double y) {
  return in_upturned_u(x, y, kArchOuterRadius) && !in_upturned_u(x, y, kArchInnerRadius);
}

bool in_bar(double x, double y) {
  return in_rounded_rect(x, y, kArchCentreX - kBarWidth / 2, kBaseline - kBarHeight, kBarWidth,
                         kBarHeight, kBarRadius);
}

// The colour at a point of the mark, or nullptr outside its rounded square.
const Rgb* colour_at(double x, double y) {
  if (in_bar(x, y)) return &kCoral;
  if (in_arch(x, y)) return &kCream;
  if (in_rounded_rect(x, y, 0, 0, kSide, kSide, kSquareRadius)) return &kPlum;
  return nullptr;
}

}  // namespace

std::array<unsigned char, kIconBytes> rasterize_mark_icon() {
  constexpr int kSamples = 8;  // per pixel and axis
  constexpr double kScale = kSide / kIconSide;
  std::array<unsigned char, kIconBytes> pixels{};
  for (int py = 0; py < kIconSide; ++py) {
    for (int px = 0; px < kIconSide; ++px) {
      double r = 0, g = 0, b = 0;
      int covered = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const double x = (px + (sx + 0.5) / kSamples) * kScale;
          const double y = (py + (sy + 0.5) / kSamples) * kScale;
          if (const Rgb* c = colour_at(x, y)) {
            r += c->r, g += c->g, b += c->b;
            ++covered;
          }
        }
      }
      unsigned char* out = &pixels[(std::size_t{unsigned(py)} * kIconSide + unsigned(px)) * 4];
      if (covered == 0) continue;  // fully transparent
      out[0] = static_cast<unsigned char>(std::lround(r / covered));
      out[1] = static_cast<unsigned char>(std::lround(g / covered));
      out[2] = static_cast<unsigned char>(std::lround(b / covered));
      out[3] = static_cast<unsigned char>(std::lround(255.0 * covered / (kSamples * kSamples)));
    }
  }
  return pixels;
}

}  // namespace yx::embed
