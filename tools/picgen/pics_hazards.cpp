// The hazards' surfaces: rippling water, frosted ice, the turret's warning stripes.
#include <cmath>

#include "tools/picgen/pictures.h"

namespace picgen {

namespace {

constexpr float kTau = 6.2831853f;

// White highlights on clear: the material's blue shows through, so the pool stays see-through.
Canvas waterRipple() {
  const int n = 256;
  Canvas c(n, n, {1, 1, 1, 0});
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      float u = x / float(n), v = y / float(n);
      float warp = tileNoise(u, v, 4, 11) * 0.6f;
      float wave = std::sin((v * 6 + warp) * kTau) * 0.5f + 0.5f;
      float glint = std::pow(wave, 12.0f) * (0.4f + 0.6f * tileNoise(u, v, 8, 12));
      c.set(x, y, {1, 1, 1, 0.85f - 0.25f * tileNoise(u, v, 6, 13) + glint * 0.15f});
      if (glint > 0.05f) c.set(x, y, mix(c.at(x, y), {1, 1, 1, 1}, std::fmin(glint * 1.5f, 1.0f)));
    }
  return c;
}

// Pale frost with a few cracks, tileable.
Canvas iceFrost() {
  const int n = 256;
  Canvas c(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      float u = x / float(n), v = y / float(n);
      float f = 0.82f + 0.18f * tileNoise(u, v, 8, 21) - 0.08f * tileNoise(u, v, 32, 22);
      c.set(x, y, {f, f, f, 1});
    }
  const Rgba crack = withAlpha(hex("#FFFFFF"), 0.9f), shade = withAlpha(hex("#7FB6D6"), 0.6f);
  const float cracks[][4] = {{20, 40, 120, 90},   {120, 90, 200, 60},   {120, 90, 150, 200},
                             {60, 180, 150, 200}, {150, 200, 240, 230}, {200, 60, 236, 20}};
  for (const auto& k : cracks) {
    c.line(k[0] + 1.5f, k[1] - 1.5f, k[2] + 1.5f, k[3] - 1.5f, 2.5f, shade);
    c.line(k[0], k[1], k[2], k[3], 2.0f, crack);
  }
  return c;
}

// Yellow and black warning stripes at 45 degrees, tileable.
Canvas hazardStripes() {
  const int n = 128;
  Canvas c(n, n);
  const Rgba yellow = hex("#F2C21B"), black = hex("#1E2228");
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) c.set(x, y, ((x + y) / 32) % 2 ? black : yellow);
  return c;
}

}  // namespace

std::vector<Picture> hazardPictures() {
  return {
      {"Pictures/water_ripple", waterRipple},
      {"Pictures/ice_frost", iceFrost},
      {"Pictures/hazard_stripes", hazardStripes},
  };
}

}  // namespace picgen
