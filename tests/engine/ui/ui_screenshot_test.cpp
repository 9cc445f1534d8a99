// Renders the fixture scene with its dialog through GL in an offscreen window and checks the
// dialog's pixels: the panel, the bar filled to 40%, the button, and Chinese text in several
// shades where the glyphs are.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>

#include "engine/core/engine.h"
#include "engine/platform/window.h"
#include "engine/render/renderer.h"
#include "engine/ui/event_system.h"
#include "tests/fixtures/render/fixture_scene.h"
#include "tests/fixtures/ui/fixture_dialog.h"

namespace eng {
namespace {

struct Picture {
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;
  // The pixel at a screen point (origin bottom-left) as 0xRRGGBB, or -1 off the picture.
  int at(Vec2 p) const {
    int x = static_cast<int>(p.x), y = h - 1 - static_cast<int>(p.y);
    if (x < 0 || y < 0 || x >= w || y >= h) return -1;
    const uint8_t* q = &rgba[(static_cast<size_t>(y) * w + x) * 4];
    return q[0] << 16 | q[1] << 8 | q[2];
  }
  std::set<int> colours(const Rect& r) const {
    std::set<int> out;
    for (int y = static_cast<int>(r.y); y < r.y + r.height; ++y)
      for (int x = static_cast<int>(r.x); x < r.x + r.width; ++x) {
        int c = at({static_cast<float>(x), static_cast<float>(y)});
        if (c >= 0) out.insert(c >> 4 & 0x0f0f0f);
      }
    return out;
  }
};

int rgb(Color c) {
  auto b = [](float v) { return static_cast<int>(v * 255 + 0.5f); };
  return b(c.r) << 16 | b(c.g) << 8 | b(c.b);
}
bool near(int a, int b, int tol = 6) {
  for (int s : {16, 8, 0})
    if (std::abs((a >> s & 0xff) - (b >> s & 0xff)) > tol) return false;
  return true;
}

TEST(UiScreenshot, FixtureDialogDrawsPanelFillButtonAndText) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  std::string error;
  WindowOptions o;
  o.hidden = true;
  std::unique_ptr<Window> window = Window::create(o, &error);
  ASSERT_TRUE(window) << error;
  {
    Engine e;
    e.setHeadless(false);
    auto* r = e.addModule(std::make_unique<Renderer>(Renderer::Backend::GL, window.get()));
    e.addModule(std::make_unique<EventSystem>());
    r->setKeepLastFrame(true);
    fixture::FixtureDialog d;
    fixture::RenderSceneOptions opts;
    opts.addUi = [&](Engine& en, fixture::RenderScene&) { d = fixture::addFixtureDialog(en); };
    fixture::buildRenderScene(e, opts);
    for (int i = 0; i < 5; ++i) e.step();
    const std::string file = (std::filesystem::path(BEAMHAND_BIN_DIR) / "ui_fixture.png").string();
    ASSERT_TRUE(r->writeScreenshot(file, &error)) << error;

    Picture pic;
    int channels = 0;
    stbi_uc* data = stbi_load(file.c_str(), &pic.w, &pic.h, &channels, 4);
    ASSERT_NE(data, nullptr) << file;
    pic.rgba.assign(data, data + static_cast<size_t>(pic.w) * pic.h * 4);
    stbi_image_free(data);
    ASSERT_EQ(pic.w, 540);  // the default window: the UI at half scale

    auto centre = [](Component* c) { return RectTransform::ensure(c->gameObject()).worldRect(); };
    Rect panel = centre(d.panel), bar = centre(d.barBack), button = centre(d.nextImage);
    // A panel corner away from its content shows the panel's colour.
    EXPECT_TRUE(near(pic.at({panel.x + 8, panel.y + 8}), rgb(fixture::kPanelColour)))
        << std::hex << pic.at({panel.x + 8, panel.y + 8});
    // The bar: fill colour over its first 40%, the background beyond.
    float y = bar.y + bar.height / 2;
    EXPECT_TRUE(near(pic.at({bar.x + bar.width * 0.2f, y}), rgb(fixture::kFillColour)));
    EXPECT_TRUE(near(pic.at({bar.x + bar.width * 0.38f, y}), rgb(fixture::kFillColour)));
    EXPECT_TRUE(near(pic.at({bar.x + bar.width * 0.42f, y}), rgb(fixture::kBarBackColour)));
    EXPECT_TRUE(near(pic.at({bar.x + bar.width * 0.8f, y}), rgb(fixture::kBarBackColour)));
    // The button: its colour at the edge, white glyph strokes and their antialiased edges
    // in the label.
    EXPECT_TRUE(near(pic.at({button.x + 4, button.y + 4}), rgb(fixture::kButtonColour)));
    std::set<int> label = pic.colours(centre(d.nextLabel));
    EXPECT_GE(label.size(), 6u);
    EXPECT_TRUE(label.count(0x0f0f0f)) << "no white glyph pixels in the button label";
    // The title's glyphs: dark strokes on the panel, several shades between.
    std::set<int> title = pic.colours(centre(d.title));
    EXPECT_GE(title.size(), 8u);
  }
  window.reset();
}

}  // namespace
}  // namespace eng
