// The pictures of the meta screens: progress heroes, settings switches, top-bar icons and the
// win bar's pointer.
#include <cmath>
#include <string>

#include "tools/picgen/palette.h"
#include "tools/picgen/pictures.h"

namespace picgen {

namespace {

const Rgba kWhite{1, 1, 1, 1};
const Rgba kEdge = hex("#37474F");

// The whole stick figure, standing with arms up, drawn in `body` with an `accent` head band.
void fullFigure(Canvas& c, Rgba body, Rgba accent, bool eyes) {
  c.line(128, 150, 128, 80, 22, body);  // trunk
  c.line(128, 84, 88, 16, 18, body);    // legs
  c.line(128, 84, 168, 16, 18, body);
  c.line(128, 140, 72, 188, 16, body);  // arms
  c.line(128, 140, 184, 188, 16, body);
  c.circle(128, 196, 34, body);
  c.line(96, 206, 160, 206, 10, accent);
  if (eyes) {
    c.circle(116, 192, 5, kWhite);
    c.circle(140, 192, 5, kWhite);
  }
}

// Background face: the hero still to be earned, as a dim silhouette in a frame.
Canvas progressBack(const BrushColour&) {
  Canvas c(256, 256);
  c.roundRect(0, 0, 256, 256, 40, kEdge);
  c.roundRect(8, 8, 248, 248, 34, hex("#B0BEC5"));
  fullFigure(c, hex("#78909C"), hex("#90A4AE"), false);
  return c;
}

// Filled face: the same hero in colour; the win screen reveals it from the bottom.
Canvas progressFront(const BrushColour& b) {
  Canvas c(256, 256);
  Rgba body = hex(b.body), accent = hex(b.accent);
  c.roundRect(0, 0, 256, 256, 40, kEdge);
  c.roundRectGradient(8, 8, 248, 248, 34, hex("#FFE082"), hex("#FFF8E1"));
  fullFigure(c, body, accent, true);
  return c;
}

// A pill switch: green with the knob right when on, grey with the knob left when off.
Canvas switchPicture(bool on) {
  Canvas c(200, 104);
  c.roundRect(0, 0, 200, 104, 52, withAlpha(hex("#000000"), 0.2f));
  c.roundRect(2, 6, 198, 104, 48, on ? hex("#34C759") : hex("#B0B7BF"));
  float x = on ? 146 : 54;
  c.circle(x, 55, 40, withAlpha(hex("#000000"), 0.15f));
  c.circle(x, 57, 38, kWhite);
  return c;
}

Canvas iconSettings() {
  Canvas c(160, 160);
  Rgba col = kWhite;
  constexpr float kPi = 3.14159265f;
  for (int i = 0; i < 8; ++i) {
    float a = i * kPi / 4;
    c.line(80 + std::cos(a) * 40, 80 + std::sin(a) * 40, 80 + std::cos(a) * 62,
           80 + std::sin(a) * 62, 22, col);
  }
  c.circle(80, 80, 46, col);
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 160; ++x) {
      float dx = x + 0.5f - 80, dy = y + 0.5f - 80;
      if (dx * dx + dy * dy < 20 * 20) c.set(x, y, {0, 0, 0, 0});
    }
  return c;
}

Canvas iconSkin() {
  Canvas c(160, 160);
  // A shirt.
  Rgba col = kWhite;
  c.triangle(20, 110, 56, 140, 50, 86, col);
  c.triangle(140, 110, 104, 140, 110, 86, col);
  c.roundRect(46, 20, 114, 136, 12, col);
  for (int y = 122; y < 160; ++y)
    for (int x = 64; x < 96; ++x) {
      float dx = x + 0.5f - 80, dy = y + 0.5f - 142;
      if (dx * dx + dy * dy < 18 * 18) c.set(x, y, {0, 0, 0, 0});
    }
  return c;
}

Canvas iconGift() {
  Canvas c(160, 160);
  Rgba box = hex("#FF5252"), ribbon = hex("#FFD23F");
  c.roundRect(24, 16, 136, 100, 10, box);
  c.roundRect(16, 96, 144, 124, 8, box);
  c.roundRect(70, 16, 90, 124, 2, ribbon);
  c.ring(58, 136, 16, 8, ribbon);
  c.ring(102, 136, 16, 8, ribbon);
  return c;
}

Canvas iconShop() {
  Canvas c(160, 160);
  Rgba col = kWhite;
  c.line(16, 128, 40, 128, 12, col);
  c.line(40, 128, 56, 56, 12, col);
  c.line(56, 56, 132, 56, 12, col);
  c.line(132, 56, 144, 110, 12, col);
  c.line(144, 110, 48, 110, 12, col);
  c.circle(62, 30, 13, col);
  c.circle(122, 30, 13, col);
  return c;
}

Canvas iconNoAds() {
  Canvas c(160, 160);
  c.roundRect(20, 40, 140, 120, 16, kWhite);
  c.triangle(66, 56, 66, 104, 104, 80, hex("#E53935"));
  c.ring(80, 80, 66, 12, hex("#E53935"));
  c.line(34, 126, 126, 34, 12, hex("#E53935"));
  return c;
}

Canvas winPointer() {
  Canvas c(64, 96);
  c.triangle(4, 92, 60, 92, 32, 4, kEdge);
  c.triangle(12, 86, 52, 86, 32, 18, hex("#FFFFFF"));
  return c;
}

Canvas badge() {
  Canvas c(64, 64);
  c.circle(32, 32, 30, kWhite);
  c.circle(32, 32, 24, hex("#FF3B30"));
  return c;
}

// Skin screen entry background, owned or open.
Canvas skinItem() {
  Canvas c(128, 128);
  c.roundRect(0, 0, 128, 128, 26, hex("#8D6E63"));
  c.roundRectGradient(5, 5, 123, 123, 22, hex("#FFE0B2"), hex("#FFF8E1"));
  return c;
}

// A locked ordinary entry: a mystery hero in shadow.
Canvas skinItemLocked() {
  Canvas c(256, 256);
  c.roundRect(0, 0, 256, 256, 48, hex("#455A64"));
  c.roundRectGradient(8, 8, 248, 248, 42, hex("#78909C"), hex("#90A4AE"));
  fullFigure(c, hex("#37474F"), hex("#546E7A"), false);
  return c;
}

}  // namespace

std::vector<Picture> screenPictures() {
  std::vector<Picture> out = {
      {"UI/switch_on", [] { return switchPicture(true); }},
      {"UI/switch_off", [] { return switchPicture(false); }},
      {"UI/Icons/settings", iconSettings},
      {"UI/Icons/skin", iconSkin},
      {"UI/Icons/gift", iconGift},
      {"UI/Icons/shop", iconShop},
      {"UI/Icons/noads", iconNoAds},
      {"UI/win_pointer", winPointer},
      {"UI/badge", badge},
      {"UI/skin_item", skinItem},
      {"UI/skin_item_locked", skinItemLocked},
  };
  for (const BrushColour& b : kBrushColours) {
    out.push_back({std::string("ManProgress/JY-") + b.id, [&b] { return progressBack(b); }});
    out.push_back(
        {std::string("ManProgress/JY-") + b.id + "-2", [&b] { return progressFront(b); }});
  }
  return out;
}

}  // namespace picgen
