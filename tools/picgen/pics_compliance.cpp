// The start-up gate's pictures: the age-rating badges, the busy ring and the toast's plate.
#include <cmath>

#include "tools/picgen/pictures.h"

namespace picgen {

namespace {

const Rgba kWhite{1, 1, 1, 1};

// Seven segments (a top, b upper right, c lower right, d bottom, e lower left, f upper left,
// g middle) of a digit whose box is w x h with its bottom-left at (x, y).
void digit(Canvas& c, int d, float x, float y, float w, float h, float stroke, Rgba ink) {
  static const char* kSegments[10] = {"abcdef", "bc",     "abged", "abgcd",   "fgbc",
                                      "afgcd",  "afgedc", "abc",   "abcdefg", "abcdfg"};
  float x1 = x + w, ym = y + h / 2, y1 = y + h;
  for (const char* s = kSegments[d]; *s; ++s) {
    switch (*s) {
      case 'a':
        c.line(x, y1, x1, y1, stroke, ink);
        break;
      case 'b':
        c.line(x1, y1, x1, ym, stroke, ink);
        break;
      case 'c':
        c.line(x1, ym, x1, y, stroke, ink);
        break;
      case 'd':
        c.line(x, y, x1, y, stroke, ink);
        break;
      case 'e':
        c.line(x, ym, x, y, stroke, ink);
        break;
      case 'f':
        c.line(x, y1, x, ym, stroke, ink);
        break;
      case 'g':
        c.line(x, ym, x1, ym, stroke, ink);
        break;
    }
  }
}

// A rounded plate in the rating's colour with its age and a plus, over a white strip.
Canvas badge(int age, const char* colour) {
  Canvas c(150, 190);
  c.roundRect(0, 0, 150, 190, 22, hex("#FFFFFF"));
  c.roundRect(6, 44, 144, 184, 18, hex(colour));
  c.roundRect(14, 12, 136, 30, 6, withAlpha(hex(colour), 0.85f));
  const float stroke = 9, w = 30, h = 70, y = 80;
  const bool two = age >= 10;
  float x = two ? 22 : 40;
  if (two) {
    digit(c, age / 10, x, y, w, h, stroke, kWhite);
    x += w + 16;
  }
  digit(c, age % 10, x, y, w, h, stroke, kWhite);
  float px = x + w + 26, py = y + h / 2;
  c.line(px - 12, py, px + 12, py, stroke, kWhite);
  c.line(px, py - 12, px, py + 12, stroke, kWhite);
  return c;
}

// Twelve dots fading around the ring: it reads as turning when the picture spins.
Canvas busy() {
  Canvas c(160, 160);
  const float kPi = 3.14159265f;
  for (int i = 0; i < 12; ++i) {
    float a = kPi / 2 - i * kPi / 6;
    float alpha = 1.0f - i / 13.0f;
    c.circle(80 + 56 * std::cos(a), 80 + 56 * std::sin(a), 12 - i * 0.5f,
             withAlpha(hex("#1F63C6"), alpha));
  }
  return c;
}

Canvas toastPlate() {
  Canvas c(96, 96);
  c.roundRect(0, 0, 96, 96, 40, withAlpha(hex("#1B2A3A"), 0.92f));
  return c;
}

}  // namespace

std::vector<Picture> compliancePictures() {
  return {
      {"Compliance/cadpa_8", [] { return badge(8, "#2E9E4F"); }},
      {"Compliance/cadpa_12", [] { return badge(12, "#1F86C6"); }},
      {"Compliance/cadpa_16", [] { return badge(16, "#E0A000"); }},
      {"Compliance/busy", busy},
      {"Compliance/toast", toastPlate},
  };
}

}  // namespace picgen
