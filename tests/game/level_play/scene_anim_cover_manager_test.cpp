/*
 * Drives scene changes that run behind an animated cover, from the request through the load under
 * it to the moment the cover has left. The cover tests enter a level, start a change through
 * LoadScene or a game action, step frames until the cover is idle, then read the active scene and
 * the game controller. When a target cannot be had, the cover must still leave, with the current
 * level or Level1 in place. The last test follows the start-up scenes to the stored level, which
 * is reached without the cover.
 */
#include "game/level_play/scene_anim_cover_manager.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/platform/network.h"
#include "game/data/pref_manager.h"
#include "game/level_play/level_manager.h"
#include "game/level_play/splash.h"
#include "game/startup/loading_controller.h"
#include "sdk/analytics/game_analytics.h"
#include "tests/game/level_play/level_fixture.h"

namespace {

using game::test::LevelTest;

class CoverTest : public LevelTest {
 protected:
  CoverTest() {
    addLevel("Level1");
    addLevel("Level2");
    addLevel("Level5");
  }
  SceneAnimCoverManager* cover() { return SceneAnimCoverManager::Instance(); }
  std::string coverState() { return cover()->coverAnim->currentStateName(); }
  // Frames until the cover has left and no change is under way.
  int untilIdle(int limit = 300) {
    // The flag is up as soon as LoadScene returns, so a wait begun before the first frame does not
    // take a cover still at rest for a finished change. Callers take a result above 0 as success.
    return framesUntil([&] { return !cover()->isAnimating && coverState() == "Idle"; }, limit);
  }
};

TEST_F(CoverTest, AChangeCoversLoadsAndUncoversAndASecondRequestIsDropped) {
  enter("Level1");
  ASSERT_TRUE(cover());
  cover()->LoadScene("Level2");
  cover()->LoadScene("Level5");  // a double press
  EXPECT_TRUE(cover()->isAnimating);
  frames(1);
  EXPECT_EQ(coverState(), "In");
  EXPECT_EQ(engine.scenes().activeSceneName(), "Level1") << "not before the screen is covered";
  ASSERT_GT(untilIdle(), 0);
  EXPECT_EQ(engine.scenes().activeSceneName(), "Level2");
  // Level5 is absent from the list, so the second request was dropped and not queued for later.
  EXPECT_EQ(scenes->loaded, (std::vector<std::string>{"Level1", "Level2"}));
  // Once idle a new request is taken again.
  cover()->LoadScene("Level1");
  ASSERT_GT(untilIdle(), 0);
  EXPECT_EQ(engine.scenes().activeSceneName(), "Level1");
}

TEST_F(CoverTest, AReplayOfTheCurrentSceneUncoversLikeAnyOther) {
  enter("Level1");
  GameController* before = gc();
  before->onReplay();
  ASSERT_GT(untilIdle(), 0);
  frames(1);
  EXPECT_EQ(engine.scenes().activeSceneName(), "Level1");
  // The scene name is the same before and after a replay, so a different controller is what shows
  // that the level was built anew. The old pointer is compared here and no longer followed.
  EXPECT_NE(gc(), before);
  EXPECT_FALSE(gc()->isOver);
}

TEST_F(CoverTest, AChangeStartedAtTimeScaleZeroEndsAtTimeScaleOne) {
  enter("Level1");
  // Scaled time stands still from here on. A cover that waited on it, with the scale left at zero,
  // would never finish and the wait below would run out.
  engine.time().setTimeScale(0);  // an ad on screen
  cover()->LoadScene("Level2");
  ASSERT_GT(untilIdle(), 0);
  EXPECT_EQ(engine.scenes().activeSceneName(), "Level2");
  EXPECT_EQ(engine.time().timeScale(), 1.0f);
  const double t = engine.time().time();
  frames(6);
  EXPECT_GT(engine.time().time(), t) << "the new level runs";
}

TEST_F(CoverTest, DialogsOpenOverTheOldSceneAreClosedBeforeTheLoad) {
  enter("Level1");
  gc()->onFail();
  ASSERT_TRUE(dialogs()->IsDialogShowing());
  std::vector<std::string> closedIn;
  dialogs()->onDialogsClosed.add(&closedIn,
                                 [&] { closedIn.push_back(engine.scenes().activeSceneName()); });
  cover()->LoadScene("Level2");
  ASSERT_GT(untilIdle(), 0);
  // The handler notes the active scene at the moment of closing, so one entry, Level1, shows both
  // that the dialogs closed once and that they did so before Level2 took over.
  EXPECT_EQ(closedIn, std::vector<std::string>{"Level1"}) << "closed over the old scene";
  EXPECT_FALSE(dialogs()->IsDialogShowing());
}

TEST_F(CoverTest, AMissingTargetLogsUncoversOverTheCurrentSceneAndReplayStillWorks) {
  enter("Level5");
  GameController* level5 = gc();
  eng::LogCapture log;
  cover()->LoadScene("Level6");
  ASSERT_GT(untilIdle(), 0);
  EXPECT_TRUE(log.contains("does not exist")) << log.text();
  EXPECT_EQ(engine.scenes().activeSceneName(), "Level5");
  EXPECT_EQ(gc(), level5) << "the current scene stays";
  EXPECT_FALSE(cover()->isAnimating);
  // Replay still goes through.
  gc()->onReplay();
  ASSERT_GT(untilIdle(), 0);
  frames(1);
  EXPECT_NE(gc(), level5);
  EXPECT_EQ(engine.scenes().activeSceneName(), "Level5");
}

TEST_F(CoverTest, ANextLevelThatIsNotShippedPlaysLevel1AndCountsAContentError) {
  // Index 4 is Level5 in the default order, so the stored index and the entered scene agree before
  // the win moves the index on.
  PrefManager::setCurrentLevel(4);
  enter("Level5");
  gc()->onWin();  // the win stores index 5, whose scene Level6 is not there
  frames(1);
  auto* win = dynamic_cast<DialogWin*>(top());
  ASSERT_TRUE(win);
  win->onNext();
  eng::LogCapture log;
  // The change starts only once the payout has ended. Waiting for idle straight away would succeed
  // at once, with the cover not yet used and Level5 still active.
  ASSERT_GT(framesUntil([&] { return cover()->isAnimating; }), 0) << "the payout's end";
  ASSERT_GT(untilIdle(), 0);
  EXPECT_EQ(engine.scenes().activeSceneName(), "Level1");
  EXPECT_TRUE(log.contains("level scene 'Level6' of stored index 5 is not shipped; playing Level1"))
      << log.text();
  EXPECT_EQ(engine.contentErrors(), 1);
  EXPECT_EQ(PrefManager::getCurrentLevel(), 5) << "progress is kept";
}

TEST_F(CoverTest, AnUnreadableTargetKeepsTheCurrentSceneAndClearsTheCover) {
  // This name fails while loading, a different path from a name that does not exist, and it has
  // its own log message.
  scenes->brokenNames["Level9"] = true;
  enter("Level1");
  GameController* level1 = gc();
  eng::LogCapture log;
  cover()->LoadScene("Level9");
  ASSERT_GT(untilIdle(), 0);
  EXPECT_TRUE(log.contains("could not be loaded"));
  EXPECT_EQ(engine.scenes().activeSceneName(), "Level1");
  EXPECT_EQ(gc(), level1);
  // A further change has to go through, which it could not if the failed one had left the cover
  // marked as busy.
  cover()->LoadScene("Level2");
  ASSERT_GT(untilIdle(), 0);
  EXPECT_EQ(engine.scenes().activeSceneName(), "Level2");
}

TEST_F(CoverTest, TheSplashHandsOverToLoadingAfterOneSecondAndLoadingToTheStoredLevel) {
  scenes->builders["Splash"] = [](eng::Engine& e) {
    e.createObject("Splash")->addComponent<Splash>();
  };
  scenes->builders["Loading"] = [this](eng::Engine& e) {
    auto* lc = e.createObject("Loading")->addComponent<LoadingController>();
    lc->DontDestroy = persistent;
  };
  // Index 4 resolves to Level5, the scene the last wait looks for.
  PrefManager::setCurrentLevel(4);
  eng::ScopedNetworkReachability offline(false);
  ASSERT_TRUE(engine.scenes().loadSceneNow("Splash"));
  int toLoading = framesUntil([&] { return engine.scenes().activeSceneName() == "Loading"; });
  // One second is about 60 frames here; the range leaves a little room for the frame on which the
  // scene changes.
  EXPECT_GE(toLoading, 59);
  EXPECT_LE(toLoading, 62);
  EXPECT_TRUE(sdk::GameAnalytics::initialized());
  int toLevel = framesUntil([&] { return engine.scenes().activeSceneName() == "Level5"; });
  // The loading scene's one-second minimum, then directly, without the cover.
  EXPECT_GE(toLevel, 60);
  EXPECT_LE(toLevel, 62);
  ASSERT_TRUE(cover());
  EXPECT_FALSE(cover()->isAnimating);
}

}  // namespace
