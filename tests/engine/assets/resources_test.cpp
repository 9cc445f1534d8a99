/*
 * Checks how resource paths become files and cached objects, and how layer tables turn names into
 * indices and collision masks. A Resources object gets its root first, then loaders and aliases,
 * and later requests go through those. Results are shared pointers, so a caller's asset outlives a
 * cleared cache. Layer tables start with built-in names and are replaced only by a table that
 * reads without error. The fixture assets supply the real files, while the refused layer tables
 * are written inline.
 */
#include "engine/assets/resources.h"

#include <gtest/gtest.h>

#include "engine/assets/layers.h"
#include "engine/assets/prefab.h"
#include "engine/core/log.h"
#include "tests/engine/assets/test_types.h"

namespace eng::test {
namespace {

TEST(Resources, TextByPathMissingReadsEmptyWithOneLogLine) {
  Resources r;
  r.setRoot(fixtureAssets());
  auto text = r.loadText("Text/hello");
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text, "你好\nworld\n");

  // Several of these would reach an existing file if handed straight to the file system, such as
  // "../resources/Text/hello". They are refused for their form: climbing out, absolute, backslash,
  // empty segment, leading dot, or wrong letter case.
  for (const char* path : {"Text/missing", "Text/Hello", "../resources/Text/hello", "/etc/passwd",
                           "Text\\hello", "Text//hello", "./Text/hello", ""}) {
    LogCapture log;
    EXPECT_FALSE(r.loadText(path).has_value()) << path;
    EXPECT_EQ(log.lines(), 1) << path;
    EXPECT_TRUE(log.contains("text resource '" + std::string(path) + "' not found")) << log.text();
  }
}

TEST(Resources, TypedLoadersCachePerTypeAndPath) {
  Resources r;
  r.setRoot(fixtureAssets());
  // Counts loader runs, which is how a cache hit is told apart from a second load of an equal
  // asset.
  int calls = 0;
  r.registerLoader<Texture>(
      [&](const std::string& path, const std::string& file) {
        ++calls;
        EXPECT_TRUE(path == "Tex/icon" || path == "Icon") << path;
        auto t = std::make_shared<Texture>();
        t->file = file;
        return t;
      },
      {".jpg", ".png"});
  auto a = r.load<Texture>("Tex/icon");
  auto b = r.load<Texture>("Tex/icon");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(calls, 1);
  // The loader receives the full file name, with the extension that was found: .png here, though
  // .jpg is listed first.
  EXPECT_EQ(a->file, fixtureAssets() + "/resources/Tex/icon.png");
  // An alias reaches the same asset without a second load.
  r.addAlias("Icon", "Tex/icon");
  EXPECT_EQ(r.load<Texture>("Icon"), a);
  EXPECT_EQ(calls, 1);

  LogCapture log;
  EXPECT_EQ(r.load<Texture>("Tex/none"), nullptr);
  EXPECT_TRUE(log.contains("resource 'Tex/none' not found (.jpg, .png)"));
  // The path exists, but loaders are chosen by the requested type and none is registered for
  // std::string.
  EXPECT_EQ(r.load<std::string>("Tex/icon"), nullptr);
  EXPECT_TRUE(log.contains("no loader for"));
  // One line per failed request, so neither failure is reported twice.
  EXPECT_EQ(log.lines(), 2);

  // A loader that fails or throws reads as missing, and is tried again next time.
  Resources r2;
  r2.setRoot(fixtureAssets());
  int tries = 0;
  r2.registerLoader<Texture>(
      [&](const std::string&, const std::string&) -> std::shared_ptr<Texture> {
        // The first attempt throws and the second returns null, which covers both ways of failing
        // with one loader.
        if (++tries == 1) throw std::runtime_error("corrupt");
        return nullptr;
      },
      {".png"});
  log.clear();
  EXPECT_EQ(r2.load<Texture>("Tex/icon"), nullptr);
  EXPECT_TRUE(log.contains("could not be read")) << log.text();
  EXPECT_TRUE(log.contains("corrupt"));
  EXPECT_EQ(r2.load<Texture>("Tex/icon"), nullptr);
  // Two runs for two requests: a failure is not cached.
  EXPECT_EQ(tries, 2);

  // clearCache drops the cached asset; holders keep theirs.
  r.clearCache();
  auto c = r.load<Texture>("Tex/icon");
  EXPECT_EQ(calls, 2);
  // Since a still keeps the old texture alive, the new one cannot reuse its address, so unequal
  // pointers really mean a new load.
  EXPECT_NE(c, a);
  EXPECT_EQ(a->file, c->file);
}

TEST(Resources, PrefabsParsedOnceAndAliases) {
  Resources r;
  r.setRoot(fixtureAssets());
  auto p = r.loadPrefab("Test/Crate");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->path(), "Test/Crate");
  EXPECT_EQ(r.loadPrefab("Test/Crate"), p);
  // The alias is followed and the answer carries the spelling of the actual file.
  EXPECT_EQ(r.findFile("Hand/HandMove", {".json"}),
            fixtureAssets() + "/resources/Hand/HandMOVE.json");
  EXPECT_EQ(r.findFile("Hand/HandMOVE", {".json"}),
            fixtureAssets() + "/resources/Hand/HandMOVE.json");
  // Following the alias is not enough; the extension must match too, and a miss is an empty
  // string.
  EXPECT_EQ(r.findFile("Hand/HandMove", {".txt"}), "");
  r.addAlias("Crate", "Test/Crate");
  EXPECT_EQ(r.loadPrefab("Crate"), p);  // same file, same parse

  std::string error;
  EXPECT_EQ(r.loadPrefab("Test/Nope", &error), nullptr);
  EXPECT_NE(error.find("prefab 'Test/Nope' not found"), std::string::npos);
  // A text file that is not a prefab.
  EXPECT_EQ(r.loadPrefab("Text/hello", &error), nullptr);
  EXPECT_NE(error.find("not found"), std::string::npos);
}

TEST(Layers, NamesMasksAndMatrix) {
  LayerTable builtIn;
  EXPECT_EQ(builtIn.index("Default"), 0);
  EXPECT_EQ(builtIn.index("Ignore Raycast"), 2);
  EXPECT_EQ(builtIn.index("Water"), 4);
  EXPECT_EQ(builtIn.index("UI"), 5);
  EXPECT_EQ(builtIn.index("MONEY"), -1);
  EXPECT_EQ(builtIn.index(""), -1);
  EXPECT_EQ(builtIn.name(3), "");
  // An index beyond the table reads like an unnamed one, as index 3 does above.
  EXPECT_EQ(builtIn.name(40), "");
  EXPECT_TRUE(builtIn.collides(0, 31));

  Resources r;
  r.setRoot(fixtureAssets());
  const LayerTable& l = r.layers();
  EXPECT_EQ(l.index("MONEY"), 8);
  EXPECT_EQ(l.name(12), "DRAW");
  EXPECT_EQ(l.index("Water"), -1);  // the file's table replaces the built-in one
  // Each name sets the bit of its index: bit 0 is 1 and bit 8 is 256, so the mask is 257.
  EXPECT_EQ(l.mask({"Default", "MONEY"}), (1u << 0) | (1u << 8));
  {
    LogCapture log;
    // An unknown name adds no bit but does not spoil the others, so the mask is just 256.
    EXPECT_EQ(l.mask({"MONEY", "NOPE"}), 1u << 8);
    EXPECT_TRUE(log.contains("no layer is named 'NOPE'"));
  }
  EXPECT_FALSE(l.collides(8, 9));
  // One ignored pair works in both directions, whichever layer is named first.
  EXPECT_FALSE(l.collides(9, 8));
  // A layer can also ignore itself.
  EXPECT_FALSE(l.collides(12, 12));
  EXPECT_TRUE(l.collides(8, 8));
  EXPECT_TRUE(l.collides(0, 12));
  EXPECT_FALSE(l.collides(-1, 0));
  // The complement leaves each bit set except bit 9, the one layer that layer 8 ignores.
  EXPECT_EQ(l.collisionMask(8), ~(1u << 9));

  LayerTable m;
  m.setCollides(3, 7, false);
  EXPECT_FALSE(m.collides(7, 3));
  m.setCollides(7, 3, true);
  EXPECT_TRUE(m.collides(3, 7));
}

TEST(Layers, BadTablesAreRefusedWithTheReason) {
  struct Case {
    const char* text;
    const char* want;
  };
  // Each text has a single flaw, so the reason reported is the one wanted. In the duplicate case
  // "A" takes index 1 first, and the message for "B" names that holder.
  const Case cases[] = {
      {"{", "not valid JSON"},
      {R"({"layers": [1]})", "expected {\"layers\""},
      {R"({"layers": {"A": 32}})", "layer 'A': value 32: expected an index 0..31"},
      {R"({"layers": {"A": 1, "B": 1}})", "layer 'B': index 1 is already 'A'"},
      {R"({"layers": {"": 3}})", "empty name"},
      {R"({"layers": {"A": 1}, "ignore": [["A", "Z"]]})", "no layer is named 'Z'"},
      {R"({"layers": {"A": 1}, "ignore": [["A"]]})", "expected [layer, layer]"},
      {R"({"layers": {"A": 1}, "ignore": {}})", "'ignore': expected an array"},
  };
  for (const Case& c : cases) {
    LayerTable t;
    std::string error;
    EXPECT_FALSE(t.loadJson(c.text, "L.json", error)) << c.text;
    EXPECT_NE(error.find(c.want), std::string::npos) << error;
    // Searching backward from position 0 can only match at the start, so this tests for a prefix.
    EXPECT_EQ(error.rfind("L.json", 0), 0u) << error;
    // Loading is all or nothing: even when "A" was valid and a later entry failed, the built-in
    // names are still in force.
    EXPECT_EQ(t.index("UI"), 5);  // unchanged
  }
}

}  // namespace
}  // namespace eng::test
