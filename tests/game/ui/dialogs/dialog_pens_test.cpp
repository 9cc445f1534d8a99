/*
 * Checks the skin screen: which entries show as owned, worn or locked, how the coin draw picks and
 * pays, and how progress heroes are unlocked by video. Ownership lives in the stored preferences,
 * which the tests set before opening the screen and read back after each action. The usual path is
 * to enter a level, open the dialog, run one frame so the entries set themselves up, and then
 * click, draw or send a reward. Draws and coin payouts are animated, so their results are checked
 * only after enough frames.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "game/data/brush_manager.h"
#include "game/data/pref_manager.h"
#include "game/ui/buttons/skin_entranse.h"
#include "game/ui/dialogs/brush_ui_item.h"
#include "game/ui/dialogs/brush_ui_video_item.h"
#include "game/ui/dialogs/dialog_pens.h"
#include "tests/game/ui/dialogs/screens_fixture.h"

namespace {

using game::test::ScreensTest;

class SkinScreenTest : public ScreensTest {
 protected:
  void SetUp() override {
    addScreensLevel("Level1");
    PrefManager::setCurrentLevel(0);
  }
  // Preferences must be set before this call, because the entries read them while the screen opens
  // and runs its first frame.
  DialogPens* openSkins() {
    enter("Level1");
    auto* d = open<DialogPens>(DialogType::Skin);
    frames(1);
    return d;
  }
  // Reads the slots in child order, which the first test compares with the catalogue order.
  std::vector<BrushUiItem*> items(DialogPens* d) {
    std::vector<BrushUiItem*> out;
    for (eng::Transform* c : d->group->transform().children())
      out.push_back(c->gameObject().getComponent<BrushUiItem>());
    return out;
  }
  // Returns null for an unknown id; callers that dereference the result directly rely on the id
  // being in the catalogue.
  BrushUiItem* item(DialogPens* d, const std::string& id) {
    for (BrushUiItem* i : items(d))
      if (i->ID == id) return i;
    return nullptr;
  }
  static bool owned(const std::string& id) {
    auto list = PrefManager::getUnlockedBrush();
    return std::find(list.begin(), list.end(), id) != list.end();
  }
};

TEST_F(SkinScreenTest, EntriesGetTheirIdsBeforeTheirFirstFrameAndShowOwnership) {
  PrefManager::unlockBrush("3");
  PrefManager::setCurrentBrush("3");
  DialogPens* d = openSkins();
  ASSERT_TRUE(d);
  const auto catalogue = BrushManager::Instance().getAllBrush();
  auto entries = items(d);
  ASSERT_EQ(entries.size(), catalogue.size()) << "one slot per catalogue entry";
  for (size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(catalogue[i]);
    EXPECT_EQ(entries[i]->ID, catalogue[i]);
    // Brush 1 is owned from the start and 3 was unlocked above; the portrait follows ownership,
    // the mark checked next follows the worn brush.
    const bool own = catalogue[i] == "1" || catalogue[i] == "3";
    EXPECT_EQ(entries[i]->brushShortcut->gameObject().activeSelf(), own);
    // The worn mark was set by the entry's own first frame, so its id came first.
    EXPECT_EQ(entries[i]->select->activeSelf(), catalogue[i] == "3");
  }
  BrushUiItem* vip = item(d, "9");
  ASSERT_TRUE(vip);
  // The padlock is reached by its path; slot Item8 belongs to entry 9, since slot names count from
  // 0 and ids from 1.
  EXPECT_TRUE(child(d, "Panel/Tab1Content/Group/Item8/lock")->activeSelf()) << "VIP locked";
  // A locked entry ignores its click; an owned one is worn.
  item(d, "2")->onClick();
  EXPECT_EQ(PrefManager::getCurrentBrush(), "3");
  item(d, "1")->onClick();
  EXPECT_EQ(PrefManager::getCurrentBrush(), "1");
  EXPECT_TRUE(item(d, "1")->select->activeSelf());
  EXPECT_FALSE(item(d, "3")->select->activeSelf());
}

TEST_F(SkinScreenTest, TheOwnedVipEntryShowsItsPortraitAndDropsItsPadlock) {
  PrefManager::unlockBrush("9");
  DialogPens* d = openSkins();
  ASSERT_TRUE(d);
  BrushUiItem* vip = item(d, "9");
  EXPECT_TRUE(vip->brushShortcut->gameObject().activeSelf());
  EXPECT_FALSE(child(d, "Panel/Tab1Content/Group/Item8/lock")->activeSelf());
}

TEST_F(SkinScreenTest, At499CoinsTheDrawIsOffUntilTheCoinVideoTopsItUp) {
  PrefManager::setcoin(499);
  DialogPens* d = openSkins();
  ASSERT_TRUE(d);
  // The entrance is a separate object, so it has to notice by itself that the balance crosses the
  // price of 500.
  auto* e = engine.createObject("Entrance")->addComponent<SkinEntranse>();
  frames(1);
  EXPECT_FALSE(d->randomGetBtn->interactable());
  EXPECT_FALSE(e->showing);
  // Calls the draw directly, past the disabled button, to show that the method checks the balance
  // itself.
  d->getRandomBrush();
  EXPECT_EQ(PrefManager::getcoin(), 499) << "no draw below 500";
  // A placement that merely begins with the right name must pay nothing: 499 + 300 = 799 leaves
  // room for one payment.
  reward("skincoinx");
  reward("skincoin");
  frames(45);
  EXPECT_EQ(PrefManager::getcoin(), 499) << "the coins fly in first";
  frames(10);
  EXPECT_EQ(PrefManager::getcoin(), 799);
  EXPECT_TRUE(d->randomGetBtn->interactable());
  EXPECT_TRUE(e->showing);
}

TEST_F(SkinScreenTest, ADrawWithOneCandidateBlinksAtOnceAndWearsIt) {
  // Leaves 5 as the one candidate: 1 is owned from the start, and 9 is the VIP, which is not
  // drawn. That makes the result predictable although draws are random.
  for (const char* id : {"2", "3", "4", "6", "7", "8"}) PrefManager::unlockBrush(id);
  PrefManager::setcoin(600);
  DialogPens* d = openSkins();
  ASSERT_TRUE(d);
  ASSERT_TRUE(d->randomGetBtn->interactable());
  d->randomGetBtn->press();
  EXPECT_EQ(PrefManager::getcoin(), 100) << "spent at once";
  // Input is blocked from the press until the brush is handed over, so nothing else can be clicked
  // during the draw.
  EXPECT_TRUE(d->raycastBlock->activeSelf());
  EXPECT_TRUE(item(d, "5")->raffle->activeSelf()) << "no highlights: the winner blinks";
  // 0.9 s is 54 frames: after 50 the brush is not yet owned, after 60 it is.
  frames(50);
  EXPECT_FALSE(owned("5"));
  frames(10);  // 0.9 s of blinking
  EXPECT_TRUE(owned("5"));
  EXPECT_EQ(PrefManager::getCurrentBrush(), "5");
  for (BrushUiItem* i : items(d)) EXPECT_EQ(i->select->activeSelf(), i->ID == "5") << i->ID;
  EXPECT_FALSE(d->raycastBlock->activeSelf());
  EXPECT_FALSE(d->randomGetBtn->interactable()) << "only the VIP is left, and it is never drawn";
}

TEST_F(SkinScreenTest, DrawsNeverPickTheVipAndEndWhenOnlyItIsLeft) {
  // Eight draws' worth for seven candidates: 4000 - 7 × 500 leaves 500, so the button that is off
  // at the end cannot be off for lack of coins.
  PrefManager::setcoin(500 * 8);
  DialogPens* d = openSkins();
  ASSERT_TRUE(d);
  std::vector<std::string> drawn;
  // The lower bounds sit just under the animation lengths: 1.7 s is 102 frames against a bound of
  // 95, and the last draw's 0.9 s is 54 frames against 50.
  for (int n = 0; n < 7; ++n) {
    SCOPED_TRACE(n);
    ASSERT_TRUE(d->randomGetBtn->interactable());
    const auto before = PrefManager::getUnlockedBrush();
    d->getRandomBrush();
    // 0.8 s of highlights and 0.9 s of blinking; the last candidate only blinks.
    ASSERT_GT(framesUntil([&] { return !d->drawing; }, 200), n < 6 ? 95 : 50);
    const auto after = PrefManager::getUnlockedBrush();
    ASSERT_EQ(after.size(), before.size() + 1);
    // Relies on a newly unlocked brush being added at the end of the list.
    drawn.push_back(after.back());
    EXPECT_NE(after.back(), "9");
    EXPECT_EQ(PrefManager::getCurrentBrush(), after.back());
  }
  // The order of the draws is random, so they are sorted; equality then proves that each brush
  // came exactly once.
  std::sort(drawn.begin(), drawn.end());
  EXPECT_EQ(drawn, (std::vector<std::string>{"2", "3", "4", "5", "6", "7", "8"}));
  EXPECT_FALSE(owned("9"));
  EXPECT_EQ(PrefManager::getcoin(), 500);
  EXPECT_FALSE(d->randomGetBtn->interactable());
  EXPECT_FALSE(BrushManager::Instance().hasLockedNormalBrush());
}

TEST_F(SkinScreenTest, ProgressEntriesOpenByTurnAndTheirVideoUnlocksOnlyTheirOwnHero) {
  const auto list = BrushManager::Instance().getAllProgressBrush();
  ASSERT_GE(list.size(), 4u);
  // With index 2, entries 0 and 1 have had their turn. Entry 1 is also unlocked, so the statuses
  // below are video, owned, and locked from entry 2 on.
  PrefManager::setProgressManIndex(2);
  PrefManager::unlockProgressBrush(list[1]);
  DialogPens* d = openSkins();
  ASSERT_TRUE(d);
  // False selects the second tab, whose entries sit in group2; the frame after it lets them work
  // out their status.
  d->selectTab(false);
  frames(1);
  std::vector<BrushUiVideoItem*> v;
  for (eng::Transform* c : d->group2->transform().children())
    v.push_back(c->gameObject().getComponent<BrushUiVideoItem>());
  ASSERT_EQ(v.size(), list.size());
  EXPECT_EQ(v[0]->status, BrushUiVideoItem::STATUS_VIDEO);
  EXPECT_EQ(v[1]->status, BrushUiVideoItem::STATUS_GETED);
  for (size_t i = 2; i < v.size(); ++i) EXPECT_EQ(v[i]->status, BrushUiVideoItem::STATUS_LOCK);
  EXPECT_TRUE(v[0]->adsIcon->activeSelf());
  EXPECT_FALSE(v[1]->adsIcon->activeSelf());
  EXPECT_FALSE(v[2]->brushShortcut->gameObject().activeSelf());

  reward("unlockMan" + list[1]);  // entry 1's placement; entry 0 ignores it
  EXPECT_EQ(v[0]->status, BrushUiVideoItem::STATUS_VIDEO);
  // This is the placement of the hero dialog shown after a win; it names the right hero but must
  // not count here.
  reward("winUnlockMan" + list[0]);
  EXPECT_EQ(v[0]->status, BrushUiVideoItem::STATUS_VIDEO);
  reward("unlockMan" + list[0]);
  EXPECT_EQ(v[0]->status, BrushUiVideoItem::STATUS_GETED);
  EXPECT_EQ(PrefManager::getCurrentBrush(), list[0]);
  EXPECT_TRUE(v[0]->select->activeSelf());
  EXPECT_FALSE(v[0]->adsIcon->activeSelf());
  v[2]->onClick();  // locked: nothing
  EXPECT_EQ(PrefManager::getCurrentBrush(), list[0]);
  // An owned hero is worn by a click, with no video involved.
  v[1]->onClick();
  EXPECT_EQ(PrefManager::getCurrentBrush(), list[1]);
}

}  // namespace
