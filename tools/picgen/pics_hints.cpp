// The replay hint's pieces: a ghost hand, the press ring, the path's dot and its arrow head.
// Drawn white with a dark rim so they read on sky, wood and walls alike; the hint's sprites
// set how see-through they are.
#include "tools/picgen/pictures.h"

namespace picgen {

namespace {

const Rgba kRim = hex("#263238");
const Rgba kFill = hex("#FFFFFF");
const Rgba kGlow = hex("#FFF176");

// A pointing hand, fingertip at the top centre.
Canvas ghostHand() {
  Canvas c(128, 176);
  auto hand = [&](Rgba col, float grow) {
    c.line(64, 160, 64, 92, 28 + grow, col);                                             // index
    c.roundRect(26 - grow / 2, 12 - grow / 2, 104 + grow / 2, 104 + grow / 2, 28, col);  // palm
    c.line(86, 98, 86, 86, 24 + grow, col);                                              // middle
    c.line(100, 92, 100, 80, 20 + grow, col);  // ring finger
    c.line(36, 64, 14, 94, 22 + grow, col);    // thumb
  };
  hand(kRim, 10);
  hand(kFill, 0);
  // A knuckle crease, so the shape reads as a hand at a small size.
  c.line(74, 100, 96, 100, 3, withAlpha(kRim, 0.5f));
  return c;
}

// Where to press: a bright ring with a dark rim.
Canvas pressRing() {
  Canvas c(128, 128);
  c.ring(64, 64, 52, 16, kRim);
  c.ring(64, 64, 52, 9, kGlow);
  return c;
}

Canvas pathDot() {
  Canvas c(32, 32);
  c.circle(16, 16, 13, kRim);
  c.circle(16, 16, 9, kGlow);
  return c;
}

// An arrow head pointing along +x, its tip at the right edge's middle.
Canvas arrowHead() {
  Canvas c(96, 96);
  c.triangle(6, 6, 6, 90, 94, 48, kRim);
  c.triangle(16, 22, 16, 74, 78, 48, kGlow);
  return c;
}

// The disc behind the tool's icon by the hand: the icons are light, the level may be too.
Canvas toolBadge() {
  Canvas c(80, 80);
  c.circle(40, 40, 38, kGlow);
  c.circle(40, 40, 33, hex("#37474F"));
  return c;
}

}  // namespace

std::vector<Picture> hintPictures() {
  return {
      {"Hint/hand", ghostHand}, {"Hint/ring", pressRing},  {"Hint/dot", pathDot},
      {"Hint/head", arrowHead}, {"Hint/badge", toolBadge},
  };
}

}  // namespace picgen
