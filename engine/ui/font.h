#pragma once
// A TrueType font (a face of a .ttf/.otf file or of a .ttc collection): metrics for text
// layout at any size, and glyph bitmaps packed into atlas textures per pixel size. Metrics
// come from the file alone, so layout is the same with or without a GPU. Font files are
// trusted content (the settings' path or the game's resources).
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"

namespace eng {

class Engine;
class Texture;

class Font {
 public:
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // Null, with `error` naming the file and the reason, when the file cannot be read or the
  // face is not in it.
  static std::shared_ptr<Font> loadFile(const std::string& path, int face = 0,
                                        std::string* error = nullptr);
  static std::shared_ptr<Font> fromMemory(std::vector<unsigned char> data, int face,
                                          std::string name, std::string* error = nullptr);
  // The UI's default font: settings "font.path" and "font.face" (the system's CJK font by
  // default). Loaded once per path and face; null (logged once) when it cannot be read.
  static std::shared_ptr<Font> defaultFont(Engine& engine);

  const std::string& name() const { return name_; }

  // Vertical metrics at a size (the em size in pixels or canvas units). Descent is negative.
  struct VMetrics {
    float ascent = 0, descent = 0, lineGap = 0;
    // Distance between the baselines of two lines at line spacing 1.
    float lineHeight = 0;
  };
  VMetrics metrics(float size) const;
  // Horizontal advance of a code point at a size.
  float advance(char32_t cp, float size) const;
  // The font has a glyph for the code point (others draw as the font's missing-glyph box).
  bool hasGlyph(char32_t cp) const;

  // A glyph rasterised at an integer pixel size, placed in an atlas page.
  struct AtlasGlyph {
    const Texture* texture = nullptr;  // null for glyphs with no ink (spaces)
    Rect uv;
    // Ink box in pixels relative to the pen on the baseline, y up.
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  };
  const AtlasGlyph& glyph(char32_t cp, int pixelSize);
  // Atlas pages made so far (tests and memory checks).
  size_t atlasPageCount() const;

 private:
  Font();
  struct Impl;
  struct GlyphInfo {
    int index = 0;
    int advanceUnits = 0;
  };
  const GlyphInfo& info(char32_t cp) const;

  std::unique_ptr<Impl> impl_;
  std::string name_;
  mutable std::unordered_map<char32_t, GlyphInfo> glyphs_;
};

}  // namespace eng
