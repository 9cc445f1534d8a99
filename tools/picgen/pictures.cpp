/*
 * Paints the beam's textures, the wood, the UI pieces, the guide hints and the hero portraits, and
 * joins them with the other groups' lists into one. Building that list draws nothing: a canvas
 * comes into being when an entry's draw function is called. The painters here share only constants
 * and pure helpers, and the noise has fixed seeds, so entries can be drawn in any order with the
 * same result. Within a painter, order matters, since later shapes cover earlier ones. Coordinates
 * are pixels with y growing upward.
 */
#include "tools/picgen/pictures.h"

#include <cmath>
#include <cstdint>

#include "tools/picgen/palette.h"

namespace picgen {

namespace {

constexpr float kPi = 3.14159265f;
const Rgba kWhite{1, 1, 1, 1};
const Rgba kInk = hex("#263238");

// Hashes a grid point to a repeatable value in 0..1. The casts come before the multiplications
// because unsigned overflow wraps, while signed overflow would be undefined.
float lattice(int x, int y, unsigned seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return static_cast<float>(h & 0xffffu) / 65535.0f;
}

// The slope is zero at both 0 and 1, so neighbouring noise cells meet without a crease; 0.25 gives
// about 0.156.
float smooth(float t) {
  return t * t * (3 - 2 * t);
}

// --- beam ---

// The beam's core along u, fading across v: a white core with a soft glow, tinted by the
// material's colour (additive).
Canvas beamMain() {
  Canvas c(128, 32);
  for (int y = 0; y < c.height(); ++y) {
    float v = (y + 0.5f) / c.height() - 0.5f;
    float core = std::exp(-v * v / (2 * 0.06f * 0.06f));
    float glow = std::exp(-v * v / (2 * 0.2f * 0.2f)) * 0.55f;
    // Near the middle the sum passes 1 (about 0.97 + 0.55), so it is clamped there, which makes
    // the flat white core. On the outermost rows only about 0.03 of glow is left.
    float k = std::min(1.0f, core + glow);
    for (int x = 0; x < c.width(); ++x) c.set(x, y, {k, k, k, k});
  }
  return c;
}

Canvas beamNoise() {
  Canvas c(128, 128);
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x) {
      float u = (x + 0.5f) / c.width(), v = (y + 0.5f) / c.height();
      // The weights add up to 1, which keeps n in 0..1. Each layer has a whole number of cells, so
      // the sum still tiles, and its own seed, so the layers don't repeat one another's pattern.
      float n = 0.5f * tileNoise(u, v, 4, 1) + 0.3f * tileNoise(u, v, 8, 2) +
                0.2f * tileNoise(u, v, 16, 3);
      c.set(x, y, {n, n, n, 1});
    }
  return c;
}

// Warm wood planks for draggable pieces: grain along x, plank seams across.
Canvas wood() {
  Canvas c(128, 128);
  Rgba light = hex("#E0A45C"), dark = hex("#A86A2C");
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x) {
      float u = (x + 0.5f) / c.width(), v = (y + 0.5f) / c.height();
      // Nine whole waves fit the height and the noise that bends them is periodic, so the grain
      // joins up at the edges. A fractional count would show a break.
      float grain = 0.5f + 0.5f * std::sin((v * 9 + 0.6f * tileNoise(u, v, 4, 7)) * 2 * kPi);
      float t = 0.25f + 0.45f * grain + 0.2f * tileNoise(u, v, 16, 9);
      Rgba p = mix(light, dark, std::min(1.0f, t));
      // Seams fall on rows 0-1, 43-44 and 86-87, giving three planks. The next would start at row
      // 129, outside the picture, so when tiled the seam at row 0 closes the top plank.
      if (y % 43 < 2) p = mix(p, hex("#6B3E16"), 0.7f);  // seams between planks
      c.set(x, y, p);
    }
  return c;
}

// --- UI pieces ---

Canvas panel() {
  Canvas c(96, 96);
  c.roundRect(0, 0, 96, 96, 28, hex("#5D4037"));
  c.roundRectGradient(5, 5, 91, 91, 24, hex("#FFF3D6"), hex("#FFFBF0"));
  return c;
}

Canvas button(const char* bottom, const char* top) {
  Canvas c(96, 96);
  c.roundRect(0, 0, 96, 96, 30, withAlpha(hex("#000000"), 0.25f));
  // The face starts 6 pixels up, leaving the translucent black plate visible below it as a shadow.
  c.roundRectGradient(0, 6, 96, 96, 30, hex(bottom), hex(top));
  c.roundRect(10, 70, 86, 86, 8, withAlpha(kWhite, 0.25f));
  return c;
}

Canvas toolSlot() {
  Canvas c(96, 96);
  c.roundRect(0, 0, 96, 96, 24, withAlpha(hex("#1B2A3A"), 0.85f));
  c.roundRect(4, 4, 92, 92, 20, withAlpha(hex("#35506B"), 0.9f));
  return c;
}

Canvas selectRing() {
  Canvas c(96, 96);
  c.roundRect(0, 0, 96, 96, 26, hex("#FFD23F"));
  // Punch the middle out so only the frame stays.
  for (int y = 10; y < 86; ++y)
    for (int x = 10; x < 86; ++x) c.set(x, y, {0, 0, 0, 0});
  return c;
}

Canvas lockMask() {
  Canvas c(160, 160);
  c.roundRect(0, 0, 160, 160, 36, withAlpha(hex("#10161D"), 0.72f));
  Rgba gold = hex("#F2B705");
  c.ring(80, 92, 22, 10, gold);
  // Clears the ring's lower half to leave the shackle's arch. The body has to be drawn afterwards,
  // as it reaches up to row 84 and would lose its upper part here.
  for (int y = 60; y < 92; ++y)
    for (int x = 50; x < 110; ++x) c.set(x, y, {0, 0, 0, 0});
  c.roundRect(52, 34, 108, 84, 8, gold);
  c.circle(80, 62, 7, hex("#10161D"));
  c.line(80, 62, 80, 46, 6, hex("#10161D"));
  return c;
}

Canvas iconMove() {
  Canvas c(160, 160);
  Rgba col = hex("#FFFFFF");
  c.line(80, 28, 80, 132, 12, col);
  c.line(28, 80, 132, 80, 12, col);
  c.triangle(80, 150, 62, 124, 98, 124, col);
  c.triangle(80, 10, 62, 36, 98, 36, col);
  c.triangle(10, 80, 36, 62, 36, 98, col);
  c.triangle(150, 80, 124, 62, 124, 98, col);
  c.circle(80, 80, 16, hex("#FFB74D"));
  return c;
}

Canvas iconScale() {
  Canvas c(160, 160);
  Rgba col = kWhite;
  c.roundRect(56, 56, 104, 104, 6, hex("#FFB74D"));
  // Arrows from the corners inward: the object shrinks.
  auto arrow = [&](float x0, float y0, float x1, float y1) {
    c.line(x0, y0, x1, y1, 10, col);
    // Normalised, so the head has the same size whatever the shaft's length; the two ends must
    // differ or this divides by zero. From (16, 16) to (40, 40) the tip lands near (48.5, 48.5),
    // short of the box's corner at 56.
    float dx = x1 - x0, dy = y1 - y0, len = std::hypot(dx, dy);
    dx /= len;
    dy /= len;
    float px = -dy, py = dx;
    c.triangle(x1 + dx * 12, y1 + dy * 12, x1 + px * 12, y1 + py * 12, x1 - px * 12, y1 - py * 12,
               col);
  };
  arrow(16, 16, 40, 40);
  arrow(144, 16, 120, 40);
  arrow(16, 144, 40, 120);
  arrow(144, 144, 120, 120);
  return c;
}

Canvas iconIce() {
  Canvas c(160, 160);
  Rgba col = hex("#BDF0FF");
  for (int i = 0; i < 6; ++i) {
    float a = i * kPi / 3;
    float ex = 80 + std::cos(a) * 64, ey = 80 + std::sin(a) * 64;
    c.line(80, 80, ex, ey, 10, col);
    // Two pairs of barbs per arm, about 35 and 51 pixels from the centre, each leaning outward at
    // 45 degrees to the arm.
    for (float t : {0.55f, 0.8f}) {
      float mx = 80 + std::cos(a) * 64 * t, my = 80 + std::sin(a) * 64 * t;
      for (float s : {-1.0f, 1.0f}) {
        float b = a + s * kPi / 4;
        c.line(mx, my, mx + std::cos(b) * 18, my + std::sin(b) * 18, 7, col);
      }
    }
  }
  c.circle(80, 80, 12, kWhite);
  return c;
}

Canvas iconDraw() {
  Canvas c(160, 160);
  c.line(40, 40, 120, 120, 30, hex("#FFB74D"));
  c.line(112, 112, 128, 128, 30, hex("#E57373"));
  c.triangle(22, 22, 52, 30, 30, 52, hex("#FFE0B2"));
  c.triangle(22, 22, 32, 25, 25, 32, kInk);
  c.line(30, 140, 90, 140, 8, kWhite);
  return c;
}

Canvas iconSkip() {
  Canvas c(128, 128);
  c.triangle(24, 24, 24, 104, 70, 64, kWhite);
  c.triangle(60, 24, 60, 104, 106, 64, kWhite);
  return c;
}

Canvas iconReplay() {
  Canvas c(128, 128);
  // Three quarters of a circle and an arrow head at its end.
  for (int i = 0; i < 270; i += 3) {
    float a0 = (90 + i) * kPi / 180, a1 = (90 + i + 3) * kPi / 180;
    c.line(64 + std::cos(a0) * 38, 64 + std::sin(a0) * 38, 64 + std::cos(a1) * 38,
           64 + std::sin(a1) * 38, 12, kWhite);
  }
  c.triangle(64, 84, 64, 124, 94, 104, kWhite);
  return c;
}

Canvas iconVideo() {
  Canvas c(96, 64);
  c.roundRect(4, 8, 64, 56, 10, hex("#FFFFFF"));
  c.triangle(62, 32, 92, 12, 92, 52, hex("#FFFFFF"));
  c.triangle(26, 20, 26, 44, 46, 32, hex("#E53935"));
  return c;
}

Canvas coin() {
  Canvas c(96, 96);
  // Sits 4 pixels lower than the face, so its lower edge shows as the coin's thickness.
  c.circle(48, 46, 44, hex("#C77C02"));
  c.circle(48, 50, 42, hex("#F9B233"));
  c.circle(48, 50, 32, hex("#FFD54F"));
  c.ring(48, 50, 32, 3, hex("#C77C02"));
  c.roundRect(42, 32, 54, 68, 5, hex("#F9A825"));
  c.circle(36, 64, 6, withAlpha(kWhite, 0.7f));
  return c;
}

Canvas star() {
  Canvas c(128, 128);
  Rgba gold = hex("#FFC107");
  for (int i = 0; i < 5; ++i) {
    float a = kPi / 2 + i * 2 * kPi / 5;
    float b1 = a + kPi / 5, b0 = a - kPi / 5;
    c.triangle(64 + std::cos(a) * 60, 62 + std::sin(a) * 60, 64 + std::cos(b0) * 24,
               62 + std::sin(b0) * 24, 64 + std::cos(b1) * 24, 62 + std::sin(b1) * 24, gold);
  }
  // The five triangles leave a pentagon open in the middle, its sides about 19 pixels from the
  // centre; this disc fills it.
  c.circle(64, 62, 26, gold);
  return c;
}

// --- hints ---

// A pointing hand seen from the back of the finger, tip at the top centre.
Canvas pointer() {
  Canvas c(160, 200);
  Rgba skin = hex("#FFFFFF"), edge = hex("#37474F");
  // Drawn twice: first grown by 10 in the edge colour, then at true size on top. That leaves a rim
  // of 5 pixels around the whole outline and no lines where the parts overlap.
  auto hand = [&](Rgba col, float grow) {
    c.line(80, 184, 80, 100, 34 + grow, col);  // index finger
    c.roundRect(34 - grow / 2, 20 - grow / 2, 126 + grow / 2, 116 + grow / 2, 34, col);  // palm
    c.line(112, 104, 112, 92, 30 + grow, col);  // folded fingers
    c.line(46, 70, 22, 104, 26 + grow, col);    // thumb
  };
  hand(edge, 10);
  hand(skin, 0);
  return c;
}

Canvas arrow() {
  Canvas c(256, 96);
  Rgba col = hex("#FFEB3B"), edge = hex("#37474F");
  c.line(16, 48, 196, 48, 30, edge);
  c.triangle(176, 4, 176, 92, 252, 48, edge);
  c.line(20, 48, 192, 48, 20, col);
  c.triangle(182, 14, 182, 82, 242, 48, col);
  return c;
}

Canvas tapRing() {
  Canvas c(128, 128);
  c.ring(64, 64, 52, 10, withAlpha(hex("#FFEB3B"), 0.9f));
  c.ring(64, 64, 30, 6, withAlpha(hex("#FFEB3B"), 0.6f));
  return c;
}

// --- portraits ---

Canvas portrait(const BrushColour& b) {
  Canvas c(256, 256);
  Rgba body = hex(b.body), accent = hex(b.accent);
  c.circle(128, 128, 124, hex("#37474F"));
  // A pale skin would vanish on a pale disc: those get a slate one.
  float luminance = 0.3f * body.r + 0.59f * body.g + 0.11f * body.b;
  c.circle(128, 128, 116, luminance > 0.7f ? hex("#607D8B") : mix(body, kWhite, 0.72f));
  // Head and shoulders of the stick figure, arms up in a cheer.
  c.line(128, 150, 128, 60, 22, body);
  c.line(128, 128, 70, 176, 16, body);
  c.line(128, 128, 186, 176, 16, body);
  c.line(128, 64, 90, 14, 16, body);
  c.line(128, 64, 166, 14, 16, body);
  c.circle(128, 186, 36, body);
  c.line(94, 196, 162, 196, 10, accent);  // head band
  c.circle(116, 182, 5, kWhite);
  c.circle(140, 182, 5, kWhite);
  return c;
}

}  // namespace

// Blends the four surrounding grid values, first along x, then along y, so the result stays within
// their 0..1 range. cells must be positive, since the wrapping divides by it.
float tileNoise(float u, float v, int cells, unsigned seed) {
  float x = u * cells, y = v * cells;
  int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  float fx = smooth(x - x0), fy = smooth(y - y0);
  auto at = [&](int i, int j) {
    // The double modulo also brings negative indices into range: with 4 cells, -1 becomes 3 and 4
    // becomes 0. The last cell thus blends into the first column, which makes the noise tile.
    return lattice(((i % cells) + cells) % cells, ((j % cells) + cells) % cells, seed);
  };
  float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * fx;
  float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * fx;
  return a + (b - a) * fy;
}

std::vector<Picture> allPictures() {
  std::vector<Picture> out = {
      {"Pictures/beam_main", beamMain},
      {"Pictures/beam_noise", beamNoise},
      {"Pictures/wood", wood},
      {"UI/panel", panel},
      {"UI/button_green", [] { return button("#2E9E4F", "#5BD67D"); }},
      {"UI/button_orange", [] { return button("#E07B00", "#FFB142"); }},
      {"UI/button_blue", [] { return button("#1F63C6", "#4FA3FF"); }},
      {"UI/tool_slot", toolSlot},
      {"UI/select_ring", selectRing},
      {"UI/lock_mask", lockMask},
      {"UI/Icons/hand_move", iconMove},
      {"UI/Icons/hand_scale", iconScale},
      {"UI/Icons/hand_ice", iconIce},
      {"UI/Icons/hand_draw", iconDraw},
      {"UI/Icons/skip", iconSkip},
      {"UI/Icons/replay", iconReplay},
      {"UI/Icons/video", iconVideo},
      {"UI/coin", coin},
      {"UI/star", star},
      {"Guide/pointer", pointer},
      {"Guide/arrow", arrow},
      {"Guide/tap_ring", tapRing},
  };
  // The lambda keeps a reference to the table's element, not a copy, so the table must outlive the
  // returned pictures.
  for (const BrushColour& b : kBrushColours)
    out.push_back({std::string("ManUI/") + b.id, [&b] { return portrait(b); }});
  // Each temporary list lives until its loop ends, so its entries can be moved out. Names are not
  // checked for duplicates; a repeated one would stay in the list twice.
  for (Picture& p : adsPictures()) out.push_back(std::move(p));
  for (auto& p : screenPictures()) out.push_back(std::move(p));
  for (Picture& p : compliancePictures()) out.push_back(std::move(p));
  for (auto& p : hazardPictures()) out.push_back(std::move(p));
  for (auto& p : titlePictures()) out.push_back(std::move(p));
  for (auto& p : hintPictures()) out.push_back(std::move(p));
  return out;
}

}  // namespace picgen
