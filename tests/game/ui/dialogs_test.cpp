#include <gtest/gtest.h>

#include "game/data/pref_manager.h"
#include "game/ui/dialogs/dialog_fail.h"
#include "tests/game/level_play/level_fixture.h"

namespace {

using game::test::LevelTest;

class FailDialogTest : public LevelTest {
 protected:
  FailDialogTest() {
    for (int n : {8, 9}) addLevel("Level" + std::to_string(n));
    PrefManager::setCurrentLevel(7);
    enter("Level8");
    gc()->onFail();
    fail = dynamic_cast<DialogFail*>(top());
  }
  DialogFail* fail = nullptr;
};

TEST_F(FailDialogTest, ReplayReloadsTheLevelWithItsHintAndKeepsTheStoredLevel) {
  ASSERT_TRUE(fail);
  GameController* before = gc();
  fail->onReplay();
  ASSERT_GT(framesUntil([&] { return gc() != before && gc() && gc()->started(); }), 0);
  EXPECT_EQ(engine.scenes().activeSceneName(), "Level8");
  EXPECT_TRUE(gc()->hintObj->activeSelf());
  EXPECT_FALSE(dialogs()->IsDialogShowing());
  EXPECT_EQ(PrefManager::getCurrentLevel(), 7);
}

TEST_F(FailDialogTest, OnlyItsOwnVideoSkipsToTheNextLevel) {
  ASSERT_TRUE(fail);
  // The level screen's skip reward is the controller's, not the fail dialog's: one step.
  AdsManager::Instance()->onRewardVideoComplete.raise("failskiprv");
  EXPECT_EQ(PrefManager::getCurrentLevel(), 8);
  ASSERT_GT(framesUntil([&] { return engine.scenes().activeSceneName() == "Level9"; }), 0);
}

TEST_F(FailDialogTest, TheBackKeyLeavesTheFailedLevelOnScreen) {
  ASSERT_TRUE(fail);
  frames(20);
  input->injectBackKey();
  frames(25);
  EXPECT_FALSE(dialogs()->IsDialogShowing());
  EXPECT_EQ(engine.scenes().activeSceneName(), "Level8");
  EXPECT_TRUE(gc()->isOver);
}

class AdsTest : public LevelTest {};

TEST_F(AdsTest, InterstitialsAndTheBannerStayOffByDefaultAndFollowTheRemoteSwitches) {
  addLevel("Level4");
  PrefManager::setCurrentLevel(3);
  enter("Level4");
  AdsManager* ads = AdsManager::Instance();
  ASSERT_TRUE(ads);
  EXPECT_TRUE(ads->gameObject().persistent());
  EXPECT_FALSE(ads->isRewardVideoReady());
  EXPECT_FALSE(ads->showRewardVideo("skiprv"));
  EXPECT_FALSE(ads->isbannerEnabled());
  EXPECT_EQ(ads->bannerRequests, 0);
  frames(20 * 60);  // past the 15 s gap
  EXPECT_FALSE(ads->showInterstitial("level"));
  EXPECT_EQ(ads->interstitialLoadRequests, 0) << "switched off";

  RemoteConfig::setInstance(
      *RemoteConfig::parse(R"({"is_interstitial_open": 1, "is_banner_open": 1})", "test"));
  EXPECT_TRUE(ads->isbannerEnabled());
  ads->showBanner();
  EXPECT_EQ(ads->bannerRequests, 1);
  EXPECT_FALSE(ads->showInterstitial("level")) << "nothing is loaded without a network";
  EXPECT_EQ(ads->interstitialLoadRequests, 1);

  AdsManager::setAdsRemoved();
  EXPECT_FALSE(ads->isbannerEnabled());
  EXPECT_FALSE(ads->showInterstitial("level"));
  EXPECT_EQ(ads->interstitialLoadRequests, 1);
}

TEST_F(AdsTest, TheLevelAndTimeRulesGateTheInterstitialRequest) {
  addLevel("Level1");
  RemoteConfig::setInstance(*RemoteConfig::parse(R"({"is_interstitial_open": 1})", "test"));
  enter("Level1");
  AdsManager* ads = AdsManager::Instance();
  struct Case {
    int level;
    int seconds;  // real time since start, at least
    bool asks;
  };
  // Level index 2 is below the show level; 3 asks only once 15 s have passed.
  const Case cases[] = {{3, 1, false}, {2, 20, false}, {3, 20, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << " at " << c.seconds << " s");
    while (engine.time().realtimeSinceStartup() < c.seconds) frames(1);
    if (c.seconds < 15) {
      ASSERT_LT(engine.time().realtimeSinceStartup(), 15);
    }
    PrefManager::setCurrentLevel(c.level);
    const int before = ads->interstitialLoadRequests;
    EXPECT_FALSE(ads->showInterstitial("level"));
    EXPECT_EQ(ads->interstitialLoadRequests - before, c.asks ? 1 : 0);
  }
}

}  // namespace
