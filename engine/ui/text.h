#pragma once
// A text element: UTF-8 text laid out in its rectangle (see text_layout.h) in canvas units,
// drawn from glyphs rasterised at the screen's pixel size, so wrapping is the same at every
// window size and glyphs stay sharp. Without a font of its own it uses the default font
// (settings "font.path", "font.face").
#include <memory>
#include <string>

#include "engine/assets/refs.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text_layout.h"

namespace eng {

class Font;

class Text : public Graphic {
 public:
  Text() = default;
  static void describe(Fields<Text>& f);

  const std::string& text() const { return text_; }
  void setText(std::string t) { text_ = std::move(t); }

  // The font used: its own, else the default; null when neither can be read.
  Font* font() const;
  void setFont(std::shared_ptr<Font> f);

  int fontSize() const { return fontSize_; }
  void setFontSize(int s) { fontSize_ = s; }
  TextAnchor alignment() const { return alignment_; }
  void setAlignment(TextAnchor a) { alignment_ = a; }
  float lineSpacing() const { return lineSpacing_; }
  void setLineSpacing(float v) { lineSpacing_ = v; }
  HorizontalWrapMode horizontalOverflow() const { return horizontalOverflow_; }
  void setHorizontalOverflow(HorizontalWrapMode m) { horizontalOverflow_ = m; }
  VerticalWrapMode verticalOverflow() const { return verticalOverflow_; }
  void setVerticalOverflow(VerticalWrapMode m) { verticalOverflow_ = m; }
  bool bestFit() const { return bestFit_; }
  void setBestFit(bool on, int minSize = 10, int maxSize = 40);

  // The layout in the element's own space (rectangle with the pivot at the origin); empty
  // without a font. Cached until the text, the settings or the rectangle change.
  const TextLayout& layout() const;
  // The lines as laid out, as UTF-8 (tests and tools).
  std::vector<std::string> lines() const;
  // Width of the longest paragraph unwrapped, and the height at the current width.
  float preferredWidth() const;
  float preferredHeight() const;

  // A caret drawn before the code point at `index` of the laid-out text (text fields).
  void setCaret(int index, Color color, float width);
  void clearCaret() { caretIndex_ = -1; }
  // Where a caret at `index` stands: x and the baseline of its line, in the element's space.
  Vec2 caretPosition(int index) const;

  void populateMesh(UiMeshBuilder& mesh) override;

 private:
  TextLayoutSettings settings() const;
  void populateGlyphs(UiMeshBuilder& mesh, Font& font, const TextLayout& lay);

  std::string text_;
  Asset<Font> font_;
  int fontSize_ = 14;
  TextAnchor alignment_ = TextAnchor::UpperLeft;
  float lineSpacing_ = 1.0f;
  HorizontalWrapMode horizontalOverflow_ = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow_ = VerticalWrapMode::Truncate;
  bool bestFit_ = false;
  int minSize_ = 10;
  int maxSize_ = 40;
  int caretIndex_ = -1;
  Color caretColor_;
  float caretWidth_ = 2;

  struct CacheKey {
    std::string text;
    const Font* font = nullptr;
    TextLayoutSettings settings;
    Rect rect;
  };
  mutable bool cached_ = false;
  mutable CacheKey key_;
  mutable TextLayout layout_;
};

}  // namespace eng
