/*
 * Breaks text into lines and places the glyphs in a rectangle whose y axis points up. layoutText
 * settles the font size first, by binary search under best fit, then wraps each paragraph
 * greedily, drops lines that exceed the height when truncating, and aligns the rest. Wrapping,
 * fitting, measuring and placing all add up the same glyph advances, so their widths agree. Spaces
 * at the end of a line are trimmed and get no glyph.
 */
#include "engine/ui/text_layout.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/font.h"

namespace eng {

namespace {

bool isSpace(char32_t c) {
  return c == U' ' || c == U'\t' || c == 0x3000;
}

// Characters that may not begin a line: closing brackets and quotes, sentence and clause
// marks, small kana, the prolonged sound mark.
bool noBreakBefore(char32_t c) {
  static constexpr std::u32string_view kClosing =
      U"，。、；：？！）》」』】〕〉〗〙〛’”…‥·ー々ゝゞ〜"
      U"ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶ"
      U"．，：；！？）］｝％｡､"
      U",.;:?!)]}%";
  return kClosing.find(c) != std::u32string_view::npos;
}

// Characters that may not end a line: opening brackets and quotes.
bool noBreakAfter(char32_t c) {
  static constexpr std::u32string_view kOpening = U"（《「『【〔〈〖〘〚‘“（［｛([{";
  return kOpening.find(c) != std::u32string_view::npos;
}

}  // namespace

// Decides where a line may break without a space. The ranges include CJK punctuation and
// full-width forms, so breakAllowedBetween has to rule out forbidden punctuation before asking
// this.
bool isCjk(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) ||  // radicals, punctuation, kana, ideographs
         (c >= 0xA960 && c <= 0xA97F) ||  // Hangul Jamo extended
         (c >= 0xAC00 && c <= 0xD7AF) ||  // Hangul syllables
         (c >= 0xF900 && c <= 0xFAFF) ||  // compatibility ideographs
         (c >= 0xFE30 && c <= 0xFE4F) ||  // compatibility forms
         (c >= 0xFF00 && c <= 0xFFEF) ||  // full- and half-width forms
         (c >= 0x20000 && c <= 0x3FFFF);  // supplementary ideographs
}

bool breakAllowedBetween(char32_t before, char32_t after) {
  if (isSpace(after)) return false;  // spaces stay at the end of the line they follow
  // A space allows a break even before a closing mark, since this comes ahead of the punctuation
  // rules.
  if (isSpace(before)) return true;
  if (noBreakBefore(after) || noBreakAfter(before)) return false;
  // Two ideographs may be parted, and so may an ideograph and a Latin letter; two Latin letters
  // may not.
  return isCjk(before) || isCjk(after);
}

namespace {

struct Span {
  size_t begin, end;  // end excludes trailing spaces
};

// Greedy wrapping of one paragraph (no line breaks inside).
void wrapParagraph(const Font& font, std::u32string_view p, float size, float maxWidth,
                   std::vector<Span>& out) {
  // Stops at b, so a line of nothing but spaces becomes an empty line.
  auto trimmedEnd = [&](size_t b, size_t e) {
    while (e > b && isSpace(p[e - 1])) --e;
    return e;
  };
  size_t start = 0;
  const size_t n = p.size();
  if (n == 0) {
    // An empty paragraph still yields a line, which keeps blank lines in the text at full height.
    out.push_back({0, 0});
    return;
  }
  while (start < n) {
    float x = 0;
    size_t lastBreak = start;  // a break before this index is allowed (start: none yet)
    size_t i = start;
    bool broke = false;
    for (; i < n; ++i) {
      if (i > start && breakAllowedBetween(p[i - 1], p[i])) lastBreak = i;
      float adv = font.advance(p[i], size);
      // Spaces never overflow, as they are trimmed at the break. The test i > start puts at least
      // one character on each line, so the loop advances even when the width is less than a glyph.
      // The small factor absorbs float rounding, and a maxWidth of 0 disables wrapping.
      if (maxWidth > 0 && !isSpace(p[i]) && i > start && x + adv > maxWidth * (1 + 1e-5f)) {
        // With every advance 10 and a width of 45, "ab cde" overflows at d; the last break is
        // before c, giving "ab" and "cde". A word with no break in it is cut at the character that
        // overflows.
        size_t cut = lastBreak > start ? lastBreak : i;
        out.push_back({start, trimmedEnd(start, cut)});
        start = cut;
        broke = true;
        break;
      }
      x += adv;
    }
    if (!broke) {
      out.push_back({start, trimmedEnd(start, n)});
      break;
    }
  }
}

std::vector<std::u32string_view> paragraphs(std::u32string_view text) {
  std::vector<std::u32string_view> out;
  size_t b = 0;
  // Runs one step past the end to close the last paragraph. Empty text gives one empty paragraph,
  // and "a\n" gives "a" and an empty one.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == U'\n') {
      size_t e = i;
      if (e > b && text[e - 1] == U'\r') --e;  // CR LF is one break
      out.push_back(text.substr(b, e - b));
      b = i + 1;
    }
  }
  return out;
}

float widthOf(const Font& font, std::u32string_view s, float size) {
  float w = 0;
  for (char32_t c : s) w += font.advance(c, size);
  return w;
}

struct Wrapped {
  std::vector<std::u32string> lines;
};

Wrapped wrapAll(const Font& font, std::u32string_view text, float size, float maxWidth) {
  Wrapped w;
  for (std::u32string_view p : paragraphs(text)) {
    std::vector<Span> spans;
    wrapParagraph(font, p, size, maxWidth, spans);
    // The paragraphs are views into the caller's text; copying here lets the lines outlive it.
    for (const Span& s : spans) w.lines.emplace_back(p.substr(s.begin, s.end - s.begin));
  }
  return w;
}

bool fits(const Font& font, std::u32string_view text, float size, const TextLayoutSettings& s,
          const Rect& rect) {
  bool wrap = s.horizontalOverflow == HorizontalWrapMode::Wrap;
  Wrapped w = wrapAll(font, text, size, wrap ? rect.width : 0);
  Font::VMetrics m = font.metrics(size);
  float lh = m.lineHeight * s.lineSpacing;
  float h = (m.ascent - m.descent) + (w.lines.size() - 1) * lh;
  if (h > rect.height * (1 + 1e-5f)) return false;
  // Needed even after wrapping, because a single glyph can be wider than the rectangle.
  for (auto& l : w.lines)
    if (widthOf(font, l, size) > rect.width * (1 + 1e-5f)) return false;
  return true;
}

}  // namespace

std::vector<std::u32string> breakLines(const Font& font, std::u32string_view text, float size,
                                       float maxWidth) {
  return wrapAll(font, text, size, maxWidth).lines;
}

float measureLine(const Font& font, std::u32string_view text, float size) {
  return widthOf(font, text, size);
}

TextLayout layoutText(const Font& font, std::u32string_view text, const TextLayoutSettings& s,
                      const Rect& rect) {
  TextLayout out;
  float size = s.fontSize;
  if (s.bestFit) {
    // Accepts the two sizes in either order and never starts below 1. If no size fits, the
    // smallest is used.
    int lo = std::max(1, std::min(s.minSize, s.maxSize)), hi = std::max(s.minSize, s.maxSize);
    int best = lo;
    // Relies on smaller sizes fitting whenever a larger one does. From 10 to 40 with 18 the
    // largest that fits, it tries 25, 17, 21, 19 and 18.
    while (lo <= hi) {
      int mid = (lo + hi) / 2;
      if (fits(font, text, static_cast<float>(mid), s, rect)) {
        best = mid;
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
    }
    size = static_cast<float>(best);
  }
  out.fontSize = size;
  if (size <= 0) return out;
  bool wrap = s.horizontalOverflow == HorizontalWrapMode::Wrap;
  Wrapped w = wrapAll(font, text, size, wrap ? rect.width : 0);
  Font::VMetrics m = font.metrics(size);
  float lh = m.lineHeight * s.lineSpacing;
  float inkHeight = m.ascent - m.descent;

  size_t count = w.lines.size();
  if (s.verticalOverflow == VerticalWrapMode::Truncate) {
    // The first line needs only the ink height, each further one a line height. Height 50, ink 15
    // and line height 18 give floor(35 / 18) + 1 = 2 lines; a third would need 51.
    size_t fit = 0;
    if (rect.height * (1 + 1e-5f) >= inkHeight)
      fit = static_cast<size_t>(
                std::floor((rect.height * (1 + 1e-5f) - inkHeight) / std::max(lh, 1e-6f))) +
            1;
    // Lines that do not advance downwards take no extra height, so none is cut.
    if (lh <= 0) fit = count;
    if (fit < count) {
      count = fit;
      out.truncated = true;
    }
  }
  // The caller still gets the font size and the truncated flag, but no lines or glyphs.
  if (count == 0) return out;
  float blockHeight = inkHeight + (count - 1) * lh;
  out.height = blockHeight;

  int row = static_cast<int>(s.alignment) / 3;  // 0 upper, 1 middle, 2 lower
  int col = static_cast<int>(s.alignment) % 3;  // 0 left, 1 centre, 2 right
  float top = rect.y + rect.height;
  // Under vertical overflow, a block taller than the rectangle spills equally past both edges.
  if (row == 1) top = rect.y + rect.height * 0.5f + blockHeight * 0.5f;
  if (row == 2) top = rect.y + blockHeight;

  for (size_t li = 0; li < count; ++li) {
    TextLine line;
    line.text = std::move(w.lines[li]);
    line.width = widthOf(font, line.text, size);
    // With top 50, ascent 12 and line height 18, the baselines are 38, 20 and 2.
    line.baseline = top - m.ascent - li * lh;
    line.x = rect.x;
    if (col == 1) line.x = rect.x + (rect.width - line.width) * 0.5f;
    if (col == 2) line.x = rect.x + rect.width - line.width;
    float x = line.x;
    // Glyphs of all lines share one list in reading order, inner spaces included; the last value
    // ties each to its line.
    for (char32_t c : line.text) {
      float adv = font.advance(c, size);
      out.glyphs.push_back({c, x, line.baseline, adv, static_cast<int>(li)});
      x += adv;
    }
    out.width = std::max(out.width, line.width);
    out.lines.push_back(std::move(line));
  }
  return out;
}

}  // namespace eng
