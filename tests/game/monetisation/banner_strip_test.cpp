// The network's banner strip and the interface the banner helper raises meet to the pixel.
#include <gtest/gtest.h>

#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "game/data/pref_manager.h"
#include "game/monetisation/ads_manager.h"
#include "game/monetisation/banner_ui_helper.h"
#include "game/startup/remote_config.h"
#include "sdk/ads/ad_network.h"
#include "tests/game/level_play/level_fixture.h"

namespace {

class BannerStripTest : public game::test::LevelTest,
                        public ::testing::WithParamInterface<eng::Vec2> {};

TEST_P(BannerStripTest, TheStripsTopIsTheInterfacesBottom) {
  const eng::Vec2 shape = GetParam();
  eng::EventSystem::install(engine);  // lays the canvases out each frame
  auto* renderer = engine.addModule(std::make_unique<eng::Renderer>());
  renderer->setVirtualScreenSize(shape);
  sdk::AdNetworkOptions o;
  for (auto& f : o.formats) f.latency = 0.1;
  sdk::AdNetwork::install(engine, o);
  RemoteConfig::setInstance(
      *RemoteConfig::parse(R"({"is_banner_open": 1, "banner_show_level": 0})", "test"));
  addLevel("Level1");
  enter("Level1");  // the level asks for the banner when it starts

  // The level screen's way: a scaled root canvas with a panel over it, raised by the helper.
  eng::GameObject* root = engine.createObject("Canvas");
  root->addComponent<eng::RectTransform>();
  root->addComponent<eng::Canvas>();
  root->addComponent<eng::CanvasScaler>();
  eng::GameObject* p = engine.createObject("Panel", root);
  auto* panel = p->addComponent<eng::RectTransform>();
  panel->setAnchors({0, 0}, {1, 1});
  panel->setSizeDelta({0, 0});
  p->addComponent<BannerUIHelper>();
  ASSERT_GT(framesUntil([&] { return engine.find("Strip") != nullptr; }), 0);
  frames(1);

  const eng::Rect strip = engine.find("Strip")->getComponent<eng::RectTransform>()->worldRect();
  const eng::Rect ui = panel->worldRect();
  EXPECT_NEAR(strip.y, 0, 0.01) << "at the bottom edge";
  EXPECT_NEAR(strip.width, shape.x, 0.01) << "the screen's width";
  EXPECT_NEAR(strip.height, static_cast<int>(shape.y * 160 / 1920.0f), 0.01);
  EXPECT_NEAR(ui.y, strip.y + strip.height, 0.01) << "they meet";
}

INSTANTIATE_TEST_SUITE_P(Shapes, BannerStripTest,
                         ::testing::Values(eng::Vec2{1080, 1920}, eng::Vec2{1080, 2400},
                                           eng::Vec2{1536, 2048}, eng::Vec2{1080, 2340}));

}  // namespace
