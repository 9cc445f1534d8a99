/*
 * Builds a scaled canvas with a stretched panel, lets the helper adjust that panel over a few
 * frames, and reads back the panel's lower offset. The tests vary what the helper depends on: the
 * screen size, the remote configuration and the scene being entered. Canvases that must outlive a
 * scene load are made persistent by hand. The last test covers the remove-ads badge, which reacts
 * to a published purchase message together with the stored ads-removed state.
 */
#include "game/monetisation/banner_ui_helper.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/data/pref_manager.h"
#include "game/monetisation/at_ads_controller.h"
#include "game/monetisation/home_no_ads.h"
#include "game/startup/remote_config.h"
#include "game/ui/message_manager.h"
#include "tests/game/level_play/level_fixture.h"

namespace {

using game::test::LevelTest;

class BannerLayoutTest : public LevelTest {
 protected:
  // The engine owns the renderer; the raw pointer is kept so a test can change the screen size
  // later.
  BannerLayoutTest() { renderer = engine.addModule(std::make_unique<eng::Renderer>()); }
  // A root canvas scaled the game's way, with a panel stretched over it.
  BannerUIHelper* panel() {
    eng::GameObject* root = engine.createObject("Canvas");
    root->addComponent<eng::RectTransform>();
    root->addComponent<eng::Canvas>();
    root->addComponent<eng::CanvasScaler>();
    eng::GameObject* p = engine.createObject("Panel", root);
    auto* rt = p->addComponent<eng::RectTransform>();
    rt->setAnchorMin({0, 0});
    rt->setAnchorMax({1, 1});
    rt->setSizeDelta({0, 0});
    return p->addComponent<BannerUIHelper>();
  }
  eng::Renderer* renderer = nullptr;
};

TEST_F(BannerLayoutTest, TheInterfaceMeetsTheStripToThePixelAtEveryShape) {
  addLevel("Level1");
  RemoteConfig::setInstance(
      *RemoteConfig::parse(R"({"is_banner_open": 1, "banner_show_level": 0})", "test"));
  const eng::Vec2 shapes[] = {{1080, 1920}, {1080, 2400}, {1536, 2048}};
  for (eng::Vec2 shape : shapes) {
    SCOPED_TRACE(testing::Message() << shape.x << "x" << shape.y);
    renderer->setVirtualScreenSize(shape);
    enter("Level1");
    BannerUIHelper* h = panel();
    frames(2);
    ASSERT_TRUE(AdsManager::Instance()->isbannerEnabled());
    // A whole number of pixels: the network strip's height is height * 160 / 1920 cut to an
    // integer, so 1920 gives 160, 2400 gives 200 and 2048 gives 170.
    const int strip = ATAdsController::bannerHeight(static_cast<int>(shape.y));
    auto* rt = h->getComponent<eng::RectTransform>();
    // offsetMin is in canvas units, so it needs the canvas scale before it can be compared with
    // pixels.
    const float scale = h->gameObject().getComponentInParent<eng::Canvas>()->scaleFactor();
    EXPECT_NEAR(rt->offsetMin().y * scale, strip, 0.01) << "the lower edge in pixels";
    // Re-evaluated on scene loads from the captured layout: it never accumulates.
    h->gameObject().transform().parent()->gameObject().dontDestroyOnLoad();
    // The panel survives this second load. At 1080x1920, a helper that added to the current offset
    // would now give 320 instead of 160.
    enter("Level1");
    frames(1);
    EXPECT_NEAR(rt->offsetMin().y * scale, strip, 0.01);
    // A persistent canvas would outlive the next shape's scene load, so it is removed here.
    h->gameObject().transform().parent()->gameObject().destroy();
  }
}

TEST_F(BannerLayoutTest, WithoutBannersNothingMovesAndTheLoadingSceneHidesTheBackground) {
  addLevel("Level1");
  addEmptyScene("Loading");
  enter("Level1");
  BannerUIHelper* h = panel();
  h->bannerBG.reset(engine.createObject("BannerBG"));
  frames(2);
  EXPECT_EQ(h->getComponent<eng::RectTransform>()->offsetMin().y, 0);
  EXPECT_FALSE(h->bannerBG->activeSelf());
  // Banners are now on, so the Loading scene is what must hide the background and keep the panel
  // at 0.
  RemoteConfig::setInstance(
      *RemoteConfig::parse(R"({"is_banner_open": 1, "banner_show_level": 0})", "test"));
  // Switched back on by hand, so that finding it off later shows the helper acted again.
  h->bannerBG->setActive(true);
  h->gameObject().transform().parent()->gameObject().dontDestroyOnLoad();
  h->bannerBG->dontDestroyOnLoad();
  enter("Loading");
  EXPECT_FALSE(h->bannerBG->activeSelf());
  EXPECT_EQ(h->getComponent<eng::RectTransform>()->offsetMin().y, 0);
}

TEST_F(BannerLayoutTest, TheRemoveAdsBadgeGoesForGoodOnceAdsAreRemoved) {
  addLevel("Level1");
  enter("Level1");
  eng::GameObject* badge = engine.createObject("NoAds");
  badge->addComponent<eng::Button>();
  badge->addComponent<HomeNoAds>();
  frames(1);
  // The reference reads as null once the badge is destroyed, where the raw pointer would dangle.
  eng::Ref<eng::GameObject> ref(badge);
  MessageManager::instance().Publish(MessageManager::Event::PURCHASE_SUCCESS);
  frames(1);
  EXPECT_TRUE(ref.get());
  // The first message left the badge in place, so the state has to be set before the second one is
  // published.
  AdsManager::setAdsRemoved();
  MessageManager::instance().Publish(MessageManager::Event::PURCHASE_SUCCESS);
  frames(1);
  EXPECT_FALSE(ref.get());
}

}  // namespace
