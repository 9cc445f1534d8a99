// The fixture scene through GL in an offscreen window: the figure, the beams and the sparks
// show in their places, in several colours, and GLES draws the same picture.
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

// Renders the fixture scene through GL (or GLES 3.0) in an offscreen window, writes the PNG and
// reads it back.
struct Shot {
  Picture pic;
  Vec3 beamStart, beamEnd;
  std::string error;
};

void renderFixture(bool gles, const std::string& file, Shot& shot) {
  // ctest sets it; a plain run of the binary should not need an X server either.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  WindowOptions o;
  o.hidden = true;
  o.gles = gles;
  auto window = Window::create(o, &shot.error);
  if (!window) return;
  {
    Engine e;
    e.setHeadless(false);
    auto* r = e.addModule(std::make_unique<Renderer>(Renderer::Backend::GL, window.get()));
    if (r->backend() != Renderer::Backend::GL) {
      shot.error = "no GL backend";
      return;
    }
    r->setKeepLastFrame(true);
    fixture::RenderScene scene = fixture::buildRenderScene(e);
    shot.beamStart = scene.beamStart;
    shot.beamEnd = scene.beamEnd;
    for (int i = 0; i < 20; ++i) e.step();  // the sparks fly out
    if (!r->writeScreenshot(file, &shot.error)) return;
  }
  int channels = 0;
  stbi_uc* data = stbi_load(file.c_str(), &shot.pic.w, &shot.pic.h, &channels, 4);
  if (!data) {
    shot.error = "cannot read back " + file;
    return;
  }
  shot.pic.rgba.assign(data, data + static_cast<size_t>(shot.pic.w) * shot.pic.h * 4);
  stbi_image_free(data);
}

std::string outFile(const char* name) {
  return (std::filesystem::path(BEAMHAND_BIN_DIR) / name).string();
}

TEST(ScreenshotTest, FixtureSceneShowsFigureBeamAndSparks) {
  Shot shot;
  renderFixture(false, outFile("render_fixture.png"), shot);
  ASSERT_EQ(shot.error, "");
  const Picture& pic = shot.pic;
  EXPECT_EQ(pic.w, 540);
  EXPECT_EQ(pic.h, 960);

  // World points to screen pixels the way the fixture's camera sees them.
  Engine e;
  e.addModule(std::make_unique<Renderer>())->setVirtualScreenSize({540, 960});
  GameObject* camObj = e.createObject("Camera");
  camObj->transform().setPosition({0, 1, -10});
  Camera* cam = camObj->addComponent<Camera>();
  auto screen = [&](Vec3 w) {
    Vec3 p = cam->worldToScreenPoint(w);
    return Vec2{p.x, p.y};
  };

  const int background = pic.at({5, static_cast<float>(pic.h - 5)});
  // The head is lit, so it differs from the background and shades across.
  Vec2 head = screen({0, 1.45f, 0});
  EXPECT_NE(pic.at(head), background);
  EXPECT_GE(pic.colours(head, 20).size(), 4u) << "head region";
  // The body is red.
  Vec2 body = screen({0, 0.45f, 0});
  int bc = pic.at(body);
  EXPECT_GT(bc >> 16 & 0xff, (bc >> 8 & 0xff) + 60) << std::hex << bc;
  EXPECT_GE(pic.colours(body, 30).size(), 3u) << "body region";
  // The beam's middle is bright cyan.
  Vec2 mid = screen(lerp(shot.beamStart, shot.beamEnd, 0.5f));
  int mc = pic.at(mid);
  EXPECT_GT(mc & 0xff, 150) << std::hex << mc;
  EXPECT_GE(pic.colours(mid, 12).size(), 3u) << "beam region";
  // Orange sparks around the beam's end.
  EXPECT_GE(pic.colours(screen(shot.beamEnd), 40).size(), 6u) << "spark region";
  // The particle beam along the floor is green.
  int pb = pic.at(screen({-3, -1.6f, 0}));
  EXPECT_GE(pb >> 8 & 0xff, 200) << std::hex << pb;
  EXPECT_GT(pb >> 8 & 0xff, (pb & 0xff) + 20) << std::hex << pb;
  // The whole picture is far from blank.
  std::set<int> all;
  for (size_t i = 0; i < pic.rgba.size(); i += 4 * 7)
    all.insert(pic.rgba[i] >> 4 << 8 | pic.rgba[i + 1] >> 4 << 4 | pic.rgba[i + 2] >> 4);
  EXPECT_GE(all.size(), 40u);
}

TEST(ScreenshotTest, GlesShadersDrawTheSamePicture) {
  Shot desktop, gles;
  renderFixture(false, outFile("render_fixture.png"), desktop);
  renderFixture(true, outFile("render_fixture_gles.png"), gles);
  ASSERT_EQ(desktop.error, "");
  ASSERT_EQ(gles.error, "");
  ASSERT_EQ(desktop.pic.rgba.size(), gles.pic.rgba.size());
  // The sparks are random per system (seeded by creation), so their corner is left out.
  size_t differ = 0;
  const int w = desktop.pic.w;
  for (size_t i = 0; i < desktop.pic.rgba.size(); i += 4) {
    const int x = static_cast<int>(i / 4) % w, y = static_cast<int>(i / 4) / w;
    if (x > w / 2 && y > 250 && y < 600) continue;
    for (int c = 0; c < 3; ++c)
      if (std::abs(desktop.pic.rgba[i + c] - gles.pic.rgba[i + c]) > 8) {
        ++differ;
        break;
      }
  }
  EXPECT_LT(differ, desktop.pic.rgba.size() / 4 / 1000) << "pixels that differ";
}

}  // namespace
}  // namespace eng
