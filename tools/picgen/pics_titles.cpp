// Pictures with writing on them, one set per language under "Localization/Image/<language>/":
// the game's title logo. The letters come from the game's own UI font, so the logo matches
// the texts around it.
#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/platform/guarded_read.h"
#include "tools/picgen/pictures.h"

namespace picgen {

namespace {

// The UI's default font (settings "font.path").
constexpr const char* kFontPath = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// The distance field's scale: a value of kEdge lies on the outline, each pixel inward adds
// kPerPixel.
constexpr int kPad = 16;
constexpr float kEdge = 160.0f;
constexpr float kPerPixel = kEdge / kPad;

// Signed distance in pixels to the letters' outline (positive inside), over a w x h picture,
// y up; -kPad where no letter is near. Letters are `size` pixels tall, centred.
std::vector<float> letterDistance(const std::u32string& text, float size, int w, int h) {
  std::vector<float> dist(static_cast<size_t>(w) * h, -static_cast<float>(kPad));
  std::string file;
  if (auto err = eng::readInputFile(kFontPath, eng::InputKind::Content, file)) {
    std::fprintf(stderr, "picgen: %s\n", err->message().c_str());
    return dist;
  }
  const auto* data = reinterpret_cast<const unsigned char*>(file.data());
  stbtt_fontinfo font;
  const int offset = stbtt_GetFontOffsetForIndex(data, 0);
  if (offset < 0 || !stbtt_InitFont(&font, data, offset)) {
    std::fprintf(stderr, "picgen: %s is not a font\n", kFontPath);
    return dist;
  }
  const float scale = stbtt_ScaleForPixelHeight(&font, size);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&font, &ascent, &descent, &gap);
  float width = 0;
  for (char32_t cp : text) {
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&font, static_cast<int>(cp), &advance, &bearing);
    width += advance * scale;
  }
  float pen = (w - width) / 2;
  const float baseline = (h - (ascent - descent) * scale) / 2 - descent * scale;  // from bottom
  for (char32_t cp : text) {
    int gw = 0, gh = 0, x0 = 0, y0 = 0;
    unsigned char* sdf =
        stbtt_GetCodepointSDF(&font, scale, static_cast<int>(cp), kPad,
                              static_cast<unsigned char>(kEdge), kPerPixel, &gw, &gh, &x0, &y0);
    for (int gy = 0; gy < gh && sdf; ++gy) {
      for (int gx = 0; gx < gw; ++gx) {
        const int x = static_cast<int>(std::lround(pen)) + x0 + gx;
        const int y = static_cast<int>(std::lround(baseline)) - (y0 + gy);  // glyph rows go down
        if (x < 0 || y < 0 || x >= w || y >= h) continue;
        float& d = dist[static_cast<size_t>(y) * w + x];
        d = std::max(d, (sdf[gy * gw + gx] - kEdge) / kPerPixel);
      }
    }
    stbtt_FreeSDF(sdf, nullptr);
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&font, static_cast<int>(cp), &advance, &bearing);
    pen += advance * scale;
  }
  return dist;
}

// Coverage of "inside by more than `inset` pixels", antialiased over one pixel.
float cover(float d, float inset) {
  return std::clamp(d - inset + 0.5f, 0.0f, 1.0f);
}

// Yellow letters with a dark brown rim and a soft drop shadow, as the title bars of the
// dialogs are coloured.
Canvas titleLogo(const std::u32string& text) {
  const int w = 900, h = 240;
  const float outline = 9, shadowDx = 5, shadowDy = -7;
  std::vector<float> dist = letterDistance(text, 172, w, h);
  auto at = [&](float x, float y) {
    const int ix = static_cast<int>(std::lround(x)), iy = static_cast<int>(std::lround(y));
    if (ix < 0 || iy < 0 || ix >= w || iy >= h) return -static_cast<float>(kPad);
    return dist[static_cast<size_t>(iy) * w + ix];
  };
  Canvas c(w, h);
  const Rgba rim = hex("#3E2723"), top = hex("#FFE066"), bottom = hex("#FF9A1F");
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const float d = at(static_cast<float>(x), static_cast<float>(y));
      c.blend(x, y, withAlpha(rim, 0.35f), cover(at(x - shadowDx, y - shadowDy), -outline));
      c.blend(x, y, rim, cover(d, -outline));
      c.blend(x, y, mix(bottom, top, static_cast<float>(y) / h), cover(d, 0));
    }
  }
  return c;
}

}  // namespace

std::vector<Picture> titlePictures() {
  return {
      {"Localization/Image/Chinese/title", [] { return titleLogo(U"光束小手"); }},
  };
}

}  // namespace picgen
