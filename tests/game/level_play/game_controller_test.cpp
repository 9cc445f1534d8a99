/*
 * Plays attempts through the controller, its dialogs, scene changes and stored progress, from the
 * start of a level to a win, fail, skip or skin change. Tests write progress into PrefManager
 * before they call enter, because the level reads it as it starts. The stored level counts from
 * zero: 0 is captioned as level 1, and 1 leads to the scene Level2. GameController::isBonus and
 * showHintObj are static and outlive a scene, so one level can use them to influence the next.
 */
#include "game/level_play/game_controller.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "game/actors/door.h"
#include "game/actors/man.h"
#include "game/data/pref_manager.h"
#include "game/data/util.h"
#include "game/tools/hand.h"
#include "tests/game/level_play/level_fixture.h"

namespace {

using game::test::LevelTest;
using HandType = HandManager::HandType;

class GameControllerTest : public LevelTest {
 protected:
  GameControllerTest() {
    addLevel("Level1");
    addLevel("Level2");
    addLevel("Level5");
    addLevel("Bonus1");
  }
  // The tool's object bears the name of its prefab, which tells the tests which tool is in hand;
  // with no tool the name is empty.
  std::string handPrefabName() {
    Hand* h = gc()->hand.get();
    return h ? h->gameObject().name() : "";
  }
  // Searches the whole list, so a dialog is found even when another one lies on top. Empty slots
  // are skipped.
  bool dialogOpen(DialogType t) {
    for (auto& d : dialogs()->dialogs)
      if (d && d->dialogType == t) return true;
    return false;
  }
  std::string caption() { return gc()->levelTxt->text(); }
};

// Three digits are a minimum width, so 1000 keeps all four.
TEST(GameControllerNames, ProgressionNamesPadTheIndexToThreeDigits) {
  const std::pair<int, const char*> cases[] = {
      {0, "level000"},  {9, "level009"},   {10, "level010"},  {42, "level042"},
      {99, "level099"}, {100, "level100"}, {123, "level123"}, {1000, "level1000"}};
  for (auto [n, name] : cases) EXPECT_EQ(GameController::GetGALevelIndex(n), name) << n;
}

TEST_F(GameControllerTest, TheFirstLevelStartsWithTheMoveToolItsCaptionAndItsEvents) {
  enter("Level1");
  ASSERT_TRUE(gc());
  EXPECT_EQ(caption(), "第1关");
  EXPECT_EQ(gc()->currentHandType, HandType::MOVE);
  ASSERT_TRUE(gc()->hand);
  EXPECT_EQ(handPrefabName(), "HandMOVE");
  // Move selected and usable; scale and ice locked under their masks.
  EXPECT_TRUE(button(0)->selectObj->activeSelf());
  EXPECT_TRUE(button(0)->btn->interactable());
  EXPECT_FALSE(button(0)->mask->activeSelf());
  for (int i : {1, 2}) {
    EXPECT_FALSE(button(i)->selectObj->activeSelf()) << i;
    EXPECT_FALSE(button(i)->btn->interactable()) << i;
    EXPECT_TRUE(button(i)->mask->activeSelf()) << i;
  }
  EXPECT_FALSE(gc()->handDraw->activeSelf()) << "the draw tool is off in this build";
  EXPECT_FALSE(gc()->hintObj->activeSelf());
  EXPECT_TRUE(gc()->SkipAdsIcon->activeSelf());
  EXPECT_FALSE(GameController::isBonus);

  // Both texts of an event must stand on the same line, but the order of the lines is left open.
  // Level_Started numbers the level from 1, while the progression name uses the stored index,
  // hence "1" and level000 for the same level.
  auto lines = analyticsLines();
  ASSERT_EQ(countEvents("Level_Started"), 1);
  bool started = false, progression = false;
  for (auto& l : lines) {
    started |= l.find("\"Level_Started\"") != std::string::npos &&
               l.find("\"level\":\"1\"") != std::string::npos;
    progression |=
        l.find("progression") != std::string::npos && l.find("level000") != std::string::npos;
  }
  EXPECT_TRUE(started);
  EXPECT_TRUE(progression);
  ASSERT_TRUE(BaseController::dontDestroyInstance());
  EXPECT_TRUE(BaseController::dontDestroyInstance()->persistent());
}

TEST_F(GameControllerTest, ThePersistentObjectIsMadeOnceAcrossScenes) {
  enter("Level1");
  eng::GameObject* first = BaseController::dontDestroyInstance();
  ASSERT_TRUE(first);
  ASSERT_TRUE(engine.scenes().loadSceneNow("Level2"));
  frames(1);
  EXPECT_EQ(BaseController::dontDestroyInstance(), first);
  // An unchanged pointer would not reveal a second copy left in the scene, so the root objects
  // with a cover are counted as well.
  int covers = 0;
  for (eng::GameObject* r : engine.roots())
    if (r->getComponent<SceneAnimCoverManager>()) ++covers;
  EXPECT_EQ(covers, 1);
}

TEST_F(GameControllerTest, OnlyTheFirstOfWinAndFailEndsTheAttempt) {
  for (bool winFirst : {true, false}) {
    SCOPED_TRACE(winFirst ? "win, then fail" : "fail, then win");
    // Set again in each round because the win in the first round moves the stored level on.
    PrefManager::setCurrentLevel(2);
    enter("Level1");
    if (winFirst) {
      gc()->onWin();
      gc()->onFail();
    } else {
      gc()->onFail();
      gc()->onWin();
    }
    EXPECT_TRUE(gc()->isOver);
    // The later call must not open a second dialog, neither on top nor underneath.
    EXPECT_EQ(dialogs()->stackSize(), 1u);
    EXPECT_EQ(dialogOpen(DialogType::Win), winFirst);
    EXPECT_EQ(dialogOpen(DialogType::Fail), !winFirst);
    EXPECT_EQ(countEvents("Level_Complete"), winFirst ? 1 : 0);
    EXPECT_EQ(countEvents("Level_Failed"), winFirst ? 0 : 1);
    EXPECT_EQ(engine.runReport().outcome, winFirst ? "win" : "fail");
    // The events are counted from this file, so the first round's lines would otherwise be counted
    // again in the second.
    std::filesystem::remove(data / sdk::AnalyticsLog::kFileName);
  }
}

TEST_F(GameControllerTest, AWinStoresTheNextLevelPaysThirtyPlusThePickedCoinsAndMovesOn) {
  PrefManager::setCurrentLevel(0);
  PrefManager::setcoin(100);
  enter("Level1");
  gc()->bonusCoinCount = 15;
  gc()->onWin();
  frames(1);
  EXPECT_EQ(PrefManager::getCurrentLevel(), 1) << "counted as passed as the dialog opens";
  auto* win = dynamic_cast<DialogWin*>(top());
  ASSERT_TRUE(win);
  win->onNext();
  EXPECT_EQ(PrefManager::getcoin(), 100) << "the coins fly in first";
  // The run report holds only the 15 picked coins, without the thirty for the win.
  EXPECT_EQ(engine.runReport().coins, 15);
  // 0.83 s of fly-in, then the next level behind the cover.
  int took = framesUntil([&] { return engine.scenes().activeSceneName() == "Level2"; });
  ASSERT_GT(took, 0);
  // 100 + 30 + 15 = 145, already paid when the next scene becomes active.
  EXPECT_EQ(PrefManager::getcoin(), 145);
  // 0.83 s are about 50 frames of 1/60 s, and the cover can only add to that.
  EXPECT_GE(took, 50);
  frames(1);  // the new level's first frame
  ASSERT_TRUE(gc());
  EXPECT_EQ(caption(), "第2关");
  EXPECT_EQ(gc()->bonusCoinCount, 0) << "a fresh attempt";
}

TEST_F(GameControllerTest, BonusScenesShowTheirDialogOnceSendNoLevelEventsAndSkipWithoutVideo) {
  PrefManager::setCurrentLevel(1);
  enter("Bonus1");
  EXPECT_EQ(caption(), "奖励关卡");
  EXPECT_TRUE(GameController::isBonus);
  EXPECT_TRUE(dialogOpen(DialogType::Bonus));
  EXPECT_FALSE(gc()->SkipAdsIcon->activeSelf());
  gc()->onWin();
  // The count is taken after onWin, so it covers both the start and the end of the bonus attempt.
  EXPECT_EQ(countEvents("Level_Started") + countEvents("Level_Complete"), 0);
  EXPECT_EQ(countEvents("progression"), 0);

  // A replayed bonus scene does not ask again.
  ASSERT_TRUE(engine.scenes().loadSceneNow("Bonus1"));
  // isBonus is still true from the scene before, and that is what keeps the dialog closed this
  // time.
  frames(1);
  EXPECT_FALSE(dialogOpen(DialogType::Bonus));
  gc()->onFail();
  EXPECT_EQ(countEvents("Level_Failed"), 0);

  // Skip in a bonus scene goes to the stored level at once, without a video.
  gc()->onSkipClick();
  // Reaching Level2 also shows that the bonus win did not advance the stored level: index 1 still
  // applies.
  ASSERT_GT(framesUntil([&] { return engine.scenes().activeSceneName() == "Level2"; }), 0);
  frames(1);
  EXPECT_FALSE(GameController::isBonus) << "a normal level clears the flag";
  ASSERT_TRUE(engine.scenes().loadSceneNow("Bonus1"));
  frames(1);
  EXPECT_TRUE(dialogOpen(DialogType::Bonus)) << "so the next bonus scene asks again";
}

TEST_F(GameControllerTest, SkipWithoutAVideoShowsTheTipAndASkipRewardMovesOneLevel) {
  PrefManager::setCurrentLevel(0);
  enter("Level1");
  gc()->onSkipClick();
  EXPECT_EQ(NoAdsTips::Instance()->shown, 1);
  // Leaves a few frames for a wrongly started scene change to show itself.
  frames(3);
  EXPECT_EQ(engine.scenes().activeSceneName(), "Level1");
  EXPECT_EQ(PrefManager::getCurrentLevel(), 0);
  // Another screen's reward is not ours.
  AdsManager::Instance()->onRewardVideoComplete.raise("failskiprv");
  EXPECT_EQ(PrefManager::getCurrentLevel(), 0);
  // Raising the signal by hand plays the part of a finished video. The string names the screen
  // that asked for it, and only "skiprv" makes the controller advance.
  AdsManager::Instance()->onRewardVideoComplete.raise("skiprv");
  EXPECT_EQ(PrefManager::getCurrentLevel(), 1);
  EXPECT_GT(framesUntil([&] { return engine.scenes().activeSceneName() == "Level2"; }), 0);
}

TEST_F(GameControllerTest, TheChosenSkinReplacesHeroAndDoorInPlaceAndAnEscapeGoesOn) {
  enter("Level1");
  Man* man = engine.findObjectOfType<Man>();
  Door* door = engine.findObjectOfType<Door>();
  ASSERT_TRUE(man && door);
  EXPECT_EQ(man->transform().parent()->gameObject().name(), "Level") << "swapped under the parent";
  // The escape starts before the swap so that there is progress to carry over: position, path
  // index and the started flag.
  man->Escape();
  frames(30);
  // Copied by value, because the swap removes the old hero and door.
  const eng::Vec3 at = man->transform().position();
  const int pathIndex = man->pathIndex;
  const eng::Vec3 doorAt = door->transform().position();
  // The setter publishes even though "1" is already the current brush, and the listeners run
  // inside the call, so the new objects can be looked up without a frame in between.
  PrefManager::setCurrentBrush("1");  // announces BRUSH_CHANGE
  Man* swapped = engine.findObjectOfType<Man>();
  Door* swappedDoor = engine.findObjectOfType<Door>();
  ASSERT_TRUE(swapped && swappedDoor);
  EXPECT_NE(swapped, man);
  EXPECT_NE(swappedDoor, door);
  EXPECT_FALSE(man->alive());
  EXPECT_NEAR(swapped->transform().position().x, at.x, 1e-4f);
  EXPECT_NEAR(swapped->transform().position().y, at.y, 1e-4f);
  EXPECT_NEAR(swappedDoor->transform().position().x, doorAt.x, 1e-4f);
  EXPECT_TRUE(swapped->hasStartEscape);
  EXPECT_EQ(swapped->pathIndex, pathIndex);
  frames(30);
  // A hero that had the flag but did not resume the path would stay near the old position and fail
  // here.
  EXPECT_GT(std::abs(swapped->transform().position().x - at.x), 0.2f) << "still running";

  // After the end of the attempt a brush change leaves the scene alone.
  gc()->onFail();
  PrefManager::setCurrentBrush("1");
  // The same pointer means that no swap took place.
  EXPECT_EQ(engine.findObjectOfType<Man>(), swapped);
}

TEST_F(GameControllerTest, ToolButtonsTakeAnyCaseAndIgnoreUnknownNames) {
  // The scale tool is locked by default, so it is unlocked before the level sets up its buttons.
  PrefManager::setHandScaleUnlock();
  enter("Level1");
  // Kept to check later that the old tool is removed and not just hidden.
  Hand* move = gc()->hand.get();
  gc()->clickChangeHand("scale");
  EXPECT_EQ(gc()->currentHandType, HandType::SCALE);
  EXPECT_EQ(handPrefabName(), "HandSCALE");
  EXPECT_FALSE(move->alive()) << "the old tool goes";
  EXPECT_TRUE(button(1)->selectObj->activeSelf());
  EXPECT_FALSE(button(0)->selectObj->activeSelf());
  {
    eng::LogCapture log;
    gc()->clickChangeHand("laser");
    gc()->clickChangeHand("");
    EXPECT_TRUE(log.contains("names no tool"));
  }
  // Neither the unknown nor the empty name may drop the tool already in hand.
  EXPECT_EQ(gc()->currentHandType, HandType::SCALE);
  gc()->clickChangeHand("Move");
  EXPECT_EQ(handPrefabName(), "HandMOVE");
}

TEST_F(GameControllerTest, TheTouchPointLiesOnThePlaneUnderThePointerAndTheFirstPressHidesTheHint) {
  // Must be set before enter: the level reads the flag once as it starts and clears it, so the
  // hint does not come back in later levels.
  GameController::showHintObj = true;
  enter("Level1");
  EXPECT_TRUE(gc()->hintObj->activeSelf()) << "asked for by the fail screen's replay";
  EXPECT_FALSE(GameController::showHintObj);
  // The camera at (0, 1, -10) looks along +z: the screen centre is (0, 1) on z = 0.
  input->setPointerPosition({540, 960});
  eng::Vec3 p = GameController::getRealTouchPos();
  EXPECT_NEAR(p.x, 0, 1e-3f);
  EXPECT_NEAR(p.y, 1, 1e-3f);
  EXPECT_NEAR(p.z, 0, 1e-5f);
  input->setPointerPosition({1080, 960});
  eng::Vec3 right = GameController::getRealTouchPos();
  EXPECT_GT(right.x, 1.0f);
  // The ray through the screen edge is slanted, so z stays 0 only if the ray is cut with the plane
  // and not followed for a fixed distance.
  EXPECT_NEAR(right.z, 0, 1e-5f);
  // The pointer has not moved, so both functions must give exactly the same x.
  eng::Vec3 again = GameController::getTouchPos(true);
  EXPECT_EQ(again.x, right.x);
  gc()->onPointerDown();
  gc()->onPointerUp();
  EXPECT_FALSE(gc()->hintObj->activeSelf());
}

// Opening the window does not restart the count: after the tenth press, the eleventh opens it
// again at once.
TEST_F(GameControllerTest, TheDebugWindowOpensOnTheTenthPressAndAfter) {
  enter("Level1");
  for (int i = 0; i < 9; ++i) gc()->onDebugBtnClick();
  EXPECT_FALSE(dialogs()->IsDialogShowing());
  gc()->onDebugBtnClick();
  EXPECT_TRUE(dialogs()->isTopDialog(DialogType::DebugWindow));
  dialogs()->CloseCurrentDialog();
  gc()->onDebugBtnClick();
  EXPECT_TRUE(dialogs()->isTopDialog(DialogType::DebugWindow));
}

TEST_F(GameControllerTest, ThePromotionOpensOnTheInstallDayFromLevelTenAndOnceOnLaterDays) {
  struct Case {
    int level;
    int installDayOffset;  // install day relative to today
    int lastShownOffset;   // last promotion day relative to today; -100: never
    bool shows;
  };
  // On the install day level 9 is too low and 10 is enough, unless the promotion was already shown
  // that day. Three days after installation level 0 will do, provided the last showing was before
  // today.
  const Case cases[] = {
      {9, 0, -100, false}, {10, 0, -100, true}, {10, 0, 0, false},
      {0, -3, -1, true},   {0, -3, 0, false},
  };
  const int today = Util::GetCurrentTimeInDays();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << " install " << c.installDayOffset
                                    << " last " << c.lastShownOffset);
    store->setInt("UserInstallTime", today + c.installDayOffset);
    if (c.lastShownOffset == -100) {
      // A missing key is how "never shown" is stored; -100 is only a marker in the table and is
      // not written.
      store->deleteKey("LastPromotionShowTime");
    } else {
      store->setInt("LastPromotionShowTime", today + c.lastShownOffset);
    }
    PrefManager::setCurrentLevel(c.level);
    enter("Level1");
    // With no stored day the getter returns today, so a misspelt key would pass unnoticed in the
    // cases with offset 0; the cases with -3 expose it.
    ASSERT_EQ(PrefManager::getUserInstallTime(), today + c.installDayOffset)
        << "the stored key name differs";
    // Called directly, so the decision is tested right after enter, without waiting for the level
    // to ask.
    gc()->checkPromotion();
    EXPECT_EQ(dialogs()->isTopDialog(DialogType::promotion), c.shows);
  }
}

}  // namespace
