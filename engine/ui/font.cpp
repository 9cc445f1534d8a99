/*
 * Opens a font face, measures its characters and rasterises them into atlas pages. Bytes pass from
 * loadFile to fromMemory, where checkTables inspects the tables before stb_truetype opens the
 * face. After that, info maps a character to a glyph index and advance, and glyph draws it once
 * per pixel size, when outlineInBounds accepts the outline and place finds room. Impl holds the
 * bytes, stb state and pages these steps share.
 */
#include "engine/ui/font.h"

#include <stb/stb_truetype.h>

#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/guarded_read.h"
#include "engine/platform/settings.h"
#include "engine/render/texture.h"
#include "engine/ui/event_system.h"

namespace eng {

namespace {
constexpr int kPageSize = 1024;
constexpr int kPadding = 1;
constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// A page fills in rows: x and y say where the next block goes, rowHeight is the tallest block in
// the current row so far.
struct Page {
  std::shared_ptr<Texture> texture;
  int x = kPadding, y = kPadding, rowHeight = 0;
};
}  // namespace

namespace {

// Reads big-endian, as font files store numbers. The index is not checked here, so the caller must
// know that at + 1 lies inside the data.
uint32_t be16(const std::vector<unsigned char>& d, size_t at) {
  return uint32_t{d[at]} << 8 | d[at + 1];
}
uint32_t be32(const std::vector<unsigned char>& d, size_t at) {
  return be16(d, at) << 16 | be16(d, at + 2);
}

}  // namespace

struct Font::Impl {
  // info points into these bytes, so they must not be resized or replaced once stbtt_InitFont has
  // run.
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  int ascent = 0, descent = 0, lineGap = 0;
  std::map<int, std::unordered_map<char32_t, AtlasGlyph>> atlases;
  // Shared by the pixel sizes. Pages are added but not removed while the font lives, so the raw
  // texture pointers in the atlas entries stay valid.
  std::vector<Page> pages;
  std::vector<unsigned char> scratch;

  float scale(float size) const { return stbtt_ScaleForMappingEmToPixels(&info, size); }

  // stb_truetype reads outlines without bounds or a limit on nested parts; a glyph is drawn
  // only when all it reads lies inside its own slot of the glyf table.
  bool outlineInBounds(int g, int depth, int& budget) const {
    // The depth limit stops parts that contain themselves. The budget is shared by the whole
    // recursion and stops shallow glyphs that fan out into very many parts: glyph() starts it at
    // 256, so the 257th visit fails.
    if (depth > 8 || --budget < 0 || g < 0 || g >= info.numGlyphs) return false;
    if (!info.glyf) return true;  // CFF outlines: stb reads those through checked buffers
    auto loc = [&](int i) -> uint64_t {
      return info.indexToLocFormat ? be32(data, info.loca + 4 * i)
                                   : 2ull * be16(data, info.loca + 2 * i);
    };
    const uint64_t at = info.glyf + loc(g), end = info.glyf + loc(g + 1);
    // Equal offsets mean a glyph without an outline, such as a space, and are accepted; a reversed
    // pair is refused.
    if (end <= at) return end == at;
    if (end > data.size() || end - at < 10) return false;
    const int contours = static_cast<int16_t>(be16(data, at));
    uint64_t p = at + 10;
    if (contours >= 0) {
      if (p + 2 * contours + 2 > end) return false;
      const uint64_t points = contours ? be16(data, p + 2 * (contours - 1)) + 1 : 0;
      p += 2 * contours;
      p += 2 + be16(data, p);
      uint64_t coordBytes = 0;
      for (uint64_t n = 0; n < points;) {
        if (p >= end) return false;
        const unsigned f = data[p++];
        uint64_t repeat = 1;
        if (f & 8) {
          if (p >= end) return false;
          repeat += data[p++];
        }
        // A short coordinate takes one byte, an unchanged one none, any other two. Flag 0x0A with
        // repeat byte 3 covers 4 points: x adds 4 bytes and y adds 8.
        coordBytes += repeat * ((f & 2) ? 1 : (f & 16) ? 0 : 2);
        coordBytes += repeat * ((f & 4) ? 1 : (f & 32) ? 0 : 2);
        n += repeat;
      }
      return p + coordBytes <= end;
    }
    for (;;) {
      if (p + 4 > end) return false;
      const uint32_t flags = be16(data, p), part = be16(data, p + 2);
      // After the flags and glyph index come the arguments (4 or 2 bytes) and an optional
      // transform of 2, 4 or 8 bytes. Flags 0x21 advance by 8 and announce another part.
      p += 4 + ((flags & 1) ? 4 : 2) +
           ((flags & 8)      ? 2
            : (flags & 0x40) ? 4
            : (flags & 0x80) ? 8
                             : 0);
      if (p > end || !outlineInBounds(static_cast<int>(part), depth + 1, budget)) return false;
      if (!(flags & 0x20)) return true;
    }
  }

  // Room for a w x h block; the block's top-left pixel (row from the top).
  bool place(int w, int h, Page*& page, int& px, int& py) {
    // A block of up to 1022 pixels a side fits a fresh page. Refusing larger ones here is what
    // lets the second attempt succeed.
    if (w + 2 * kPadding > kPageSize || h + 2 * kPadding > kPageSize) return false;
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (!pages.empty()) {
        Page& p = pages.back();
        // With x at 1000, a block 30 wide would reach 1031 with its padding, so it starts a new
        // row below the tallest block of this one.
        if (p.x + w + kPadding > kPageSize) {
          p.x = kPadding;
          p.y += p.rowHeight + kPadding;
          p.rowHeight = 0;
        }
        if (p.y + h + kPadding <= kPageSize) {
          page = &p;
          px = p.x;
          py = p.y;
          p.x += w + kPadding;
          if (h > p.rowHeight) p.rowHeight = h;
          return true;
        }
      }
      Page fresh;
      fresh.texture = std::make_shared<Texture>(kPageSize, kPageSize, TextureFormat::Alpha8);
      fresh.texture->setName("glyph atlas " + std::to_string(pages.size()));
      fresh.texture->setWrap(TextureWrap::Clamp);
      pages.push_back(std::move(fresh));
    }
    return false;
  }
};

namespace {

// stb_truetype trusts every offset in the file. What it reads to open a face and map and
// measure characters is checked here first; empty when all of it lies inside the data.
std::string checkTables(const std::vector<unsigned char>& d, size_t face) {
  const size_t n = d.size();
  if (face + 12 > n) return "truncated table directory";
  const size_t count = be16(d, face + 4);
  if (face + 12 + 16 * count > n) return "truncated table directory";
  struct Table {
    size_t at = 0, len = 0;
    bool found = false;
  };
  std::map<std::string, Table> t;
  for (size_t i = 0; i < count; ++i) {
    size_t rec = face + 12 + 16 * i;
    // Table offsets count from the start of the file, not of the face. 64 bits keep at + len from
    // wrapping.
    uint64_t at = be32(d, rec + 8), len = be32(d, rec + 12);
    if (at + len > n) return "a table runs past the end of the file";
    t[std::string(reinterpret_cast<const char*>(&d[rec]), 4)] = {at, len, true};
  }
  auto need = [&](const char* tag, size_t min) { return t[tag].found && t[tag].len >= min; };
  if (!need("cmap", 4) || !need("head", 54) || !need("hhea", 36) || !need("maxp", 6) ||
      !need("hmtx", 0))
    return "a required table is missing or too short";
  const Table& cmap = t["cmap"];
  const size_t subtables = be16(d, cmap.at + 2);
  if (4 + 8 * subtables > cmap.len) return "damaged cmap table";
  for (size_t i = 0; i < subtables; ++i) {
    uint64_t sub = be32(d, cmap.at + 4 + 8 * i + 4);
    if (sub + 8 > cmap.len) return "damaged cmap table";
    const size_t at = cmap.at + sub;
    const uint32_t format = be16(d, at);
    uint64_t len = format >= 8 ? be32(d, at + 4) : be16(d, at + 2);
    if (sub + len > cmap.len) return "damaged cmap table";
    if (format == 0 && len < 262) return "damaged cmap table";
    if (format == 6 && (len < 10 || 10 + 2ull * be16(d, at + 8) > len)) return "damaged cmap table";
    if (format == 4) {
      const uint64_t segX2 = be16(d, at + 6);
      // The fixed fields take 16 bytes and the four arrays segX2 bytes each, so 2 segments need 16
      // + 16 = 32.
      if (len < 14 || 16 + 4 * segX2 > len) return "damaged cmap table";
      // stb's binary search steps by these header fields, and idRangeOffset points anywhere.
      if (be16(d, at + 8) + uint64_t{be16(d, at + 12)} > segX2) return "damaged cmap table";
      const size_t seg = segX2 / 2;
      for (size_t i = 0; i < seg; ++i) {
        const uint64_t end = be16(d, at + 14 + 2 * i), start = be16(d, at + 16 + 2 * seg + 2 * i);
        const uint64_t ro = be16(d, at + 16 + 6 * seg + 2 * i);
        // A non-zero offset counts from its own position to the first character's glyph. With 2
        // segments, i = 1, offset 2 and characters 65 to 90, the last glyph ends at byte 84, so a
        // shorter table is refused.
        if (ro != 0 && end >= start && 16 + 6 * seg + 2 * i + ro + 2 * (end - start) + 2 > len)
          return "damaged cmap table";
      }
    }
    if ((format == 12 || format == 13) && (len < 16 || 16 + 12ull * be32(d, at + 12) > len))
      return "damaged cmap table";
  }
  // A long metric takes 4 bytes and each glyph beyond them 2: 3 long metrics for 5 glyphs need 16.
  // Zero is refused because stb uses the last long metric for the glyphs beyond.
  const uint64_t longMetrics = be16(d, t["hhea"].at + 34), glyphCount = be16(d, t["maxp"].at + 4);
  if (longMetrics == 0 ||
      4 * longMetrics + 2 * (glyphCount > longMetrics ? glyphCount - longMetrics : 0) >
          t["hmtx"].len)
    return "damaged hmtx table";
  // CFF fonts have no glyf table and skip this. loca needs one entry more than there are glyphs,
  // because glyph g ends where entry g + 1 starts.
  if (need("glyf", 0)) {
    const uint64_t glyphs = be16(d, t["maxp"].at + 4);
    const bool longOffsets = be16(d, t["head"].at + 50) != 0;
    if (!need("loca", (glyphs + 1) * (longOffsets ? 4 : 2))) return "damaged loca table";
    const Table& loca = t["loca"];
    for (size_t g = 0; g <= glyphs; ++g) {
      uint64_t off = longOffsets ? be32(d, loca.at + 4 * g) : 2ull * be16(d, loca.at + 2 * g);
      if (off > t["glyf"].len) return "damaged loca table";
    }
  }
  return {};
}

}  // namespace

Font::Font() : impl_(std::make_unique<Impl>()) {}
Font::~Font() = default;

std::shared_ptr<Font> Font::fromMemory(std::vector<unsigned char> data, int face, std::string name,
                                       std::string* error) {
  auto fail = [&](const std::string& why) -> std::shared_ptr<Font> {
    if (error) *error = name + ": " + why;
    return nullptr;
  };
  // stb reads up to 12 bytes to recognise the file, and later the face's entry in a collection's
  // offset list, so each length is checked before the call that needs it.
  if (data.size() < 12) return fail("not a font file");
  int faces = stbtt_GetNumberOfFonts(data.data());
  if (faces <= 0) return fail("not a font file");
  if (face < 0 || face >= faces)
    return fail("face " + std::to_string(face) + " not in the file (it has " +
                std::to_string(faces) + ")");
  if (std::memcmp(data.data(), "ttcf", 4) == 0 && 12 + 4 * static_cast<size_t>(faces) > data.size())
    return fail("truncated font collection");
  int offset = stbtt_GetFontOffsetForIndex(data.data(), face);
  if (offset < 0 || static_cast<size_t>(offset) >= data.size()) return fail("not a font file");
  if (std::string why = checkTables(data, static_cast<size_t>(offset)); !why.empty())
    return fail("unreadable font tables (" + why + ")");
  std::shared_ptr<Font> f(new Font());
  // Moved into place before stbtt_InitFont, which keeps a pointer to the bytes it is given.
  f->impl_->data = std::move(data);
  if (!stbtt_InitFont(&f->impl_->info, f->impl_->data.data(), offset))
    return fail("unreadable font tables");
  stbtt_GetFontVMetrics(&f->impl_->info, &f->impl_->ascent, &f->impl_->descent, &f->impl_->lineGap);
  f->name_ = std::move(name);
  return f;
}

std::shared_ptr<Font> Font::loadFile(const std::string& path, int face, std::string* error) {
  std::string bytes;
  if (auto e = readInputFile(path, InputKind::Content, bytes)) {
    if (error) *error = e->message();
    return nullptr;
  }
  std::vector<unsigned char> data(bytes.begin(), bytes.end());
  return fromMemory(std::move(data), face, path, error);
}

std::shared_ptr<Font> Font::defaultFont(Engine& engine) {
  std::string path = engine.settings().getString("font.path", kDefaultFontPath);
  int face = engine.settings().getInt("font.face", 0);
  EventSystem* es = EventSystem::of(engine);
  // A changed font.path or font.face misses here, and the font found below replaces the kept one.
  if (es && es->defaultFont_ && es->defaultFontKey_ == std::make_pair(path, face))
    return es->defaultFont_;
  // Fonts stay loaded while anything uses them; the event system keeps the default one for
  // the engine's life so scene changes do not read the file again.
  static std::map<std::pair<std::string, int>, std::weak_ptr<Font>> cache;
  static std::set<std::pair<std::string, int>> reported;
  auto key = std::make_pair(path, face);
  std::shared_ptr<Font> f = cache[key].lock();
  if (!f) {
    std::string error;
    f = loadFile(path, face, &error);
    if (!f) {
      // Logged once per path and face. The failure itself is not cached, so a later call tries the
      // file again.
      if (reported.insert(key).second) logError("kvt ui font: {} (setting font.path)", error);
      return nullptr;
    }
    cache[key] = f;
  }
  if (es) {
    es->defaultFont_ = f;
    es->defaultFontKey_ = key;
  }
  return f;
}

Font::VMetrics Font::metrics(float size) const {
  float s = impl_->scale(size);
  VMetrics m;
  m.ascent = impl_->ascent * s;
  m.descent = impl_->descent * s;
  m.lineGap = impl_->lineGap * s;
  // descent is normally negative, so subtracting it adds the part below the baseline: ascent 800,
  // descent -200 and gap 0 at scale 0.02 give 20.
  m.lineHeight = (impl_->ascent - impl_->descent + impl_->lineGap) * s;
  return m;
}

const Font::GlyphInfo& Font::info(char32_t cp) const {
  auto it = glyphs_.find(cp);
  if (it != glyphs_.end()) return it->second;
  GlyphInfo g;
  g.index = stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(cp));
  // Glyph 0 is the font's missing-glyph shape; hasGlyph relies on unmapped characters ending up
  // there.
  if (g.index < 0 || g.index >= impl_->info.numGlyphs) g.index = 0;
  int lsb = 0;
  stbtt_GetGlyphHMetrics(&impl_->info, g.index, &g.advanceUnits, &lsb);
  return glyphs_.emplace(cp, g).first->second;
}

float Font::advance(char32_t cp, float size) const {
  return info(cp).advanceUnits * impl_->scale(size);
}

bool Font::hasGlyph(char32_t cp) const {
  return info(cp).index != 0;
}

// Draws on first use and answers from the atlas afterwards. A refused outline leaves the box at
// zero and draws nothing, yet its entry is stored too, so it is not tried again.
const Font::AtlasGlyph& Font::glyph(char32_t cp, int pixelSize) {
  auto& atlas = impl_->atlases[pixelSize];
  auto it = atlas.find(cp);
  if (it != atlas.end()) return it->second;
  AtlasGlyph out;
  const GlyphInfo& gi = info(cp);
  float s = impl_->scale(static_cast<float>(pixelSize));
  int ix0 = 0, iy0 = 0, ix1 = 0, iy1 = 0;
  int budget = 256;
  if (impl_->outlineInBounds(gi.index, 0, budget))
    stbtt_GetGlyphBitmapBox(&impl_->info, gi.index, s, s, &ix0, &iy0, &ix1, &iy1);
  int w = ix1 - ix0, h = iy1 - iy0;
  if (w > 0 && h > 0) {
    Page* page = nullptr;
    int px = 0, py = 0;
    if (impl_->place(w, h, page, px, py)) {
      impl_->scratch.assign(static_cast<size_t>(w) * h, 0);
      stbtt_MakeGlyphBitmap(&impl_->info, impl_->scratch.data(), w, h, w, s, s, gi.index);
      page->texture->setPixels(px, py, w, h, impl_->scratch.data(), w);
      out.texture = page->texture.get();
      // A block of 8 x 10 at px 1, py 1 gets the uv corner (1/1024, 1 - 11/1024) and the size
      // (8/1024, 10/1024).
      float inv = 1.0f / kPageSize;
      // Rows count from the top in the texture, uv from the bottom.
      out.uv = {px * inv, 1.0f - (py + h) * inv, w * inv, h * inv};
      // stb's box is y-down from the baseline.
      out.x0 = static_cast<float>(ix0);
      out.x1 = static_cast<float>(ix1);
      // Negating swaps the two ends: a box from iy0 = -10 to iy1 = 2 becomes y0 = -2 and y1 = 10,
      // so 10 pixels above the baseline and 2 below.
      out.y0 = static_cast<float>(-iy1);
      out.y1 = static_cast<float>(-iy0);
    }
  }
  return atlas.emplace(cp, out).first->second;
}

size_t Font::atlasPageCount() const {
  return impl_->pages.size();
}

}  // namespace eng
