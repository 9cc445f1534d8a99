#include "game/monetisation/ads_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/data/pref_manager.h"
#include "game/monetisation/at_ads_controller.h"
#include "sdk/ads/ad_card.h"
#include "sdk/ads/ad_network.h"
#include "tests/game/level_play/level_fixture.h"

namespace {

using game::test::LevelTest;
using sdk::AdFormat;

class AdsTest : public LevelTest {
 protected:
  AdsTest() {
    options.rewardedCountdown = 2;
    options.interstitialCountdown = 1;
    for (auto& f : options.formats) f.latency = 0.25;
  }
  // Level index `level` (scene "Level" + index + 1) with the network set up as `options`.
  void startAt(int level) {
    const std::string scene = "Level" + std::to_string(level + 1);
    addLevel(scene);
    addLevel("Level" + std::to_string(level + 2));
    PrefManager::setCurrentLevel(level);
    network = &sdk::AdNetwork::install(engine, options);
    enter(scene);
    ads = AdsManager::Instance();
    ASSERT_TRUE(ads);
  }
  sdk::AdCard* card() {
    auto cards = engine.findObjectsOfType<sdk::AdCard>();
    return cards.empty() ? nullptr : cards.front();
  }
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
  ASSERT_GT(framesUntil([&] { return ads->isRewardVideoReady(); }), 0);

  gc()->onSkipClick();
  ASSERT_TRUE(card());
  EXPECT_EQ(card()->format(), AdFormat::RewardedVideo);
  EXPECT_EQ(engine.time().timeScale(), 0) << "the game is frozen under the card";
  EXPECT_EQ(PrefManager::getCurrentLevel(), 3);
  frames(60);
  EXPECT_TRUE(card()) << "the countdown runs in unscaled time";
  EXPECT_EQ(PrefManager::getCurrentLevel(), 3);

  ASSERT_GT(framesUntil([&] { return !card(); }), 0);
  frames(1);
  EXPECT_EQ(events, (std::vector<std::string>{"close skiprv", "reward skiprv"}));
  EXPECT_EQ(PrefManager::getCurrentLevel(), 4);
  EXPECT_EQ(engine.time().timeScale(), 1);
  ASSERT_GT(framesUntil([&] { return engine.scenes().activeSceneName() == "Level5"; }), 0);
  EXPECT_EQ(countEvents("AD_Show_RewardVideo"), 1);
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
  ASSERT_TRUE(card()->closable());
  card()->close();
  frames(2);
  EXPECT_FALSE(card());
  EXPECT_EQ(events, (std::vector<std::string>{"close skiprv"}));
  EXPECT_EQ(PrefManager::getCurrentLevel(), 3);
  EXPECT_EQ(engine.time().timeScale(), 1);
}

TEST_F(AdsTest, InterstitialsAndTheBannerStayOffByDefaultAndFollowTheRemoteSwitches) {
  startAt(3);
  EXPECT_TRUE(ads->gameObject().persistent());
  EXPECT_FALSE(ads->isbannerEnabled());
  ads->showBanner();
  frames(20 * 60);  // past the 15 s gap
  EXPECT_FALSE(ads->showInterstitial("level"));
  EXPECT_EQ(network->loadRequests(AdFormat::Interstitial), 0) << "switched off";
  EXPECT_EQ(network->loadRequests(AdFormat::Banner), 0) << "switched off";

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
  frames(20 * 60);
  EXPECT_FALSE(ads->showInterstitial("level"));
}

}  // namespace
