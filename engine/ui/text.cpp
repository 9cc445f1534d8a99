/*
 * Turns a UTF-8 string into glyph quads and an optional caret. populateMesh fetches the font and
 * the layout, picks the atlas pixel size from the world scale and emits quads in the element's own
 * space; caretPosition reads the same layout, so caret and glyphs agree. Setters just store
 * values, because layout() compares its inputs with those of the last run on every call and redoes
 * the work only when one differs.
 */
#include "engine/ui/text.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/ui/font.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_mesh.h"
#include "engine/ui/utf8.h"

namespace eng {

namespace {
const EnumEntry<TextAnchor> kAnchors[] = {
    {"UpperLeft", TextAnchor::UpperLeft},       {"UpperCenter", TextAnchor::UpperCenter},
    {"UpperRight", TextAnchor::UpperRight},     {"MiddleLeft", TextAnchor::MiddleLeft},
    {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
    {"LowerLeft", TextAnchor::LowerLeft},       {"LowerCenter", TextAnchor::LowerCenter},
    {"LowerRight", TextAnchor::LowerRight},
};
const EnumEntry<HorizontalWrapMode> kHorizontal[] = {
    {"Wrap", HorizontalWrapMode::Wrap},
    {"Overflow", HorizontalWrapMode::Overflow},
};
const EnumEntry<VerticalWrapMode> kVertical[] = {
    {"Truncate", VerticalWrapMode::Truncate},
    {"Overflow", VerticalWrapMode::Overflow},
};

// A setting added to TextLayoutSettings has to be compared here too, or changing it alone would
// keep returning the old layout.
bool sameSettings(const TextLayoutSettings& a, const TextLayoutSettings& b) {
  return a.fontSize == b.fontSize && a.lineSpacing == b.lineSpacing && a.alignment == b.alignment &&
         a.horizontalOverflow == b.horizontalOverflow && a.verticalOverflow == b.verticalOverflow &&
         a.bestFit == b.bestFit && a.minSize == b.minSize && a.maxSize == b.maxSize;
}
}  // namespace

void Text::describe(Fields<Text>& f) {
  f.base<Graphic>();
  f.field("text", &Text::text_);
  f.field("font", &Text::font_);
  f.field("fontSize", &Text::fontSize_);
  f.field("alignment", &Text::alignment_, kAnchors);
  f.field("lineSpacing", &Text::lineSpacing_);
  f.field("horizontalOverflow", &Text::horizontalOverflow_, kHorizontal);
  f.field("verticalOverflow", &Text::verticalOverflow_, kVertical);
  f.field("bestFit", &Text::bestFit_);
  f.field("minSize", &Text::minSize_);
  f.field("maxSize", &Text::maxSize_);
}

Font* Text::font() const {
  if (font_.value) return font_.value.get();
  Engine& e = const_cast<Text*>(this)->engine();
  // The default font is held by the event system (or its cache) for the engine's life.
  std::shared_ptr<Font> f = Font::defaultFont(e);
  // Kept so that later calls return at the top. A failed lookup is not kept, so the next call
  // tries again.
  if (f) const_cast<Text*>(this)->font_.value = f;
  return f.get();
}

void Text::setFont(std::shared_ptr<Font> f) {
  // Drops the path so it no longer names the replaced font. Passing null brings back the default
  // font at the next font() call.
  font_.path.clear();
  font_.value = std::move(f);
}

void Text::setBestFit(bool on, int minSize, int maxSize) {
  bestFit_ = on;
  minSize_ = minSize;
  maxSize_ = maxSize;
}

TextLayoutSettings Text::settings() const {
  TextLayoutSettings s;
  s.fontSize = static_cast<float>(fontSize_);
  s.lineSpacing = lineSpacing_;
  s.alignment = alignment_;
  s.horizontalOverflow = horizontalOverflow_;
  s.verticalOverflow = verticalOverflow_;
  s.bestFit = bestFit_;
  s.minSize = minSize_;
  s.maxSize = maxSize_;
  return s;
}

const TextLayout& Text::layout() const {
  const Font* f = font();
  TextLayoutSettings s = settings();
  Rect r = rectTransform().rect();
  if (cached_ && key_.font == f && key_.text == text_ && key_.rect == r &&
      sameSettings(key_.settings, s))
    return layout_;
  // Stored even without a font, so the empty layout is reused until a font turns up. The returned
  // reference is to the cached member, whose contents a later call may replace.
  key_ = {text_, f, s, r};
  cached_ = true;
  layout_ = f ? layoutText(*f, utf8::decode(text_), s, r) : TextLayout{};
  return layout_;
}

std::vector<std::string> Text::lines() const {
  std::vector<std::string> out;
  for (const TextLine& l : layout().lines) out.push_back(utf8::encode(l.text));
  return out;
}

float Text::preferredWidth() const {
  const Font* f = font();
  if (!f) return 0;
  float w = 0;
  // A width of 0 turns wrapping off, leaving one line per paragraph. The nominal font size is used
  // here, not the one best fit would choose.
  for (const auto& line : breakLines(*f, utf8::decode(text_), static_cast<float>(fontSize_), 0))
    w = std::max(w, measureLine(*f, line, static_cast<float>(fontSize_)));
  return w;
}

float Text::preferredHeight() const {
  const Font* f = font();
  if (!f) return 0;
  float size = static_cast<float>(fontSize_);
  float width = horizontalOverflow_ == HorizontalWrapMode::Wrap ? rectTransform().rect().width : 0;
  size_t n = breakLines(*f, utf8::decode(text_), size, width).size();
  Font::VMetrics m = f->metrics(size);
  // Even empty text yields one line, so n - 1 cannot wrap below zero. Ascent 12, descent -3, line
  // height 18 and three lines at spacing 1 give 15 + 36 = 51.
  return (m.ascent - m.descent) + (n - 1) * m.lineHeight * lineSpacing_;
}

void Text::setCaret(int index, Color color, float width) {
  caretIndex_ = index;
  caretColor_ = color;
  caretWidth_ = width;
}

Vec2 Text::caretPosition(int index) const {
  const TextLayout& lay = layout();
  // An index outside the glyphs, negative ones included, gives the right edge of the last glyph:
  // with three glyphs, index 3 stands after the third.
  if (!lay.glyphs.empty()) {
    if (index >= 0 && static_cast<size_t>(index) < lay.glyphs.size())
      return {lay.glyphs[index].x, lay.glyphs[index].baseline};
    const LaidGlyph& last = lay.glyphs.back();
    return {last.x + last.advance, last.baseline};
  }
  // Empty text: where the first glyph would stand.
  Rect r = rectTransform().rect();
  // Lays out a single bar with the same settings to borrow its baseline and alignment. No line
  // comes back without a font or when the rectangle is too low for one; the lower-left corner then
  // serves.
  TextLayout probe;
  if (const Font* f = font()) probe = layoutText(*f, U"|", settings(), r);
  if (probe.lines.empty()) return {r.x, r.y};
  const TextLine& l = probe.lines.front();
  float x = l.x;
  // Takes the bar's own width back out. In a field from 0 to 100 a centred bar 4 wide starts at
  // 48, and the caret belongs at 50.
  int col = static_cast<int>(alignment_) % 3;
  if (col == 1) x = l.x + l.width * 0.5f;
  if (col == 2) x = l.x + l.width;
  return {x, l.baseline};
}

void Text::populateMesh(UiMeshBuilder& mesh) {
  Font* f = font();
  if (!f) return;
  const TextLayout& lay = layout();
  // populateGlyphs divides by the layout's font size, so zero must not get through. The caret is
  // handled apart from this, so an empty field still shows it.
  if (!lay.glyphs.empty() && lay.fontSize > 0) populateGlyphs(mesh, *f, lay);
  if (caretIndex_ >= 0 && fontSize_ > 0) {
    Vec2 at = caretPosition(caretIndex_);
    Font::VMetrics vm = f->metrics(lay.fontSize > 0 ? lay.fontSize : fontSize_);
    Color c = caretColor_;
    c.a *= tint_.a;
    // The glyphs may have left an atlas texture set, while the caret is a plain coloured quad.
    mesh.setTexture(nullptr);
    mesh.addQuad({at.x, at.y + vm.descent, caretWidth_, vm.ascent - vm.descent}, {0, 0, 1, 1}, c);
  }
}

void Text::populateGlyphs(UiMeshBuilder& mesh, Font& font, const TextLayout& lay) {
  // Pixels per local unit, from the element's world transform (canvas scale included).
  const Mat4& m = transform().localToWorld();
  // The lengths of the matrix's x and y axes, which give the scale even when the element is
  // rotated. The larger one decides, so uneven scaling shrinks glyphs rather than blurring them.
  float sx = std::sqrt(m.m[0] * m.m[0] + m.m[1] * m.m[1]);
  float sy = std::sqrt(m.m[4] * m.m[4] + m.m[5] * m.m[5]);
  float pixelsPerUnit = std::max(sx, sy);
  int pixelSize = static_cast<int>(std::lround(lay.fontSize * pixelsPerUnit));
  if (pixelSize <= 0) return;
  // Takes up the rounding to whole pixels: size 15 at scale 1.5 is 22.5, rasterised at 23, and
  // dividing by 23 / 15 brings the glyph back to layout size.
  float k = pixelSize / lay.fontSize;  // atlas pixels per layout unit at this size
  // Unrotated, unskewed text puts each glyph's pen on a whole pixel, so glyphs stay sharp.
  bool snap = m.m[1] == 0 && m.m[4] == 0 && sx > 0 && sy > 0;
  Color c = drawColor();
  for (const LaidGlyph& g : lay.glyphs) {
    // Control characters and spaces draw nothing. Each glyph carries its own x, so skipping one
    // shifts no other.
    if (g.cp < 0x20 || g.cp == U' ' || g.cp == 0x3000) continue;
    const Font::AtlasGlyph& ag = font.glyph(g.cp, pixelSize);
    if (!ag.texture) continue;
    float px = g.x, py = g.baseline;
    // Rounds in world space and maps back: scale 2, offset 10.3 and x 5 give 20.3, rounded to 20,
    // so x becomes 4.85.
    if (snap) {
      float wx = std::round(m.m[0] * px + m.m[12]);
      float wy = std::round(m.m[5] * py + m.m[13]);
      px = (wx - m.m[12]) / m.m[0];
      py = (wy - m.m[13]) / m.m[5];
    }
    Rect quad{px + ag.x0 / k, py + ag.y0 / k, (ag.x1 - ag.x0) / k, (ag.y1 - ag.y0) / k};
    mesh.setTexture(ag.texture);
    mesh.addQuad(quad, ag.uv, c);
  }
}

}  // namespace eng
