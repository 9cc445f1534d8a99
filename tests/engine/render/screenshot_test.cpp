// Renders the fixture scene through GL in an offscreen window and checks the picture: the
// figure, the beam and the sparks show in their places, in several colours.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>

#include "engine/core/engine.h"
#include "engine/platform/window.h"
#include "engine/render/renderer.h"
#include "tests/fixtures/render/fixture_scene.h"

namespace eng {
namespace {

struct Picture {
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;
  // Pixel at screen point (origin bottom-left), as RGB packed, or -1 off the picture.
  int at(Vec2 p) const {
    int x = static_cast<int>(p.x), y = h - 1 - static_cast<int>(p.y);
    if (x < 0 || y < 0 || x >= w || y >= h) return -1;
    const uint8_t* q = &rgba[(static_cast<size_t>(y) * w + x) * 4];
    return q[0] << 16 | q[1] << 8 | q[2];
  }
  // Distinct colours (to 4 bits a channel) in a box of +-r pixels around p.
  std::set<int> colours(Vec2 p, int r) const {
    std::set<int> out;
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx) {
        int c = at({p.x + dx, p.y + dy});
        if (c >= 0) out.insert((c >> 4 & 0x0f0f0f));
      }
    return out;
  }
};

class ScreenshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // ctest sets it; a plain run of the binary should not need an X server either.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::string error;
    WindowOptions o;
    o.hidden = true;
    window_ = Window::create(o, &error);
    ASSERT_TRUE(window_) << error;
  }
  void TearDown() override {
    engine_.reset();  // the renderer's GL objects go before the context
    window_.reset();
  }

  std::unique_ptr<Window> window_;
  std::unique_ptr<Engine> engine_ = std::make_unique<Engine>();
};

TEST_F(ScreenshotTest, FixtureSceneShowsFigureBeamAndSparks) {
  Engine& e = *engine_;
  e.setHeadless(false);
  auto* r = e.addModule(std::make_unique<Renderer>(Renderer::Backend::GL, window_.get()));
  ASSERT_EQ(r->backend(), Renderer::Backend::GL);
  r->setKeepLastFrame(true);
  fixture::RenderScene s = fixture::buildRenderScene(e);
  for (int i = 0; i < 20; ++i) e.step();  // the sparks fly out

  const std::string file =
      (std::filesystem::path(BEAMHAND_BIN_DIR) / "render_fixture.png").string();
  std::string error;
  ASSERT_TRUE(r->writeScreenshot(file, &error)) << error;

  Picture pic;
  int channels = 0;
  stbi_uc* data = stbi_load(file.c_str(), &pic.w, &pic.h, &channels, 4);
  ASSERT_NE(data, nullptr) << file;
  pic.rgba.assign(data, data + static_cast<size_t>(pic.w) * pic.h * 4);
  stbi_image_free(data);
  EXPECT_EQ(pic.w, 540);
  EXPECT_EQ(pic.h, 960);

  const int background = pic.at({5, static_cast<float>(pic.h - 5)});
  auto screen = [&](Vec3 w) {
    Vec3 p = s.camera->worldToScreenPoint(w);
    return Vec2{p.x, p.y};
  };
  // The head and body are lit, so they differ from the background and shade across.
  Vec2 head = screen(s.head->transform().position());
  EXPECT_NE(pic.at(head), background);
  EXPECT_GE(pic.colours(head, 20).size(), 4u) << "head region";
  Vec2 body = screen(s.figure->transform().position() + Vec3{0, 0.45f, 0});
  EXPECT_NE(pic.at(body), background);
  // Red body: red dominates.
  int bc = pic.at(body);
  EXPECT_GT(bc >> 16 & 0xff, (bc >> 8 & 0xff) + 60) << std::hex << bc;
  // The beam's middle is bright cyan.
  Vec2 mid = screen(lerp(s.beamStart, s.beamEnd, 0.5f));
  int mc = pic.at(mid);
  EXPECT_GT(mc & 0xff, 150) << std::hex << mc;
  EXPECT_GE(pic.colours(mid, 12).size(), 3u) << "beam region";
  // Orange sparks around the beam's end.
  std::set<int> end = pic.colours(screen(s.beamEnd), 40);
  EXPECT_GE(end.size(), 6u) << "spark region";
  // The whole picture is far from blank.
  std::set<int> all;
  for (size_t i = 0; i < pic.rgba.size(); i += 4 * 7)
    all.insert(pic.rgba[i] >> 4 << 8 | pic.rgba[i + 1] >> 4 << 4 | pic.rgba[i + 2] >> 4);
  EXPECT_GE(all.size(), 40u);
}

}  // namespace
}  // namespace eng
