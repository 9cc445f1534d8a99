#include <gtest/gtest.h>

#include <algorithm>

#include "engine/assets/resources.h"
#include "engine/render/sprite.h"
#include "game/data/brush_manager.h"
#include "game/data/pref_manager.h"
#include "game/monetisation/no_ads_tips.h"
#include "game/ui/dialogs/dialog_unlock_man.h"
#include "game/ui/dialogs/dialog_unlock_man2.h"
#include "game/ui/dialogs/dialog_win.h"
#include "tests/game/ui/dialogs/screens_fixture.h"

namespace {

using game::test::ScreensTest;

class WinDialogTest : public ScreensTest {
 protected:
  void SetUp() override {
    for (int n = 1; n <= 4; ++n) addScreensLevel("Level" + std::to_string(n));
  }
  // Wins the level at `index` with `coins` picked up; the dialog after its first frame.
  // (With a progress hero the lower part pops in from 0.5 s to 0.65 s.)
  DialogWin* win(int index, int coins) {
    // Indices count from 0 and scene names from 1, so index 2 plays Level3.
    PrefManager::setCurrentLevel(index);
    enter("Level" + std::to_string(index + 1));
    gc()->bonusCoinCount = coins;
    // Both the level and the coins must be set by now, as the dialog reads them while it opens.
    // The result is null if something other than the win dialog is on top.
    gc()->onWin();
    frames(1);
    return dynamic_cast<DialogWin*>(top());
  }
  // Holds the pointer still at a world x and reads it on the next frame.
  void pointAt(DialogWin* w, float x) {
    // The animator would move the pointer again on the next frame and undo the position set here.
    // It stays off for the rest of the test.
    w->pointerAnimator->setEnabled(false);
    eng::Transform& t = w->pointer->transform();
    eng::Vec3 p = t.position();
    p.x = x;
    t.setPosition(p);
    frames(1);
  }
  float segmentX(DialogWin* w, size_t i) { return w->segmentItems[i]->transform().position().x; }
};

TEST_F(WinDialogTest, ThePointerPaysTheRightmostSegmentWhoseLeftEdgeItHasReached) {
  DialogWin* w = win(2, 15);
  ASSERT_TRUE(w);
  // 45 frames are 0.75 s, past the 0.65 s at which the lower part has popped in and the segments
  // are in place.
  frames(45);
  ASSERT_EQ(w->segmentItems.size(), 7u);
  // The multipliers from left to right. The base reward is 30 plus the 15 coins picked up, so the
  // segment worth 8 shows 8 × 45 = 360.
  const int expected[] = {2, 3, 5, 8, 5, 3, 2};
  for (size_t i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    pointAt(w, segmentX(w, i));
    EXPECT_EQ(w->adsMultFactor, expected[i]) << "on the left edge";
    EXPECT_EQ(w->videoAddNumTxt->text(), std::to_string(expected[i] * 45));
    if (i > 0) {
      // Half a unit left of an edge still belongs to the segment before: just left of segment 3
      // the factor is 5, on its edge it is 8.
      pointAt(w, segmentX(w, i) - 0.5f);
      EXPECT_EQ(w->adsMultFactor, expected[i - 1]) << "just left of the edge";
    }
  }
  // Left of the whole bar the last value stands.
  pointAt(w, segmentX(w, 3));
  // The first segment is worth 2, so an 8 here can only be the value kept from segment 3.
  pointAt(w, segmentX(w, 0) - 50);
  EXPECT_EQ(w->adsMultFactor, 8);
}

TEST_F(WinDialogTest, ThePointerSweepsWhileLiveAndFreezesWithStopMark) {
  DialogWin* w = win(2, 0);
  ASSERT_TRUE(w);
  frames(45);
  const float x0 = w->pointer->transform().position().x;
  frames(30);
  const float x1 = w->pointer->transform().position().x;
  EXPECT_NE(x0, x1) << "the sweep moves the pointer";
  w->stopMark();
  // One frame passes before the reference position is read, so a last move in the frame of the
  // stop does not count as sweeping.
  frames(1);
  const float x2 = w->pointer->transform().position().x;
  frames(30);
  EXPECT_EQ(w->pointer->transform().position().x, x2);
  EXPECT_FALSE(w->canUpdateVideoAddNum);
}

TEST_F(WinDialogTest, NextPaysTheBaseRewardOnceAndLoadsTheNextLevel) {
  PrefManager::setcoin(100);
  DialogWin* w = win(2, 15);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->baseAddNumTxt->text(), "45");
  EXPECT_EQ(PrefManager::getCurrentLevel(), 3) << "counted as passed as it opens";
  EXPECT_FALSE(w->nextBtn->gameObject().activeSelf());
  // About 2 s in, still short of the 2.5 s delay; the 40 frames that follow bring it to roughly
  // 2.7 s.
  frames(60 * 2);
  EXPECT_FALSE(w->nextBtn->gameObject().activeSelf()) << "2.5 s with a progress hero";
  frames(40);
  ASSERT_TRUE(w->nextBtn->gameObject().activeSelf());
  w->nextBtn->press();
  EXPECT_FALSE(w->nextBtn->interactable());
  EXPECT_FALSE(w->adsBtn->interactable());
  // Calls the handler directly, as the button is already disabled. Together with the late reward
  // it tries for a second payout, and the balance must still be 100 + 45 = 145.
  w->onNext();
  reward(DialogWin::kVideoFrom);  // too late: the payout has begun
  ASSERT_GT(framesUntil([&] { return engine.scenes().activeSceneName() == "Level4"; }), 0);
  EXPECT_EQ(PrefManager::getcoin(), 145);
}

TEST_F(WinDialogTest, TheMultiplyVideoPaysOnlyForItsOwnPlacement) {
  PrefManager::setcoin(0);
  DialogWin* w = win(2, 15);
  ASSERT_TRUE(w);
  frames(45);
  pointAt(w, segmentX(w, 3));
  // Freezes the factor at 8 before any reward arrives.
  w->stopMark();
  reward("skincoin");
  reward("failskiprv");
  // A full second, so that a payout wrongly started by the other placements would have shown up in
  // the balance.
  frames(60);
  EXPECT_EQ(PrefManager::getcoin(), 0);
  EXPECT_TRUE(w->adsBtn->interactable());
  // Sent twice on purpose: a second payment would give 720 instead of 360.
  reward(DialogWin::kVideoFrom);
  reward(DialogWin::kVideoFrom);
  ASSERT_GT(framesUntil([&] { return engine.scenes().activeSceneName() == "Level4"; }), 0);
  EXPECT_EQ(PrefManager::getcoin(), 360) << "8 × 45, once";
}

TEST_F(WinDialogTest, WithoutAReadyVideoTheMultiplyButtonShowsTheTipAndThePointerGoesOn) {
  DialogWin* w = win(2, 0);
  ASSERT_TRUE(w);
  frames(45);
  w->adsBtn->press();
  EXPECT_EQ(NoAdsTips::Instance()->shown, 1);
  // The pointer must keep running, since without a video no multiplier has been settled.
  EXPECT_TRUE(w->canUpdateVideoAddNum);
}

TEST_F(WinDialogTest, OnTheFirstLevelTheMultipliedRewardIsFreeAndThereIsNoNext) {
  PrefManager::setcoin(0);
  DialogWin* w = win(0, 0);
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isFistLevel);
  EXPECT_EQ(PrefManager::getCurrentLevel(), 1);
  EXPECT_FALSE(w->adsIcon->activeSelf());
  // Four seconds, well past the 2.5 s after which the button appears on later levels.
  frames(60 * 4);
  EXPECT_FALSE(w->nextBtn->gameObject().activeSelf());
  // Segment 2 has factor 5, and with no coins picked up the base reward is 30.
  pointAt(w, segmentX(w, 2));
  w->adsBtn->press();
  EXPECT_EQ(NoAdsTips::Instance()->shown, 0) << "no video asked for";
  ASSERT_GT(framesUntil([&] { return engine.scenes().activeSceneName() == "Level2"; }), 0);
  EXPECT_EQ(PrefManager::getcoin(), 150) << "5 × 30";
}

// The level already counts as passed, so the dialog's buttons are the only way to the
// reward and the next level: the back key must leave it up, on the first level too.
TEST_F(WinDialogTest, TheBackKeyLeavesTheDialogUpAndItsRewardStillPays) {
  for (const int index : {0, 2}) {
    SCOPED_TRACE(index);
    PrefManager::setcoin(0);
    DialogWin* w = win(index, 0);
    ASSERT_TRUE(w);
    eng::Ref<Dialog> ref(w);
    frames(30);
    input->injectBackKey();
    frames(30);
    ASSERT_TRUE(ref) << "closed by the back key";
    EXPECT_EQ(top(), w);
    frames(60 * 3);
    w->stopMark();
    const int paid = index == 0 ? w->adsMultFactor * 30 : 30;
    if (index == 0) {
      w->adsBtn->press();
    } else {
      ASSERT_TRUE(w->nextBtn->gameObject().activeInHierarchy());
      w->nextBtn->press();
    }
    const std::string next = "Level" + std::to_string(index + 2);
    ASSERT_GT(framesUntil([&] { return engine.scenes().activeSceneName() == next; }), 0);
    EXPECT_EQ(PrefManager::getcoin(), paid);
  }
}

TEST_F(WinDialogTest, EachWinFillsTheProgressHeroByATenthAndStoresItAtOnce) {
  const auto heroes = BrushManager::Instance().getAllProgressBrush();
  ASSERT_GE(heroes.size(), 2u);
  PrefManager::setProgressManIndex(1);
  PrefManager::setProgressManValue(0.3f);
  DialogWin* w = win(2, 0);
  ASSERT_TRUE(w);
  // The store holds the new value while the text still shows the old one, so leaving during the
  // animation loses no progress.
  EXPECT_NEAR(PrefManager::getProgressManValue(), 0.4f, 1e-6);
  EXPECT_EQ(w->manProgressTxt->text(), "30%");
  EXPECT_EQ(w->manProgressBg->sprite(),
            engine.resources().load<eng::Sprite>("ManProgress/JY-" + heroes[1]).get());
  // The hero is drawn twice: a background picture, and over it the picture with the suffix -2,
  // whose fill shows the progress.
  EXPECT_EQ(w->manProgressImg->sprite(),
            engine.resources().load<eng::Sprite>("ManProgress/JY-" + heroes[1] + "-2").get());
  frames(35);
  EXPECT_EQ(w->manProgressTxt->text(), "40%");
  EXPECT_NEAR(w->manProgressImg->fillAmount(), 0.4f, 1e-6);
  EXPECT_FALSE(dialogs()->IsDialogShowing(DialogType::unlockMan));
}

TEST_F(WinDialogTest, TenWinsFromEmptyFillTheBarAndOfferTheHeroOnce) {
  const auto heroes = BrushManager::Instance().getAllProgressBrush();
  PrefManager::setProgressManIndex(0);
  // Adding 0.1f nine times does not give exactly 0.9f. Repeating the same steps makes the stored
  // value what nine wins would leave, so the next step fills the bar.
  float p = 0;
  for (int i = 0; i < 9; ++i) {
    p = std::clamp(p + 0.1f, 0.0f, 1.0f);
  }
  PrefManager::setProgressManValue(p);  // nine wins' worth, in the same float steps
  DialogWin* w = win(2, 0);
  ASSERT_TRUE(w);
  // Value and index move on as the dialog opens, before the hero is offered, so the same hero is
  // not offered again.
  EXPECT_EQ(PrefManager::getProgressManValue(), 0.0f);
  EXPECT_EQ(PrefManager::getProgressManIndex(), 1);
  EXPECT_FALSE(dialogs()->IsDialogShowing(DialogType::unlockMan)) << "after the bar animation";
  ASSERT_GT(framesUntil([&] { return dialogs()->IsDialogShowing(DialogType::unlockMan); }, 40), 0);
  auto* man = dynamic_cast<DialogUnlockMan*>(top());
  ASSERT_TRUE(man);
  EXPECT_EQ(man->manID, heroes[0]);
  EXPECT_EQ(w->manProgressTxt->text(), "100%");
  frames(2);
  EXPECT_EQ(man->videoBtn->videoFrom, "winUnlockMan" + heroes[0]);
  EXPECT_EQ(dialogs()->stackSize(), 2u) << "opened once, over the win dialog";
}

TEST_F(WinDialogTest, WithEveryProgressHeroOfferedTheBarIsGoneAndNextComesAfterTwoSeconds) {
  const auto heroes = BrushManager::Instance().getAllProgressBrush();
  // An index equal to the number of heroes means that none is left to work toward.
  PrefManager::setProgressManIndex(static_cast<int>(heroes.size()));
  DialogWin* w = win(2, 0);
  ASSERT_TRUE(w);
  EXPECT_FALSE(w->manProgressBg->gameObject().activeSelf());
  EXPECT_TRUE(w->secondContentObj->activeSelf()) << "the lower part shows at once";
  // With the frame run by win this is 116 frames, about 1.93 s; ten more make 2.1 s, past the 2 s
  // delay.
  frames(115);
  EXPECT_FALSE(w->nextBtn->gameObject().activeSelf());
  frames(10);
  EXPECT_TRUE(w->nextBtn->gameObject().activeSelf());
}

TEST_F(WinDialogTest, TheUnlockHeroVideoUnlocksWearsAndAnnouncesTheHero) {
  const auto heroes = BrushManager::Instance().getAllProgressBrush();
  const std::string id = heroes[0];
  PrefManager::setCurrentLevel(2);
  enter("Level3");
  // Creates the dialog without showing it, so the hero's id can be set before its first frame uses
  // it.
  Dialog* d = dialogs()->GetDialog(DialogType::unlockMan, "");
  auto* man = dynamic_cast<DialogUnlockMan*>(d);
  ASSERT_TRUE(man);
  man->manID = id;
  dialogs()->ShowDialog(man, DialogShow::OVER_CURRENT);
  frames(1);
  eng::GameObject* close = man->closeBtn2.get();
  EXPECT_FALSE(close->activeSelf());
  frames(115);
  EXPECT_FALSE(close->activeSelf()) << "2 s of game time";
  frames(10);
  EXPECT_TRUE(close->activeSelf());

  reward("unlockMan" + id);  // the skin screen's placement, not this one
  // The placement has to match in full; the right name with one letter added unlocks nothing.
  reward("winUnlockMan" + id + "x");
  EXPECT_TRUE(dialogs()->IsDialogShowing(DialogType::unlockMan));
  reward("winUnlockMan" + id);
  const auto owned = PrefManager::getUnlockedProgressBrush();
  EXPECT_NE(std::find(owned.begin(), owned.end(), id), owned.end());
  EXPECT_EQ(PrefManager::getCurrentBrush(), id);
  // The reward puts a second dialog on top, which carries the same hero's id and shows its
  // picture.
  auto* man2 = dynamic_cast<DialogUnlockMan2*>(top());
  ASSERT_TRUE(man2);
  EXPECT_EQ(man2->manID, id);
  frames(1);
  EXPECT_EQ(man2->shortcut->sprite(), engine.resources().load<eng::Sprite>("ManUI/" + id).get());
}

}  // namespace
