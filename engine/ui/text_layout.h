#pragma once
// Text laid out in a rectangle: explicit line breaks ("\n"), automatic wrapping that may
// break between any two CJK characters and after spaces in Latin text (a word too long for a
// line breaks where it must), alignment, line spacing, truncation and best fit. Lines never
// start with closing punctuation such as "，" or "。" nor end with an opening one such as
// "（": the character before moves down with it. Units are those of the size (canvas units
// for UI text); layout depends only on the font's metrics, never on a GPU.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace eng {

class Font;

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

struct TextLayoutSettings {
  float fontSize = 14;
  float lineSpacing = 1;  // times the font's line height
  TextAnchor alignment = TextAnchor::UpperLeft;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
  // Picks the largest whole size from minSize to maxSize at which the text fits.
  bool bestFit = false;
  int minSize = 10;
  int maxSize = 40;
};

struct LaidGlyph {
  char32_t cp = 0;
  float x = 0;         // pen position on the baseline
  float baseline = 0;  // y, up
  float advance = 0;
  int line = 0;
};

struct TextLine {
  std::u32string text;  // without the line break and without trailing spaces
  float x = 0;          // left edge
  float baseline = 0;
  float width = 0;
};

struct TextLayout {
  float fontSize = 0;  // the size used (best fit may have chosen it)
  std::vector<TextLine> lines;
  std::vector<LaidGlyph> glyphs;
  float width = 0;         // widest line
  float height = 0;        // from the first line's ascent to the last line's descent
  bool truncated = false;  // lines were dropped at the bottom
};

// Wrapping only: the lines of `text` at `size` within `maxWidth` (no limit when <= 0).
std::vector<std::u32string> breakLines(const Font& font, std::u32string_view text, float size,
                                       float maxWidth);

TextLayout layoutText(const Font& font, std::u32string_view text, const TextLayoutSettings& s,
                      const Rect& rect);

// The width of the text on one line, and the size it asks for when wrapped at `maxWidth`.
float measureLine(const Font& font, std::u32string_view text, float size);

// Break rules, exposed for tests.
bool isCjk(char32_t cp);
bool breakAllowedBetween(char32_t before, char32_t after);

}  // namespace eng
