/*
 * Each shape is described by a bounding box and a signed distance function, which shape() turns
 * into per-pixel coverage for blend() to composite. Pixels stay as floats with straight, not
 * premultiplied, alpha and y up; rgba8() flips the rows and rounds to bytes, and writePng()
 * encodes that result. Access outside the canvas is ignored, so shapes may hang over its edges.
 */
#include "tools/picgen/canvas.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>

namespace picgen {

namespace {
float clamp01(float v) {
  return std::clamp(v, 0.0f, 1.0f);
}
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
// Projects the point onto the segment and clamps the position to its ends, which is what rounds
// the caps of line(). A zero-length segment takes t = 0 and measures to the point a, so such a
// line draws a dot.
float segmentDistance(float px, float py, float ax, float ay, float bx, float by) {
  float dx = bx - ax, dy = by - ay;
  float len2 = dx * dx + dy * dy;
  float t = len2 > 0 ? clamp01(((px - ax) * dx + (py - ay) * dy) / len2) : 0.0f;
  float qx = ax + t * dx - px, qy = ay + t * dy - py;
  return std::sqrt(qx * qx + qy * qy);
}
}  // namespace

Rgba hex(const std::string& s) {
  Rgba bad{1, 0, 1, 1};
  if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return bad;
  float v[4] = {0, 0, 0, 1};
  // i + 1 is the first digit of each pair: "#FF8000" is read at i = 0, 2 and 4, and v[3] keeps its
  // opaque 1; a nine-character string adds i = 6 for alpha.
  for (size_t i = 0; i + 1 < s.size(); i += 2) {
    int hi = hexDigit(s[i + 1]), lo = hexDigit(s[i + 2]);
    if (hi < 0 || lo < 0) return bad;
    v[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  return {v[0], v[1], v[2], v[3]};
}

Rgba withAlpha(Rgba c, float a) {
  c.a = a;
  return c;
}

Rgba mix(Rgba a, Rgba b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}

Canvas::Canvas(int width, int height, Rgba fill)
    : w_(width), h_(height), px_(static_cast<size_t>(width) * height, fill) {}

Rgba Canvas::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return {0, 0, 0, 0};
  return px_[static_cast<size_t>(y) * w_ + x];
}

void Canvas::set(int x, int y, Rgba c) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
  px_[static_cast<size_t>(y) * w_ + x] = c;
}

void Canvas::blend(int x, int y, Rgba c, float cover) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
  Rgba& d = px_[static_cast<size_t>(y) * w_ + x];
  float sa = clamp01(c.a * cover);
  float oa = sa + d.a * (1 - sa);
  // Nothing visible remains, and the divisions below would be by zero.
  if (oa <= 0) {
    d = {0, 0, 0, 0};
    return;
  }
  // Dividing by the resulting alpha keeps the colour straight: white at coverage 0.5 over a clear
  // pixel gives (1 * 0.5 + 0) / 0.5 = 1 with alpha 0.5, not a darkened grey.
  d.r = (c.r * sa + d.r * d.a * (1 - sa)) / oa;
  d.g = (c.g * sa + d.g * d.a * (1 - sa)) / oa;
  d.b = (c.b * sa + d.b * d.a * (1 - sa)) / oa;
  d.a = oa;
}

// Coverage from a signed distance (negative inside), one pixel of antialiasing.
template <class Dist>
void Canvas::shape(float x0, float y0, float x1, float y1, Rgba c, Dist&& signedDistance) {
  // The box grows by a pixel on each side to take in the soft edge, then is cut to the canvas so
  // that off-screen parts cost nothing.
  int ix0 = std::max(0, static_cast<int>(std::floor(x0)) - 1);
  int iy0 = std::max(0, static_cast<int>(std::floor(y0)) - 1);
  int ix1 = std::min(w_ - 1, static_cast<int>(std::ceil(x1)) + 1);
  int iy1 = std::min(h_ - 1, static_cast<int>(std::ceil(y1)) + 1);
  for (int y = iy0; y <= iy1; ++y)
    for (int x = ix0; x <= ix1; ++x) {
      // Sampled at the pixel's centre. A distance of -0.5 or less is full coverage, 0 is half, and
      // 0.5 or more leaves the pixel untouched.
      float d = signedDistance(x + 0.5f, y + 0.5f);
      float cover = clamp01(0.5f - d);
      if (cover > 0) blend(x, y, c, cover);
    }
}

void Canvas::circle(float cx, float cy, float r, Rgba c) {
  shape(cx - r, cy - r, cx + r, cy + r, c,
        [&](float x, float y) { return std::hypot(x - cx, y - cy) - r; });
}

void Canvas::ring(float cx, float cy, float r, float width, Rgba c) {
  // r runs to the middle of the stroke, so the outer edge lies half a width beyond it.
  float o = r + width / 2;
  shape(cx - o, cy - o, cx + o, cy + o, c,
        [&](float x, float y) { return std::abs(std::hypot(x - cx, y - cy) - r) - width / 2; });
}

void Canvas::line(float x0, float y0, float x1, float y1, float width, Rgba c) {
  float h = width / 2;
  shape(std::min(x0, x1) - h, std::min(y0, y1) - h, std::max(x0, x1) + h, std::max(y0, y1) + h, c,
        [&](float x, float y) { return segmentDistance(x, y, x0, y0, x1, y1) - h; });
}

void Canvas::roundRect(float x0, float y0, float x1, float y1, float radius, Rgba c) {
  float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  // Half extents of the inner box left after taking the radius off each side; the shape is
  // everything within radius of that box. For x from 0 to 100 and radius 20, hx is 30, and a point
  // at x = 95 at mid-height has qx = 15 and distance 15 - 20 = -5. The radius must not exceed half
  // the shorter side, or an extent turns negative.
  float hx = (x1 - x0) / 2 - radius, hy = (y1 - y0) / 2 - radius;
  shape(x0, y0, x1, y1, c, [&](float x, float y) {
    float qx = std::abs(x - cx) - hx, qy = std::abs(y - cy) - hy;
    float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
  });
}

void Canvas::roundRectGradient(float x0, float y0, float x1, float y1, float radius, Rgba bottom,
                               Rgba top) {
  // shape() takes a single colour, so the outline is first drawn in white on a clear canvas and
  // its alpha is reused as coverage for a colour that changes by row.
  Canvas mask(w_, h_);
  mask.roundRect(x0, y0, x1, y1, radius, {1, 1, 1, 1});
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      float cover = mask.at(x, y).a;
      if (cover <= 0) continue;
      // The minimum height of 1 avoids a division by zero for a flat rectangle.
      float t = clamp01((y + 0.5f - y0) / std::max(1.0f, y1 - y0));
      blend(x, y, mix(bottom, top, t), cover);
    }
}

void Canvas::triangle(float ax, float ay, float bx, float by, float cx, float cy, Rgba c) {
  // Orientation-independent: distance to the edges, negative inside.
  float area = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
  // The winding decides which side of an edge is inside; the sign makes it negative for both
  // orders of the corners.
  float sign = area >= 0 ? 1.0f : -1.0f;
  auto edge = [&](float px, float py, float x0, float y0, float x1, float y1) {
    float ex = x1 - x0, ey = y1 - y0;
    float len = std::hypot(ex, ey);
    return len > 0 ? sign * ((px - x0) * ey - (py - y0) * ex) / len : 0.0f;
  };
  shape(std::min({ax, bx, cx}), std::min({ay, by, cy}), std::max({ax, bx, cx}),
        std::max({ay, by, cy}), c, [&](float x, float y) {
          // The largest of the three is negative only when the point is inside every edge.
          return std::max(
              {edge(x, y, ax, ay, bx, by), edge(x, y, bx, by, cx, cy), edge(x, y, cx, cy, ax, ay)});
        });
}

std::vector<uint8_t> Canvas::rgba8() const {
  std::vector<uint8_t> out(static_cast<size_t>(w_) * h_ * 4);
  auto b = [](float v) { return static_cast<uint8_t>(std::lround(clamp01(v) * 255.0f)); };
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      const Rgba& p = px_[static_cast<size_t>(y) * w_ + x];
      // Row 0 is the bottom of the canvas but the last row of the output.
      uint8_t* q = &out[(static_cast<size_t>(h_ - 1 - y) * w_ + x) * 4];
      q[0] = b(p.r);
      q[1] = b(p.g);
      q[2] = b(p.b);
      q[3] = b(p.a);
    }
  return out;
}

bool Canvas::writePng(const std::string& file, std::string* error) const {
  std::vector<uint8_t> bytes = rgba8();
  if (!stbi_write_png(file.c_str(), w_, h_, 4, bytes.data(), w_ * 4)) {
    if (error) *error = "cannot write " + file;
    return false;
  }
  return true;
}

}  // namespace picgen
