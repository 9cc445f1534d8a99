// The ad network's house ads: the game's own hero skins on a card, a strip and a panel.
#include <cmath>

#include "tools/picgen/palette.h"
#include "tools/picgen/pictures.h"

namespace picgen {

namespace {

// A stick figure standing at (x, y) feet, `s` tall, cheering.
void hero(Canvas& c, float x, float y, float s, const BrushColour& b) {
  Rgba body = hex(b.body), accent = hex(b.accent);
  const float w = s * 0.09f;
  c.line(x, y + s * 0.45f, x - s * 0.16f, y, w, body);
  c.line(x, y + s * 0.45f, x + s * 0.16f, y, w, body);
  c.line(x, y + s * 0.45f, x, y + s * 0.78f, w * 1.2f, body);
  c.line(x, y + s * 0.72f, x - s * 0.24f, y + s * 0.95f, w, body);
  c.line(x, y + s * 0.72f, x + s * 0.24f, y + s * 0.95f, w, body);
  c.circle(x, y + s * 0.9f, s * 0.13f, body);
  c.line(x - s * 0.12f, y + s * 0.93f, x + s * 0.12f, y + s * 0.93f, w * 0.5f, accent);
}

// A door in the brush's colours, `s` tall, its left edge at x.
void door(Canvas& c, float x, float y, float s, const BrushColour& b) {
  c.roundRect(x, y, x + s * 0.6f, y + s, s * 0.05f, hex(b.body));
  c.roundRect(x + s * 0.07f, y + s * 0.05f, x + s * 0.53f, y + s * 0.92f, s * 0.03f, hex(b.accent));
  c.circle(x + s * 0.44f, y + s * 0.48f, s * 0.035f, hex(b.body));
}

void backdrop(Canvas& c, const char* bottom, const char* top, float radius) {
  c.roundRectGradient(0, 0, static_cast<float>(c.width()), static_cast<float>(c.height()), radius,
                      hex(bottom), hex(top));
}

Canvas houseAd() {
  Canvas c(840, 1152);
  backdrop(c, "#1D2B64", "#4B79D9", 48);
  // Rays behind the lineup.
  for (int i = 0; i < 12; ++i) {
    float a = i * 3.14159265f / 6;
    c.triangle(420, 640, 420 + 900 * std::cos(a), 640 + 900 * std::sin(a),
               420 + 900 * std::cos(a + 0.18f), 640 + 900 * std::sin(a + 0.18f),
               withAlpha(hex("#FFFFFF"), 0.07f));
  }
  c.circle(420, 640, 260, withAlpha(hex("#FFD23F"), 0.25f));
  // Three skins of the catalogue, the middle one in front.
  hero(c, 250, 470, 260, kBrushColours[2]);
  hero(c, 560, 470, 260, kBrushColours[4]);
  door(c, 630, 390, 140, kBrushColours[0]);
  hero(c, 420, 380, 360, kBrushColours[1]);
  // Ground and a play button.
  c.roundRect(60, 340, 780, 380, 20, withAlpha(hex("#0E1536"), 0.55f));
  c.roundRectGradient(220, 110, 620, 250, 70, hex("#E07B00"), hex("#FFB142"));
  c.triangle(395, 140, 395, 220, 460, 180, hex("#FFFFFF"));
  return c;
}

Canvas houseBanner() {
  Canvas c(1080, 160);
  backdrop(c, "#1D2B64", "#3C64C4", 0);
  for (int i = 0; i < 5; ++i) hero(c, 90.0f + i * 110, 18, 124, kBrushColours[i]);
  c.roundRectGradient(820, 34, 1040, 126, 46, hex("#E07B00"), hex("#FFB142"));
  c.triangle(912, 52, 912, 108, 956, 80, hex("#FFFFFF"));
  return c;
}

Canvas houseNative() {
  Canvas c(864, 568);
  backdrop(c, "#F1F5FB", "#FFFFFF", 24);
  c.roundRectGradient(24, 24, 840, 544, 20, hex("#2C4FA8"), hex("#6FA0F2"));
  for (int i = 0; i < 4; ++i) hero(c, 150.0f + i * 190, 90, 300, kBrushColours[5 + i]);
  return c;
}

}  // namespace

std::vector<Picture> adsPictures() {
  return {
      {"Ads/house_ad", houseAd},
      {"Ads/house_banner", houseBanner},
      {"Ads/house_native", houseNative},
  };
}

}  // namespace picgen
