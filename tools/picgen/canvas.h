#pragma once
// A tiny RGBA canvas with antialiased shapes: enough to draw the game's icons, hints,
// portraits and beam textures from code, so every picture can be regenerated.
#include <cstdint>
#include <string>
#include <vector>

namespace picgen {

struct Rgba {
  float r = 0, g = 0, b = 0, a = 1;
};
// "#RRGGBB" or "#RRGGBBAA"; anything else reads as opaque magenta, so a typo shows.
Rgba hex(const std::string& s);
Rgba withAlpha(Rgba c, float a);
Rgba mix(Rgba a, Rgba b, float t);

class Canvas {
 public:
  Canvas(int width, int height, Rgba fill = {0, 0, 0, 0});

  int width() const { return w_; }
  int height() const { return h_; }
  // Coordinates are pixels with y up (origin at the bottom-left, as the engine reads them).
  Rgba at(int x, int y) const;
  void set(int x, int y, Rgba c);
  // Source-over blend of `c` at coverage `cover` (0..1).
  void blend(int x, int y, Rgba c, float cover);

  void circle(float cx, float cy, float r, Rgba c);
  void ring(float cx, float cy, float r, float width, Rgba c);
  // A capsule between two points: lines with round ends.
  void line(float x0, float y0, float x1, float y1, float width, Rgba c);
  void roundRect(float x0, float y0, float x1, float y1, float radius, Rgba c);
  void triangle(float ax, float ay, float bx, float by, float cx, float cy, Rgba c);
  // Vertical gradient inside a rounded rectangle, `bottom` colour at y0 to `top` at y1.
  void roundRectGradient(float x0, float y0, float x1, float y1, float radius, Rgba bottom,
                         Rgba top);

  // Top row first, 8-bit RGBA, for PNG writers.
  std::vector<uint8_t> rgba8() const;
  bool writePng(const std::string& file, std::string* error) const;

 private:
  template <class Dist>
  void shape(float x0, float y0, float x1, float y1, Rgba c, Dist&& signedDistance);

  int w_, h_;
  std::vector<Rgba> px_;
};

}  // namespace picgen
