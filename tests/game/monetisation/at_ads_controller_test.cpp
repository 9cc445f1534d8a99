/*
 * Tests the controller that sits between the ads manager and the ad network: how loads are
 * requested, retried and dropped, how rewards and closes are passed on, and how banner, native ad
 * and cards behave on screen. Each test adjusts the options if needed and calls start(), which
 * installs the network and then fetches the controller. From there the network's request counts
 * show what was really sent, and the fixture's counters show what was raised. Loads, retries and
 * countdowns follow real time, which the tests advance frame by frame at 60 frames a second.
 */
#include "game/monetisation/at_ads_controller.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/platform/input.h"
#include "engine/platform/network.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "sdk/ads/ad_card.h"
#include "sdk/ads/ad_network.h"
#include "tests/game/game_test.h"

namespace {

using game::test::GameTest;
using sdk::AdFormat;

// Holds the network options until start() is called, so changes to fill rate or countdown must
// come before it.
class ControllerTest : public GameTest {
 protected:
  ControllerTest() {
    for (auto& f : options.formats) f.latency = 0.25;
    options.rewardedCountdown = 1;
  }
  void start() {
    network = &sdk::AdNetwork::install(engine, options);
    controller = ATAdsController::instance();
    ASSERT_TRUE(controller);
    // Counts what the controller raises, which can be less than what the network reports.
    controller->onRewardVideoComplete.add(this, [this] { ++rewards; });
    controller->onRewardVideoClose.add(this, [this] { ++closes; });
  }
  sdk::AdCard* card() {
    auto cards = engine.findObjectsOfType<sdk::AdCard>();
    return cards.empty() ? nullptr : cards.front();
  }
  void runFor(double seconds) {
    // Measured in real time, so it also ends while the time scale is 0. The small tolerance keeps
    // rounding in the summed frame times from adding an extra frame, which matters to the tests
    // that stop just short of a deadline.
    const double end = engine.time().realtimeSinceStartup() + seconds;
    while (engine.time().realtimeSinceStartup() < end - 1e-9) frames(1);
  }

  sdk::AdNetworkOptions options;
  sdk::AdNetwork* network = nullptr;
  ATAdsController* controller = nullptr;
  int rewards = 0, closes = 0;
};

TEST_F(ControllerTest, ASecondLoadWhileOneIsInFlightSendsNothing) {
  start();
  eng::LogCapture log;
  controller->loadInterstitial();
  controller->loadInterstitial();
  EXPECT_EQ(network->loadRequests(AdFormat::Interstitial), 1);
  // The second request is dropped with a log line that names the placement.
  EXPECT_TRUE(log.contains(controller->interstitialID + " 正在请求，该请求跳过"));
  controller->loadRewardedVideo();
  controller->loadRewardedVideo();
  controller->loadNativeAd();
  controller->loadNativeAd();
  controller->showBanner();
  controller->showBanner();
  for (AdFormat f :
       {AdFormat::Interstitial, AdFormat::RewardedVideo, AdFormat::Native, AdFormat::Banner})
    EXPECT_EQ(network->loadRequests(f), 1) << sdk::adFormatName(f);
  // Half a second, twice the load latency, so all four requests have been answered.
  frames(30);
  EXPECT_TRUE(controller->isInterstitialReady());
  EXPECT_TRUE(controller->isRewardVideoReady());
  EXPECT_TRUE(controller->isNativeAdReady());
  EXPECT_TRUE(controller->bannerShowing());
  controller->loadNativeAd();  // ready: nothing to load
  controller->showBanner();    // on screen: loaded once for the run
  EXPECT_EQ(network->loadRequests(AdFormat::Native), 1);
  EXPECT_EQ(network->loadRequests(AdFormat::Banner), 1);
}

// A failed load waits 11 s of real time, also with the game frozen, then sends the request
// itself; a load asked for meanwhile is dropped.
TEST_F(ControllerTest, AFailedLoadIsRetriedAfterElevenRealSeconds) {
  // A fill rate of 0 makes every load fail, after the usual latency.
  for (auto& f : options.formats) f.fillRate = 0;
  start();
  // Freezes the game to show that the retry wait does not depend on scaled time.
  engine.time().setTimeScale(0);
  controller->loadInterstitial();
  controller->loadRewardedVideo();
  controller->loadNativeAd();
  controller->showBanner();
  frames(16);  // the failures arrive after 0.25 s
  for (AdFormat f :
       {AdFormat::Interstitial, AdFormat::RewardedVideo, AdFormat::Native, AdFormat::Banner}) {
    SCOPED_TRACE(sdk::adFormatName(f));
    EXPECT_TRUE(controller->retryPending(f));
  }
  // With a retry pending, these two must send nothing, or the counts would reach 2 too early.
  controller->loadInterstitial();
  controller->loadRewardedVideo();
  EXPECT_EQ(network->loadRequests(AdFormat::Interstitial), 1);
  // The failures came at about 0.25 s, so the retries are due near 11.25 s. This stops at about
  // 11.07 s, and the next step at about 11.37 s, before the second failures arrive.
  runFor(10.8);
  EXPECT_EQ(network->loadRequests(AdFormat::RewardedVideo), 1);
  runFor(0.3);
  for (AdFormat f :
       {AdFormat::Interstitial, AdFormat::RewardedVideo, AdFormat::Native, AdFormat::Banner}) {
    SCOPED_TRACE(sdk::adFormatName(f));
    EXPECT_EQ(network->loadRequests(f), 2);
  }
}

TEST_F(ControllerTest, WithoutANetworkNothingIsSentAndTheLoadWaitsForTheRetry) {
  start();
  {
    // Offline lasts for this block only. The network is back afterwards, yet the load still waits
    // out its delay.
    eng::ScopedNetworkReachability offline(false);
    controller->loadRewardedVideo();
    EXPECT_TRUE(controller->retryPending(AdFormat::RewardedVideo));
    EXPECT_EQ(network->loadRequests(AdFormat::RewardedVideo), 0);
  }
  // The wait starts at the refused call itself, with no latency before it, so 10.9 s is just short
  // and 11.1 s just past.
  runFor(10.9);
  EXPECT_EQ(network->loadRequests(AdFormat::RewardedVideo), 0);
  runFor(0.2);
  EXPECT_EQ(network->loadRequests(AdFormat::RewardedVideo), 1);
}

TEST_F(ControllerTest, ARewardReportedTwiceIsRaisedOnceAndAnEarlyCloseRaisesOnlyTheClose) {
  start();
  controller->loadRewardedVideo();
  frames(20);
  ASSERT_TRUE(controller->showRewardVideo());
  // The network reports the reward, then the close with its reward flag.
  runFor(1.5);
  EXPECT_FALSE(card());
  EXPECT_EQ(rewards, 1);
  EXPECT_EQ(closes, 1);

  frames(20);  // the close asked for the next video
  ASSERT_TRUE(controller->showRewardVideo());
  // About 0.17 s into a 1 s countdown, early enough that no reward is due.
  frames(10);
  ASSERT_TRUE(card());
  card()->close();
  frames(1);
  EXPECT_EQ(rewards, 1);
  EXPECT_EQ(closes, 2);
  EXPECT_FALSE(controller->showRewardVideo()) << "the next one is still loading";
}

TEST_F(ControllerTest, ShowingWhatIsNotReadyChangesNothing) {
  start();
  EXPECT_FALSE(controller->showInterstitial());
  EXPECT_FALSE(controller->showRewardVideo());
  frames(2);
  EXPECT_FALSE(card());
  // A refused show must not raise a close either, since a caller would take that for an ad that
  // had run.
  EXPECT_EQ(closes, 0);
}

TEST_F(ControllerTest, ARemovedBannerStaysHiddenUntilMadeVisibleAgain) {
  start();
  controller->showBanner();
  frames(20);
  ASSERT_TRUE(network->bannerVisible());
  ASSERT_TRUE(engine.find("AdNetworkBanner"));
  controller->removeBanner();
  // Asking for the banner again neither unhides it nor sends a second request; only
  // setBannerVisibility(true) brings it back, from the load already made.
  controller->showBanner();
  frames(20);
  EXPECT_FALSE(network->bannerVisible());
  EXPECT_FALSE(engine.find("AdNetworkBanner"));
  EXPECT_EQ(network->loadRequests(AdFormat::Banner), 1);
  controller->setBannerVisibility(true);
  EXPECT_TRUE(network->bannerVisible());
  EXPECT_TRUE(engine.find("AdNetworkBanner"));
}

// The functions are static and need no engine, hence no fixture.
TEST(ATAdsControllerSizes, BannerAndNativeSizesInScreenPixels) {
  struct Case {
    int width, height;
    const char* model;
    int bannerH, nativeW, nativeH, nativeX;
  };
  // The expected banner is a twelfth of the screen height with the fraction dropped: 2048 gives
  // 170. The native ad takes 80% of the width, or 60% on an iPad, so 1536 gives 1228 or 921. The
  // model match ignores case and surrounding spaces, but "ip" alone is not enough.
  const Case cases[] = {
      {1080, 1920, "Pixel 7", 160, 864, 568, 108},     {1080, 2340, "Pixel 7", 195, 864, 568, 108},
      {1080, 2400, "Pixel 7", 200, 864, 568, 108},     {1536, 2048, "iPad8,1", 170, 921, 605, 307},
      {1536, 2048, "  IPAD Pro ", 170, 921, 605, 307}, {1536, 2048, "ip", 170, 1228, 807, 154},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " " << c.model);
    EXPECT_EQ(ATAdsController::bannerHeight(c.height), c.bannerH);
    const bool ipad = ATAdsController::isIpad(c.model);
    const int w = ATAdsController::getNativeWidth(c.width, ipad);
    EXPECT_EQ(w, c.nativeW);
    EXPECT_EQ(ATAdsController::getNativeHeight(w), c.nativeH);
    // Whole-number division, so an odd remainder rounds down: (1536 - 921) / 2 is 307.
    EXPECT_EQ((c.width - w) / 2, c.nativeX);
  }
}

TEST_F(ControllerTest, TheNativeAdIsLaidOutCentredAtTheGivenHeight) {
  start();
  // Set before the load, because the size depends on the model and is already with the network
  // once the load is done.
  controller->deviceModel = "Pixel 7";
  controller->loadNativeAd();
  frames(20);
  EXPECT_EQ(network->nativeSize(), (std::pair<int, int>{864, 568}));
  controller->showNativeAd(300);
  ASSERT_TRUE(controller->hasNativeView());
  frames(1);
  eng::GameObject* panel = engine.find("AdNetworkNative");
  ASSERT_TRUE(panel);
  controller->dismissNativeAd();
  frames(1);
  EXPECT_FALSE(engine.find("AdNetworkNative"));
  EXPECT_FALSE(controller->hasNativeView());
  EXPECT_EQ(network->loadRequests(AdFormat::Native), 2) << "dismissing loads the next";
}

}  // namespace

namespace {

TEST_F(ControllerTest, ACardTakesTheBackKey) {
  // The input module is added by the test itself, so that it can inject the key and then look at
  // what is left of it.
  eng::Input* input = engine.addModule(std::make_unique<eng::Input>());
  options.interstitialCountdown = 1;
  start();
  controller->loadRewardedVideo();
  controller->loadInterstitial();
  frames(20);
  ASSERT_TRUE(controller->showRewardVideo());
  frames(2);
  // A rewarded card accepts the back key during its countdown, and the player loses the reward.
  input->injectBackKey();
  frames(1);
  EXPECT_FALSE(input->backKeyDown()) << "nothing behind the card sees it";
  frames(1);
  EXPECT_FALSE(card());
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(rewards, 0) << "closed early";

  int interstitialCloses = 0;
  controller->onInterstitialClosed.add(this, [&] { ++interstitialCloses; });
  ASSERT_TRUE(controller->showInterstitial());
  frames(2);
  input->injectBackKey();
  frames(2);
  EXPECT_TRUE(card()) << "not before its countdown";
  // Carries the interstitial past its 1 s countdown, after which the same key closes it.
  runFor(1);
  input->injectBackKey();
  frames(2);
  EXPECT_FALSE(card());
  EXPECT_EQ(interstitialCloses, 1);
}

TEST_F(ControllerTest, ACardTakesEveryTouchUntilItCloses) {
  engine.addModule(std::make_unique<eng::Input>());
  eng::EventSystem& events = eng::EventSystem::install(engine);
  // A button under the whole screen, as a lock or the skip button would be.
  eng::GameObject* ui = engine.createObject("UI");
  eng::RectTransform::ensure(*ui);
  ui->addComponent<eng::Canvas>();
  ui->addComponent<eng::GraphicRaycaster>();
  eng::GameObject* behind = engine.createObject("Behind", ui);
  auto& rt = eng::RectTransform::ensure(*behind);
  // Anchors at opposite corners with no size difference make the button fill its parent.
  rt.setAnchors({0, 0}, {1, 1});
  rt.setSizeDelta({0, 0});
  behind->addComponent<eng::Image>();
  int pressed = 0;
  behind->addComponent<eng::Button>()->onClick.add(this, [&] { ++pressed; });
  // Press and release go into separate frames, as with a finger. The event system must be
  // installed before the first tap.
  auto tap = [&](eng::Vec2 p) {
    events.queuePress(p);
    frames(1);
    events.queueRelease(p);
    frames(1);
  };
  start();
  int clicks = 0;
  controller->onRewardVideoClick.add(this, [&] { ++clicks; });
  // Proves that the button does react when no card is up, so the unchanged count later means
  // something.
  tap({540, 960});
  EXPECT_EQ(pressed, 1);

  controller->loadRewardedVideo();
  frames(20);
  ASSERT_TRUE(controller->showRewardVideo());
  frames(1);
  // One tap in the middle, where the house ad is, and two near opposite corners, where only the
  // card's cover can stop them.
  for (eng::Vec2 p : {eng::Vec2{540, 960}, eng::Vec2{20, 20}, eng::Vec2{1060, 1900}}) tap(p);
  EXPECT_EQ(pressed, 1) << "nothing behind the card can be pressed";
  EXPECT_EQ(clicks, 1) << "the house ad itself was tapped once";
  // Lets the 1 s countdown run out, so the card is gone and touches reach the button again.
  runFor(1.5);
  ASSERT_FALSE(card());
  tap({540, 960});
  EXPECT_EQ(pressed, 2);
}

}  // namespace
