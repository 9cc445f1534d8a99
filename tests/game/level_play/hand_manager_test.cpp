/*
 * Checks how tool names parse, at which stored level index the scale, ice and draw tools unlock,
 * and what the level shows then. The unlock tests set the remote promotion flag and the stored
 * index first, so both are in place when the level starts or checkHandUnlock is called directly.
 * Results are read from the unlock flags in PrefManager, the controller's current tool and
 * buttons, and the dialog on top. Indexes count from zero and scene names from one, so index 4
 * goes with Level5.
 */
#include "game/level_play/hand_manager.h"

#include <gtest/gtest.h>

#include "game/data/pref_manager.h"
#include "game/tools/hand.h"
#include "tests/game/level_play/level_fixture.h"

namespace {

using game::test::LevelTest;
using HandType = HandManager::HandType;

class UnlockTest : public LevelTest {
 protected:
  UnlockTest() {
    for (int n : {1, 5, 9, 15}) addLevel("Level" + std::to_string(n));
  }
  void promotionSkill(int on) {
    RemoteConfig::setInstance(
        *RemoteConfig::parse("{\"is_promotion_skill\": " + std::to_string(on) + "}", "test"));
  }
  // Null both when no dialog is open and when the top one is of another kind.
  DialogUnlock* unlockDialog() { return dynamic_cast<DialogUnlock*>(top()); }
};

TEST(HandManagerNames, KindsParseOnlyByTheirUpperCaseNames) {
  HandType t = HandType::MOVE;
  EXPECT_TRUE(HandManager::parseHandType("SCALE", t));
  EXPECT_EQ(t, HandType::SCALE);
  EXPECT_FALSE(HandManager::parseHandType("scale", t));
  EXPECT_FALSE(HandManager::parseHandType("LASER", t));
  // A failed parse leaves the output as it was: SCALE from the first call survives both rejected
  // names.
  EXPECT_EQ(t, HandType::SCALE);
  EXPECT_STREQ(HandManager::handTypeName(HandType::DRAW), "DRAW");
  EXPECT_EQ(static_cast<int>(HandType::MOVE), 2);
}

TEST_F(UnlockTest, TheScaleToolUnlocksAtIndexFourWithAndWithoutTheDialog) {
  for (int promotion : {0, 1}) {
    SCOPED_TRACE(promotion);
    // The first pass stores the unlock; with the flag still set, the second pass would count as a
    // replay and unlock nothing.
    store->deleteKey("handScaleUnlocked");
    promotionSkill(promotion);
    PrefManager::setCurrentLevel(4);
    enter("Level5");
    EXPECT_TRUE(PrefManager::isHandScaleUnlocked());
    EXPECT_EQ(gc()->currentHandType, HandType::SCALE) << "the new tool is current at once";
    EXPECT_EQ(gc()->hand->gameObject().name(), "HandSCALE");
    EXPECT_TRUE(button(1)->btn->interactable());
    EXPECT_FALSE(button(1)->mask->activeSelf());
    EXPECT_TRUE(button(1)->selectObj->activeSelf());
    EXPECT_FALSE(button(2)->btn->interactable()) << "ice stays locked";
    if (promotion == 0) {
      EXPECT_FALSE(dialogs()->IsDialogShowing());
      continue;
    }
    DialogUnlock* d = unlockDialog();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->type, HandType::SCALE);
    frames(1);
    EXPECT_EQ(d->desc->text(), LocalizationManager::Instance().getLocalizeString("desc_scale"));
    EXPECT_FALSE(d->desc->text().empty());
    EXPECT_EQ(d->shortcut->spritePtr(), d->scaleIcon.value);
    EXPECT_FALSE(d->closeBtn->activeSelf());
    // At 60 frames a second, 1 + 110 frames come to 1.85 s and 12 more to 2.05 s, so the two
    // checks sit on either side of the 2 s mark.
    frames(110);
    EXPECT_FALSE(d->closeBtn->activeSelf()) << "not before 2 s";
    frames(12);
    EXPECT_TRUE(d->closeBtn->activeSelf());
    // Only its own video closes it.
    AdsManager::Instance()->onRewardVideoComplete.raise("skincoin");
    EXPECT_EQ(top(), d);
    AdsManager::Instance()->onRewardVideoComplete.raise("getskillrv");
    EXPECT_NE(top(), d);
  }
}

TEST_F(UnlockTest, AReplayOfIndexFourNeitherUnlocksAgainNorSwitchesTool) {
  promotionSkill(1);
  PrefManager::setCurrentLevel(4);
  enter("Level5");
  ASSERT_EQ(gc()->currentHandType, HandType::SCALE);
  ASSERT_TRUE(engine.scenes().loadSceneNow("Level5"));
  frames(1);
  EXPECT_EQ(gc()->currentHandType, HandType::MOVE);
  EXPECT_FALSE(dialogs()->IsDialogShowing());
  EXPECT_TRUE(button(1)->btn->interactable()) << "still unlocked";
}

TEST_F(UnlockTest, OtherIndexesUnlockNothingAndTheDrawUnlockIsOnlyStoredWhileSwitchedOff) {
  promotionSkill(1);
  PrefManager::setCurrentLevel(3);
  enter("Level1");
  EXPECT_FALSE(PrefManager::isHandScaleUnlocked());
  EXPECT_EQ(gc()->currentHandType, HandType::MOVE);

  // The promotion flag is still 1 here, so it is not the reason why no dialog opens.
  PrefManager::setCurrentLevel(14);
  ASSERT_TRUE(engine.scenes().loadSceneNow("Level15"));
  frames(1);
  EXPECT_TRUE(PrefManager::isHandDrawUnlocked());
  EXPECT_FALSE(dialogs()->IsDialogShowing());
  EXPECT_EQ(gc()->currentHandType, HandType::MOVE);
  EXPECT_FALSE(gc()->handDraw->activeSelf());

  // The callback may be empty.
  PrefManager::setCurrentLevel(4);
  // Level15 is still the loaded scene: the unlock goes by the stored index, not by the scene's
  // name.
  HandManager::checkHandUnlock({});
  EXPECT_TRUE(PrefManager::isHandScaleUnlocked());
}

TEST_F(UnlockTest, IceUnlocksAtIndexEightWithoutADialogWhenSwitchedOff) {
  promotionSkill(0);
  std::vector<HandType> reported;
  PrefManager::setCurrentLevel(8);
  HandManager::checkHandUnlock([&](HandType t) { reported.push_back(t); });
  // The second call finds ice already unlocked and reports nothing, so the list holds a single
  // ICE.
  HandManager::checkHandUnlock([&](HandType t) { reported.push_back(t); });
  EXPECT_TRUE(PrefManager::isHandIceUnlocked());
  EXPECT_EQ(reported, std::vector<HandType>{HandType::ICE}) << "once";
}

}  // namespace
