/*
 * Tests when ads may be shown and what showing one does to the game, its saved data and its
 * analytics. AdsTest plays ads as real cards through a loopback network, while AdsRulesTest swaps
 * in a controller it can steer, so that each rule is tried alone. In both, a request goes through
 * AdsManager, which checks the switches and pacing, freezes the time scale, hands over to the
 * controller and reports the close and the reward to listeners with the placement name. Effects of
 * a close are read after at least one more frame. Simulated time runs at 60 frames a second, so
 * frames(60) is one second.
 */
#include "game/monetisation/ads_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "game/data/pref_manager.h"
#include "game/monetisation/at_ads_controller.h"
#include "sdk/ads/ad_card.h"
#include "sdk/ads/ad_network.h"
#include "tests/game/level_play/level_fixture.h"

namespace {

using game::test::LevelTest;
using sdk::AdFormat;

// Level tests with an ad network on top. Nothing is installed by the constructor, so a test can
// still change the options before it calls startAt().
class AdsTest : public LevelTest {
 protected:
  AdsTest() {
    options.rewardedCountdown = 2;
    options.interstitialCountdown = 1;
    // A load takes 0.25 s, about 15 frames, which leaves a window in which a request is in flight.
    for (auto& f : options.formats) f.latency = 0.25;
  }
  // Level index `level` (scene "Level" + index + 1) with the network set up as `options`.
  void startAt(int level) {
    // Index and scene name differ by one: startAt(3) enters "Level4" and also registers "Level5",
    // so that a skipped level has somewhere to go.
    const std::string scene = "Level" + std::to_string(level + 1);
    addLevel(scene);
    addLevel("Level" + std::to_string(level + 2));
    PrefManager::setCurrentLevel(level);
    // The options are handed over here, before the scene is entered and the manager is fetched;
    // later changes to them are not passed on by this fixture.
    network = &sdk::AdNetwork::install(engine, options);
    enter(scene);
    ads = AdsManager::Instance();
    ASSERT_TRUE(ads);
  }
  // Returns the card on screen, or null when there is none. Tests use the null to see that an ad
  // has gone.
  sdk::AdCard* card() {
    auto cards = engine.findObjectsOfType<sdk::AdCard>();
    return cards.empty() ? nullptr : cards.front();
  }
  // Logs closes and rewards into one list, so a test can check their order as well as their
  // number.
  void record() {
    ads->onRewardVideoClose.add(this,
                                [this](std::string from) { events.push_back("close " + from); });
    ads->onRewardVideoComplete.add(
        this, [this](std::string from) { events.push_back("reward " + from); });
  }

  sdk::AdNetworkOptions options;
  sdk::AdNetwork* network = nullptr;
  AdsManager* ads = nullptr;
  std::vector<std::string> events;
};

TEST_F(AdsTest, CheckLoadsEachFormatOnceAndTheSkipButtonPlaysARealCardThatSkipsTheLevel) {
  startAt(3);
  record();
  EXPECT_FALSE(ads->isRewardVideoReady());
  ads->check();
  ads->check();  // in flight: nothing more is asked
  EXPECT_EQ(network->loadRequests(AdFormat::RewardedVideo), 1);
  EXPECT_EQ(network->loadRequests(AdFormat::Native), 1);
  EXPECT_EQ(network->loadRequests(AdFormat::Interstitial), 0) << "interstitials are off";
  EXPECT_EQ(network->loadRequests(AdFormat::Banner), 0) << "the banner is off";
  // framesUntil gives a positive count once the condition holds, so the assertion also stops the
  // test if the video never loads.
  ASSERT_GT(framesUntil([&] { return ads->isRewardVideoReady(); }), 0);

  gc()->onSkipClick();
  ASSERT_TRUE(card());
  EXPECT_EQ(card()->format(), AdFormat::RewardedVideo);
  EXPECT_EQ(engine.time().timeScale(), 0) << "the game is frozen under the card";
  EXPECT_EQ(PrefManager::getCurrentLevel(), 3);
  // One second of a two-second countdown, so the card must still be up and the level not yet
  // skipped.
  frames(60);
  EXPECT_TRUE(card()) << "the countdown runs in unscaled time";
  EXPECT_EQ(PrefManager::getCurrentLevel(), 3);

  // The card goes away by itself when the countdown ends; nobody calls close() here.
  ASSERT_GT(framesUntil([&] { return !card(); }), 0);
  frames(1);
  // The close is reported before the reward, and the level moves on only with the reward.
  EXPECT_EQ(events, (std::vector<std::string>{"close skiprv", "reward skiprv"}));
  EXPECT_EQ(PrefManager::getCurrentLevel(), 4);
  EXPECT_EQ(engine.time().timeScale(), 1);
  ASSERT_GT(framesUntil([&] { return engine.scenes().activeSceneName() == "Level5"; }), 0);
  EXPECT_EQ(countEvents("AD_Show_RewardVideo"), 1);
  int shows = 0;
  for (const std::string& line : analyticsLines()) {
    auto j = nlohmann::json::parse(line);
    if (j["name"] == "AD_Show_RewardVideo") {
      EXPECT_EQ(j["attributes"], (nlohmann::json{{"source", "skiprv"}}));
      ++shows;
    }
    // The same show is also reported to a second service as an "ad" event, which is why the total
    // below is 2.
    if (j["service"] == "game_analytics" && j["name"] == "ad") {
      EXPECT_EQ(j["attributes"]["placement"], "skiprv");
      EXPECT_EQ(j["attributes"]["sdk"], "LoopbackMediation");
      ++shows;
    }
  }
  EXPECT_EQ(shows, 2);
  // The closed video asked for the next one at once.
  EXPECT_EQ(network->loadRequests(AdFormat::RewardedVideo), 2);
}

TEST_F(AdsTest, ClosingARewardedCardEarlyPaysNothingAndUnfreezes) {
  startAt(3);
  record();
  ads->check();
  ASSERT_GT(framesUntil([&] { return ads->isRewardVideoReady(); }), 0);
  ASSERT_TRUE(ads->showRewardVideo("skiprv"));
  frames(30);
  ASSERT_TRUE(card());
  // Half a second of the two has passed, and the 1.5 s left reads as 2.
  EXPECT_EQ(card()->countdownText(), "2秒后获得奖励");
  // A rewarded card may be closed during its countdown at the price of the reward, unlike an
  // interstitial.
  ASSERT_TRUE(card()->closable());
  card()->close();
  frames(2);
  EXPECT_FALSE(card());
  EXPECT_EQ(events, (std::vector<std::string>{"close skiprv"}));
  EXPECT_EQ(PrefManager::getCurrentLevel(), 3);
  EXPECT_EQ(engine.time().timeScale(), 1);
}

TEST_F(AdsTest, InterstitialsAndTheBannerStayOffByDefaultAndFollowTheRemoteSwitches) {
  // Level index 3 is high enough for interstitials, so the level is not what holds them back
  // below.
  startAt(3);
  EXPECT_TRUE(ads->gameObject().persistent());
  EXPECT_FALSE(ads->isbannerEnabled());
  ads->showBanner();
  frames(20 * 60);  // past the 15 s gap
  EXPECT_FALSE(ads->showInterstitial("level"));
  EXPECT_EQ(network->loadRequests(AdFormat::Interstitial), 0) << "switched off";
  EXPECT_EQ(network->loadRequests(AdFormat::Banner), 0) << "switched off";

  // The new configuration takes effect at the next question to the manager, with no restart of the
  // scene.
  RemoteConfig::setInstance(
      *RemoteConfig::parse(R"({"is_interstitial_open": 1, "is_banner_open": 1})", "test"));
  EXPECT_TRUE(ads->isbannerEnabled());
  ads->showBanner();
  EXPECT_EQ(network->loadRequests(AdFormat::Banner), 1);
  EXPECT_FALSE(ads->showInterstitial("level")) << "not loaded yet: this asks for one";
  EXPECT_EQ(network->loadRequests(AdFormat::Interstitial), 1);
  ASSERT_GT(framesUntil([&] { return ads->isInterstitialReady(); }), 0);
  ASSERT_TRUE(ads->showInterstitial("level"));
  ASSERT_TRUE(card());
  EXPECT_FALSE(card()->closable()) << "not before its countdown";
  // Closing before the countdown ends is ignored, so the card is still there on the next line.
  card()->close();
  EXPECT_TRUE(card());
  ASSERT_GT(framesUntil([&] { return card()->closable(); }), 0);
  card()->close();
  frames(1);
  EXPECT_FALSE(card());
  EXPECT_EQ(engine.time().timeScale(), 1);
  EXPECT_EQ(countEvents("AD_Show_Interstitial"), 1);

  AdsManager::setAdsRemoved();
  EXPECT_FALSE(ads->isbannerEnabled());
  // Waits another 20 s so that the time gap cannot be the reason for the refusal.
  frames(20 * 60);
  EXPECT_FALSE(ads->showInterstitial("level"));
}

// A controller whose readiness the test sets and whose requests it counts.
class FakeController : public AdsControllerBase {
 public:
  bool interstitialReady = true, videoReady = true, nativeReady = false;
  int interstitialLoads = 0, videoLoads = 0, banners = 0, nativeLoads = 0, shows = 0;
  // Closes in the call that shows, as a network answering at once would.
  bool closeAtOnce = false, rewardAtOnce = false;
  bool showInterstitial() override {
    ++shows;
    if (closeAtOnce) onInterstitialClosed.raise();
    return true;
  }
  bool isInterstitialReady() override { return interstitialReady; }
  void loadInterstitial() override { ++interstitialLoads; }
  bool isRewardVideoReady() override { return videoReady; }
  bool showRewardVideo() override {
    ++shows;
    // The reward is raised before the close, so the manager already knows of it when the close
    // arrives.
    if (rewardAtOnce) onRewardVideoComplete.raise();
    if (closeAtOnce) onRewardVideoClose.raise();
    return true;
  }
  void loadRewardedVideo() override { ++videoLoads; }
  void showBanner() override { ++banners; }
  void loadNativeAd() override { ++nativeLoads; }
  bool isNativeAdReady() override { return nativeReady; }
};

class AdsRulesTest : public AdsTest {
 protected:
  // The manager exists only once the scene has been entered, so the fake can be put in place only
  // after startAt().
  void SetUp() override {
    startAt(3);
    fake = engine.createObject("Fake")->addComponent<FakeController>();
    ads->setController(fake);
    record();
  }
  void config(const std::string& json) {
    RemoteConfig::setInstance(*RemoteConfig::parse(json, "test"));
  }
  // Takes a point on the engine clock, not a duration; a time already past returns at once.
  void runUntil(double seconds) {
    while (engine.time().realtimeSinceStartup() < seconds) frames(1);
  }
  FakeController* fake = nullptr;
};

TEST_F(AdsRulesTest, InterstitialPacingRules) {
  // atSeconds counts from the last interstitial and levelTimes is the number of levels since then.
  // Either one can open the pacing: 16 s passes the 15 s gap with no levels, and 2 levels pass
  // after 1 s. The last two rows satisfy both, so only the pack or the master switch can refuse.
  struct Case {
    const char* name;
    const char* config;
    int level;
    double atSeconds;
    int levelTimes;
    bool removed, enabled, shows;
  };
  const char* open = R"({"is_interstitial_open": 1})";
  const Case cases[] = {
      {"switched off by default", "{}", 5, 20, 0, false, true, false},
      {"below the show level", open, 2, 20, 0, false, true, false},
      {"at the show level, inside the time gap", open, 3, 1, 0, false, true, false},
      {"at the show level, past the time gap", open, 3, 16, 0, false, true, true},
      {"inside the gap, the level count reached", open, 3, 1, 2, false, true, true},
      {"inside the gap, one level short", open, 3, 1, 1, false, true, false},
      {"an interval of 0 lets every request through",
       R"({"is_interstitial_open": 1, "interstitial_level_interval": 0})", 3, 1, 0, false, true,
       true},
      {"remove-ads pack owned", open, 3, 16, 5, true, true, false},
      {"master switch off", open, 3, 16, 5, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    config(c.config);
    PrefManager::setCurrentLevel(c.level);
    // Written for each row, since a 1 left by an earlier row would block the ones after it.
    store->setInt(AdsManager::kAdsRemovedKey, c.removed ? 1 : 0);
    AdsManager::adsEnabled = c.enabled;
    ads->levelTimes = c.levelTimes;
    // The clock runs on from row to row, so the gap is restarted here and each row's wait is
    // measured from now.
    ads->lastInterstitialShowTime = static_cast<float>(engine.time().realtimeSinceStartup());
    const double start = engine.time().realtimeSinceStartup();
    runUntil(start + c.atSeconds);
    // The fake keeps counting over all rows, so only the difference belongs to this one.
    const int shows = fake->shows;
    EXPECT_EQ(ads->showInterstitial("level"), c.shows);
    EXPECT_EQ(fake->shows - shows, c.shows ? 1 : 0);
    if (c.shows) {
      EXPECT_EQ(ads->levelTimes, 0) << "a shown interstitial restarts the level count";
      EXPECT_EQ(engine.time().timeScale(), 0);
      // Closes the ad by hand; left open, it would keep the game frozen into the next row.
      fake->onInterstitialClosed.raise();
      frames(1);
      EXPECT_EQ(engine.time().timeScale(), 1);
    }
  }
  // The switch is static and outlives the fixture, so a false left by the last row would turn ads
  // off for later tests in the same process.
  AdsManager::adsEnabled = true;
}

TEST_F(AdsRulesTest, TheGapRunsFromTheCloseOfTheLastInterstitialAndAnUnloadedOneIsRequested) {
  config(R"({"is_interstitial_open": 1})");
  runUntil(16);
  ASSERT_TRUE(ads->showInterstitial("level"));
  runUntil(40);  // on screen for 24 s of real time
  fake->onInterstitialClosed.raise();
  frames(1);
  // The close at 40 s sets the mark, not the show at 16 s. At 54 s only 14 s have passed and the
  // request is refused; at 56 s it is 16 s and pacing allows it.
  EXPECT_NEAR(ads->lastInterstitialShowTime, 40, 0.05);
  runUntil(54);
  EXPECT_FALSE(ads->showInterstitial("level"));
  runUntil(56);
  fake->interstitialReady = false;
  EXPECT_FALSE(ads->showInterstitial("level"));
  // A single load in total also shows that the refusal at 54 s, made by pacing, asked for nothing.
  EXPECT_EQ(fake->interstitialLoads, 1) << "the only obstacle was the load";
}

TEST_F(AdsRulesTest, LoadingStartsOneLevelBeforeTheShowLevel) {
  config(R"({"is_interstitial_open": 1})");
  fake->interstitialReady = false;
  eng::LogCapture log;
  // Interstitials show from level index 3, so index 1 is too early even to load and index 2 is the
  // first that may.
  PrefManager::setCurrentLevel(1);
  ads->loadInterstitial();
  EXPECT_EQ(fake->interstitialLoads, 0);
  EXPECT_TRUE(log.contains("kvt 未达到关卡要求，不加载插页"));
  PrefManager::setCurrentLevel(2);
  ads->loadInterstitial();
  EXPECT_EQ(fake->interstitialLoads, 1);
  EXPECT_FALSE(ads->showInterstitial("level")) << "level index 2 loads but never shows";
  AdsManager::setAdsRemoved();
  ads->loadInterstitial();
  // Still 1: neither the refused show at index 2 nor the load with the pack owned reached the
  // controller.
  EXPECT_EQ(fake->interstitialLoads, 1);
  EXPECT_TRUE(log.contains("kvt 购买了去广告，不加载插页"));
}

TEST_F(AdsRulesTest, RewardedVideosIgnoreTheRemoveAdsPackButNotTheirSwitches) {
  struct Case {
    const char* name;
    const char* config;
    bool removed, enabled, shows;
  };
  const Case cases[] = {
      {"defaults", "{}", false, true, true},
      {"remove-ads pack owned", "{}", true, true, true},
      {"master switch off", "{}", false, false, false},
      {"remote switch off", R"({"is_rewardvideo_open": 0})", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    config(c.config);
    store->setInt(AdsManager::kAdsRemovedKey, c.removed ? 1 : 0);
    AdsManager::adsEnabled = c.enabled;
    // Readiness already includes the switches, so a caller that asks first never offers a video
    // that would then be refused.
    EXPECT_EQ(ads->isRewardVideoReady(), c.shows);
    EXPECT_EQ(ads->showRewardVideo("skiprv"), c.shows);
    if (c.shows) {
      // Ends the ad and lets a frame pass, so the next row starts unfrozen.
      fake->onRewardVideoClose.raise();
      frames(1);
    }
  }
  AdsManager::adsEnabled = true;
}

TEST_F(AdsRulesTest, BannerAndNativeSwitches) {
  // banner and native are the expected outcomes. The pack and the master switch stop the banner
  // but leave native ads alone, and the level matters to the banner only: index 1 gets none, index
  // 2 does.
  struct Case {
    const char* name;
    const char* config;
    int level;
    bool removed, enabled, banner, native;
  };
  const char* on = R"({"is_banner_open": 1})";
  const Case cases[] = {
      {"banner off by default", "{}", 5, false, true, false, true},
      {"one level before the banner level", on, 1, false, true, false, true},
      {"from banner_show_level - 1", on, 2, false, true, true, true},
      {"remove-ads pack owned", on, 5, true, true, false, true},
      {"master switch off: native ads stay", on, 5, false, false, false, true},
      {"native switch off", R"({"is_banner_open": 1, "is_native_open": 0})", 5, false, true, true,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    config(c.config);
    PrefManager::setCurrentLevel(c.level);
    store->setInt(AdsManager::kAdsRemovedKey, c.removed ? 1 : 0);
    AdsManager::adsEnabled = c.enabled;
    EXPECT_EQ(ads->isbannerEnabled(), c.banner);
    // Both counters run on through the rows, so the checks below compare against these starting
    // values.
    const int banners = fake->banners, natives = fake->nativeLoads;
    ads->showBanner();
    ads->loadNativeAd();
    EXPECT_EQ(fake->banners - banners, c.banner ? 1 : 0);
    EXPECT_EQ(fake->nativeLoads - natives, c.native ? 1 : 0);
  }
  AdsManager::adsEnabled = true;
}

TEST_F(AdsRulesTest, TheFreezeIsUndoneWhenAnAdClosesInTheFrameItOpened) {
  config(R"({"is_interstitial_open": 1, "interstitial_level_interval": 0})");
  fake->closeAtOnce = true;
  fake->rewardAtOnce = true;
  // Half speed rather than 1, so that restoring the old scale can be told from resetting it to
  // normal.
  engine.time().setTimeScale(0.5f);
  ASSERT_TRUE(ads->showRewardVideo("skincoin"));
  // The close has already been raised inside the call, yet the scale is still 0; it comes back
  // during the next frame. The old value must be saved before the controller is called, or it
  // would be lost.
  EXPECT_EQ(engine.time().timeScale(), 0);
  EXPECT_FLOAT_EQ(ads->TimeScalePre, 0.5f);
  frames(1);
  EXPECT_FLOAT_EQ(engine.time().timeScale(), 0.5f);
  // The manager reports the close first, although the fake raised the reward first.
  EXPECT_EQ(events, (std::vector<std::string>{"close skincoin", "reward skincoin"}));
  ASSERT_TRUE(ads->showInterstitial("level"));
  frames(1);
  EXPECT_FLOAT_EQ(engine.time().timeScale(), 0.5f);
  // The flag is down again, so the first ad's reward cannot be paid a second time.
  EXPECT_FALSE(ads->rewarded);
}

TEST_F(AdsRulesTest, ShownAdsAreCountedForTheAttributionEvents) {
  // An interval of 0 lets interstitials follow one another at once, without waiting for time or
  // levels.
  config(R"({"is_interstitial_open": 1, "interstitial_level_interval": 0})");
  std::vector<std::pair<int, int>> seen;  // event_1, event_2 counts after each ad
  // Even turns show a rewarded video and odd ones an interstitial, 4 and 3 of the 7. None is
  // closed in between, so the counting goes by shows.
  for (int i = 0; i < 7; ++i) {
    if (i % 2)
      ASSERT_TRUE(ads->showInterstitial("level"));
    else
      ASSERT_TRUE(ads->showRewardVideo("skiprv"));
    seen.push_back({countEvents("event_1"), countEvents("event_2")});
  }
  // Both kinds share one count. event_1 is sent at the 3rd and 6th ad, event_2 at the 5th and at
  // each one after it, which gives 2 and 3 at the end.
  const std::vector<std::pair<int, int>> want = {{0, 0}, {0, 0}, {1, 0}, {1, 0},
                                                 {1, 1}, {2, 2}, {2, 3}};
  EXPECT_EQ(seen, want);
  EXPECT_EQ(store->getInt(AdsManager::kAdsShowEvent2Key, 0), 7);
  EXPECT_EQ(countEvents("AD_Show_RewardVideo"), 4);
  EXPECT_EQ(countEvents("AD_Show_Interstitial"), 3);
}

TEST_F(AdsRulesTest, AReportedRewardWithoutAListenerIsDroppedWithItsClose) {
  // Takes away only the reward listener; the close is still recorded.
  ads->onRewardVideoComplete.clear();
  fake->rewardAtOnce = true;
  fake->closeAtOnce = true;
  ASSERT_TRUE(ads->showRewardVideo("skiprv"));
  frames(1);
  // The reward is not kept for a listener added later, where it could be paid under another ad's
  // placement.
  EXPECT_FALSE(ads->rewarded);
  EXPECT_EQ(events, (std::vector<std::string>{"close skiprv"}));
}

TEST_F(AdsTest, ARewardForAnotherPlacementSkipsNothing) {
  startAt(3);
  record();
  ads->check();
  ASSERT_GT(framesUntil([&] { return ads->isRewardVideoReady(); }), 0);
  ASSERT_TRUE(ads->showRewardVideo("getskillrv"));
  ASSERT_GT(framesUntil([&] { return !card(); }), 0);
  // One more second, in which a wrongly triggered skip would have time to change the level or the
  // scene.
  frames(60);
  EXPECT_EQ(events, (std::vector<std::string>{"close getskillrv", "reward getskillrv"}));
  EXPECT_EQ(PrefManager::getCurrentLevel(), 3);
  EXPECT_EQ(engine.scenes().activeSceneName(), "Level4");
}

}  // namespace
