#include "engine/ui/text.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets/resources.h"
#include "engine/core/log.h"
#include "engine/platform/settings.h"
#include "engine/render/texture.h"
#include "engine/ui/event_system.h"
#include "engine/ui/font.h"
#include "engine/ui/ui_draw.h"
#include "engine/ui/utf8.h"
#include "tests/engine/ui/ui_test_helpers.h"

using namespace eng;
using uitest::UiWorld;

namespace {

constexpr const char* kFontPath = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

std::shared_ptr<Font> cjkFont() {
  static std::shared_ptr<Font> f = [] {
    std::string error;
    auto font = Font::loadFile(kFontPath, 0, &error);
    EXPECT_TRUE(font) << error;
    return font;
  }();
  return f;
}

std::vector<std::string> wrap(const std::string& text, float size, float width) {
  std::vector<std::string> out;
  for (auto& l : breakLines(*cjkFont(), utf8::decode(text), size, width))
    out.push_back(utf8::encode(l));
  return out;
}

TEST(Font, ReadsTheCjkFaceAndItsMetrics) {
  auto f = cjkFont();
  ASSERT_TRUE(f);
  EXPECT_TRUE(f->hasGlyph(U'中'));
  EXPECT_TRUE(f->hasGlyph(U'A'));
  EXPECT_FALSE(f->hasGlyph(0xE000));  // private use: no glyph
  // Ideographs are one em wide; Latin letters narrower.
  EXPECT_NEAR(f->advance(U'中', 40), 40, 0.5f);
  EXPECT_LT(f->advance(U'i', 40), 20);
  Font::VMetrics m = f->metrics(40);
  EXPECT_GT(m.ascent, 0);
  EXPECT_LT(m.descent, 0);
  EXPECT_GE(m.lineHeight, m.ascent - m.descent);
  // Metrics scale with the size: layout units do not depend on pixels.
  EXPECT_NEAR(f->metrics(80).lineHeight, 2 * m.lineHeight, 1e-3f);

  std::string error;
  EXPECT_FALSE(Font::loadFile("/nonexistent/font.ttf", 0, &error));
  EXPECT_NE(error.find("/nonexistent/font.ttf"), std::string::npos);
  // A directory once sized the buffer from tellg() and died on bad_alloc.
  EXPECT_FALSE(Font::loadFile("/tmp", 0, &error));
  EXPECT_NE(error.find("/tmp: is a directory"), std::string::npos) << error;
  EXPECT_FALSE(Font::loadFile(kFontPath, 99, &error));
  EXPECT_NE(error.find("face 99"), std::string::npos);
  EXPECT_FALSE(Font::fromMemory({'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't', '!', '!'}, 0,
                                "junk.ttf", &error));
  EXPECT_NE(error.find("junk.ttf"), std::string::npos);
  // Found by fuzzing: a directory of 43 tables in a 93-byte file sent stb_truetype reading
  // far past the end.
  std::vector<unsigned char> shortDirectory(93, 0);
  for (size_t i : {0, 5, 7}) shortDirectory[i] = i == 0 ? '1' : 0x2b;
  EXPECT_FALSE(Font::fromMemory(shortDirectory, 0, "short.ttf", &error));
  EXPECT_NE(error.find("short.ttf: unreadable font tables (truncated table directory)"),
            std::string::npos)
      << error;
}

// The outline check in front of the rasteriser lets every real glyph through.
TEST(Font, TheShippedFontsGlyphsAllGetInk) {
  auto font = cjkFont();
  ASSERT_TRUE(font);
  for (char32_t cp : utf8::decode("第关奖励冰冻手缩小画笔木条金币AZaz09!?")) {
    EXPECT_NE(font->glyph(cp, 40).texture, nullptr) << static_cast<uint32_t>(cp);
  }
  EXPECT_EQ(font->glyph(U' ', 40).texture, nullptr);
}

// At 40 units an ideograph is 40 wide, so 200 holds five.
TEST(TextWrap, ChineseBreaksBetweenAnyTwoCharacters) {
  EXPECT_EQ(wrap("这是一个很长的中文句子需要自动换行", 40, 200),
            (std::vector<std::string>{"这是一个很", "长的中文句", "子需要自动", "换行"}));
  // Exactly full lines do not spill a line.
  EXPECT_EQ(wrap("一二三四五", 40, 200), (std::vector<std::string>{"一二三四五"}));
  EXPECT_EQ(wrap("一二三四五六", 40, 200), (std::vector<std::string>{"一二三四五", "六"}));
}

TEST(TextWrap, PunctuationStaysWithItsCharacter) {
  // Two ideographs a line: "，" and "。" may not begin a line, so the character before them
  // moves down with them; "（" may not end one.
  EXPECT_EQ(wrap("你好，世界。", 40, 80), (std::vector<std::string>{"你", "好，", "世", "界。"}));
  // Three a line: "（" moves down rather than end the first line, and "百" goes with "）".
  EXPECT_EQ(wrap("金币（一百）", 40, 120), (std::vector<std::string>{"金币", "（一", "百）"}));
}

TEST(TextWrap, LatinBreaksAtSpacesAndLongWordsWhereTheyMust) {
  auto f = cjkFont();
  float helloWorld = measureLine(*f, U"hello world", 40);
  EXPECT_EQ(wrap("hello world foo", 40, helloWorld + 1),
            (std::vector<std::string>{"hello world", "foo"}));
  // Trailing spaces hang past the edge instead of pushing a word down.
  EXPECT_EQ(wrap("hello world   foo", 40, helloWorld + 1),
            (std::vector<std::string>{"hello world", "foo"}));
  std::vector<std::string> lines = wrap("abcdefghijklmnopqrstuvwxyz", 40, 200);
  ASSERT_GT(lines.size(), 1u);
  std::string joined;
  for (auto& l : lines) {
    EXPECT_LE(measureLine(*f, utf8::decode(l), 40), 200 + 1e-3f) << l;
    joined += l;
  }
  EXPECT_EQ(joined, "abcdefghijklmnopqrstuvwxyz");
  // Chinese next to Latin may break between them, never inside the word.
  std::vector<std::string> mixed = wrap("得分score达到", 40, measureLine(*f, U"得分score", 40) + 1);
  EXPECT_EQ(mixed, (std::vector<std::string>{"得分score", "达到"}));
}

TEST(TextWrap, ExplicitLineBreaksAlwaysBreak) {
  EXPECT_EQ(wrap("第一行\n第二行", 40, 0), (std::vector<std::string>{"第一行", "第二行"}));
  EXPECT_EQ(wrap("a\r\nb", 40, 0), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(wrap("a\n\nb\n", 40, 0), (std::vector<std::string>{"a", "", "b", ""}));
  EXPECT_EQ(wrap("一二三四五六\n七", 40, 200),
            (std::vector<std::string>{"一二三四五", "六", "七"}));
}

TEST(TextLayoutTest, AlignmentSpacingTruncationAndBestFit) {
  auto f = cjkFont();
  Font::VMetrics m = f->metrics(40);
  Rect rect{-300, -100, 600, 200};
  TextLayoutSettings s;
  s.fontSize = 40;
  s.alignment = TextAnchor::MiddleCenter;
  TextLayout one = layoutText(*f, U"中文", s, rect);
  ASSERT_EQ(one.lines.size(), 1u);
  EXPECT_NEAR(one.lines[0].x, -40, 0.5f);  // 80 wide, centred on 0
  EXPECT_NEAR(one.lines[0].baseline, (m.ascent - m.descent) / 2 - m.ascent, 1e-3f);

  s.alignment = TextAnchor::UpperRight;
  s.lineSpacing = 1.5f;
  TextLayout two = layoutText(*f, U"一\n二", s, rect);
  ASSERT_EQ(two.lines.size(), 2u);
  EXPECT_NEAR(two.lines[0].baseline, 100 - m.ascent, 1e-3f);
  EXPECT_NEAR(two.lines[0].baseline - two.lines[1].baseline, 1.5f * m.lineHeight, 1e-3f);
  EXPECT_NEAR(two.lines[1].x + two.lines[1].width, 300, 1e-3f);

  // Only the lines that fit the height are kept, unless told to overflow.
  s.lineSpacing = 1;
  TextLayout cut = layoutText(*f, U"1\n2\n3\n4\n5\n6\n7\n8", s, rect);
  EXPECT_TRUE(cut.truncated);
  EXPECT_EQ(cut.lines.size(),
            static_cast<size_t>((200 - (m.ascent - m.descent)) / m.lineHeight) + 1);
  s.verticalOverflow = VerticalWrapMode::Overflow;
  EXPECT_EQ(layoutText(*f, U"1\n2\n3\n4\n5\n6\n7\n8", s, rect).lines.size(), 8u);

  // Best fit: a long text shrinks until it fits; a short one takes the largest size.
  s.verticalOverflow = VerticalWrapMode::Truncate;
  s.bestFit = true;
  s.minSize = 10;
  s.maxSize = 60;
  std::u32string longText(60, U'字');
  TextLayout fit = layoutText(*f, longText, s, rect);
  EXPECT_LT(fit.fontSize, 60);
  EXPECT_GE(fit.fontSize, 10);
  EXPECT_FALSE(fit.truncated);
  EXPECT_LE(fit.height, 200 + 1e-3f);
  // One size larger would not have fitted.
  TextLayoutSettings bigger = s;
  bigger.bestFit = false;
  bigger.fontSize = fit.fontSize + 1;
  bigger.verticalOverflow = VerticalWrapMode::Overflow;
  EXPECT_GT(layoutText(*f, longText, bigger, rect).height, 200);
  EXPECT_EQ(layoutText(*f, U"短", s, rect).fontSize, 60);
}

// Layout is in canvas units: the same lines at every screen size, while the glyph quads are
// drawn at the screen's pixel size.
TEST(TextElement, SameLinesAtEverySizeAndGlyphsInPixels) {
  std::vector<std::string> firstLines;
  for (Vec2 screen : {Vec2{1080, 1920}, Vec2{540, 960}}) {
    UiWorld w(screen);
    GameObject* canvas = w.canvas("Canvas");
    Text* t =
        w.element<Text>(canvas, "Caption", {0.5f, 0.5f}, {0.5f, 0.5f}, {-200, -100}, {200, 100});
    t->setFont(cjkFont());
    t->setFontSize(40);
    t->setText("恭喜过关！获得金币奖励");
    w.frame();
    std::vector<std::string> lines = t->lines();
    if (firstLines.empty())
      firstLines = lines;
    else
      EXPECT_EQ(lines, firstLines);
    EXPECT_EQ(lines, (std::vector<std::string>{"恭喜过关！获得金币奖", "励"}));

    UiBatch batch;
    buildUiBatch(w.engine, batch);
    ASSERT_EQ(batch.lists().size(), 1u);
    const auto& quads = batch.lists()[0].quads;
    ASSERT_EQ(quads.size(), 11u);  // one quad per glyph with ink
    float k = screen.y / 1920;
    Rect box = t->rectTransform().worldRect();
    for (const UiQuad& q : quads) {
      ASSERT_NE(q.texture, nullptr);
      EXPECT_EQ(q.texture->format(), TextureFormat::Alpha8);
      for (const UiVertex& v : q.v) {
        EXPECT_GE(v.position.x, box.x - 2);
        EXPECT_LE(v.position.x, box.x + box.width + 2);
        EXPECT_GE(v.position.y, box.y - 2);
        EXPECT_LE(v.position.y, box.y + box.height + 2);
      }
    }
    // An ideograph's ink is close to a full em at the pixel size (40 units = 40 k pixels).
    const UiQuad& first = quads[0];
    float inkWidth = first.v[2].position.x - first.v[0].position.x;
    EXPECT_GT(inkWidth, 30 * k);
    EXPECT_LE(inkWidth, 41 * k);
  }
}

TEST(TextElement, MissingFontLogsOnceAndDrawsNothing) {
  UiWorld w;
  w.engine.settings().set("font.path", "/nonexistent/cjk.ttc");
  LogCapture log;
  GameObject* canvas = w.canvas("Canvas");
  Text* a = w.fullScreen<Text>(canvas, "A");
  Text* b = w.fullScreen<Text>(canvas, "B");
  a->setText("一");
  b->setText("二");
  w.frame();
  UiBatch batch;
  buildUiBatch(w.engine, batch);
  EXPECT_EQ(batch.quadCount(), 0u);
  EXPECT_TRUE(a->lines().empty());
  EXPECT_TRUE(log.contains("/nonexistent/cjk.ttc"));
  EXPECT_EQ(log.lines(), 1);
}

// A font in the game's resources, named by path in a Text's `font` field.
TEST(TextElement, FontsLoadAsResources) {
  namespace fs = std::filesystem;
  fs::path root = fs::temp_directory_path() / ("ui_fonts_" + std::to_string(::getpid()));
  fs::create_directories(root / "resources" / "Fonts");
  fs::copy_file(kFontPath, root / "resources" / "Fonts" / "Cjk.ttc",
                fs::copy_options::overwrite_existing);
  {
    UiWorld w;
    EventSystem::install(w.engine);
    w.engine.resources().setRoot(root.string());
    auto f = w.engine.resources().load<Font>("Fonts/Cjk");
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->hasGlyph(U'关'));
    LogCapture log;
    EXPECT_FALSE(w.engine.resources().load<Font>("Fonts/Missing"));
    EXPECT_TRUE(log.contains("Fonts/Missing"));
  }
  fs::remove_all(root);
}

}  // namespace
