/*
 * Checks how textures store and clip pixels, how pictures pass through files, and how sprites turn
 * pixel rectangles into uv and world sizes. Pixels are kept row by row from the top, so pixel (x,
 * y) of an Alpha8 texture is byte y * width + x. The file test uses one temporary path in turn for
 * a good picture, a missing file and an oversized one, so its steps depend on their order.
 */
#include "engine/render/texture.h"

#include <gtest/gtest.h>

#include <fstream>

#include <filesystem>

#include "engine/render/renderer.h"
#include "engine/render/sprite.h"

namespace eng {
namespace {

TEST(TextureTest, SetPixelsClipsAndResizeKeepsTheTopLeft) {
  Texture t(4, 4, TextureFormat::Alpha8);
  const uint8_t block[9] = {10, 20, 30, 40, 50, 60, 70, 80, 90};
  uint64_t v = t.version();
  t.setPixels(2, 2, 3, 3, block);  // only the top-left 2x2 of the block fits
  EXPECT_GT(t.version(), v);
  EXPECT_EQ(t.pixels()[2 * 4 + 2], 10);
  // The source keeps its row length of 3 when clipped: (3, 3) takes block[1 * 3 + 1], which is 50.
  EXPECT_EQ(t.pixels()[3 * 4 + 3], 50);
  // An Alpha8 pixel reads as white with the stored byte as its alpha.
  EXPECT_EQ(t.pixel(3, 3), Color(1, 1, 1, 50 / 255.0f));
  EXPECT_EQ(t.pixel(9, 0), Color::clear());
  t.resize(8, 2);
  EXPECT_EQ(t.width(), 8);
  EXPECT_EQ(t.pixels().size(), 16u);
  EXPECT_EQ(t.pixels()[0 * 8 + 2], 0);
  // Rows must be moved to the new width. If the bytes merely stayed in place, index 11 would still
  // hold the 20 written at (3, 2).
  EXPECT_EQ(t.pixels()[1 * 8 + 3], 0);
  t.setPixels(0, 0, 1, 1, block);
  EXPECT_EQ(t.pixel(0, 0).a, 10 / 255.0f);
}

TEST(TextureTest, PngRoundTripAndReadErrorsNameTheFile) {
  const uint8_t px[2 * 2 * 4] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 9, 9, 128};
  auto file = (std::filesystem::temp_directory_path() / "beamhand_texture_test.png").string();
  std::string error;
  ASSERT_TRUE(writePng(file, 2, 2, px, &error)) << error;
  auto t = Texture::loadFile(file, &error);
  ASSERT_TRUE(t) << error;
  EXPECT_EQ(t->pixel(0, 0), Color(1, 0, 0, 1));  // top-left stays top-left
  EXPECT_EQ(t->pixel(0, 1), Color(0, 0, 1, 1));
  EXPECT_NEAR(t->pixel(1, 1).a, 128 / 255.0f, 1e-6f);
  std::filesystem::remove(file);

  EXPECT_EQ(Texture::loadFile(file, &error), nullptr);
  EXPECT_NE(error.find(file), std::string::npos);
  EXPECT_FALSE(writePng("/no/such/dir/x.png", 2, 2, px, &error));
  EXPECT_NE(error.find("/no/such/dir/x.png"), std::string::npos);

  // Found by fuzzing: an 18-byte run-length picture header claiming 8224 x 8224 pixels took
  // gigabytes to decode from a file of a few bytes.
  const char tga[] = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x20, 0x20, 0x20, 0x20, 32, 0, 'x'};
  // The temporary stream closes at the end of this statement, so the bytes are in the file before
  // loadFile opens it.
  std::ofstream(file, std::ios::binary).write(tga, sizeof tga);
  EXPECT_EQ(Texture::loadFile(file, &error), nullptr);
  EXPECT_NE(error.find("picture of 8224 x 8224 pixels is larger than 8192"), std::string::npos)
      << error;
  std::filesystem::remove(file);
}

TEST(TextureTest, SpriteRectsInTexturePixels) {
  auto t = std::make_shared<Texture>(64, 32);
  Sprite whole(t);
  EXPECT_EQ(whole.rect(), (Rect{0, 0, 64, 32}));
  // Without a given scale, 100 pixels make one world unit.
  EXPECT_EQ(whole.worldSize(), Vec2(0.64f, 0.32f));
  Sprite part(t, {16, 8, 32, 16}, {0, 0}, 16);
  // 16 / 64 and 8 / 32 give the corner, 32 / 64 and 16 / 32 the size.
  EXPECT_EQ(part.uvRect(), (Rect{0.25f, 0.25f, 0.5f, 0.5f}));
  EXPECT_EQ(part.worldSize(), Vec2(2, 1));
  EXPECT_EQ(part.pixelSize(), Vec2(32, 16));
}

}  // namespace
}  // namespace eng
