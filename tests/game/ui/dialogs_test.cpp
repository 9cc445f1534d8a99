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
    // ASSERT macros cannot be used in a constructor, so each test checks this pointer first.
    fail = dynamic_cast<DialogFail*>(top());
  }
  DialogFail* fail = nullptr;
};

TEST_F(FailDialogTest, ReplayReloadsTheLevelWithItsHintAndKeepsTheStoredLevel) {
  ASSERT_TRUE(fail);
  // A handle, not the address: the new controller may be built where the old one lay.
  const eng::Ref<GameController> before(gc());
  fail->onReplay();
  ASSERT_GT(framesUntil([&] { return !before && gc() && gc()->started(); }), 0);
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

}  // namespace
