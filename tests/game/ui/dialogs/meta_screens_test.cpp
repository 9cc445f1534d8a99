/*
 * Checks the smaller screens around the game: shop, promotion, debug window, reminder tip and
 * upgrade notice. Each test enters a level, opens its dialog, runs a frame so the dialog can set
 * itself up, and compares what it shows with the stored preferences. What leaves the game is
 * observed through recorders: scheduled reminders and opened addresses are read back as lists. The
 * clock is moved by hand to test the once-a-day rule.
 */
#include <gtest/gtest.h>

#include "engine/platform/clock.h"
#include "engine/platform/system.h"
#include "engine/ui/input_field.h"
#include "game/data/pref_manager.h"
#include "game/data/util.h"
#include "game/startup/local_notification_manager.h"
#include "game/ui/dialogs/dialog_debug.h"
#include "game/ui/dialogs/dialog_notification_tip.h"
#include "game/ui/dialogs/dialog_promotion.h"
#include "game/ui/dialogs/dialog_shop.h"
#include "game/ui/dialogs/dialog_upgrade_client.h"
#include "sdk/notifications/local_notifications.h"
#include "tests/game/ui/dialogs/screens_fixture.h"

namespace {

using game::test::ScreensTest;

class MetaScreensTest : public ScreensTest {
 protected:
  void SetUp() override {
    // Twelve levels, because the debug jump ends in Level12 and the promotion test enters index
    // 11.
    for (int n = 1; n <= 12; ++n) addScreensLevel("Level" + std::to_string(n));
  }
  void enterLevel(int index) {
    PrefManager::setCurrentLevel(index);
    enter("Level" + std::to_string(index + 1));
  }
};

TEST_F(MetaScreensTest, TheShopShowsTheStoredOwnershipAndItsBuyButtonsChangeNothing) {
  enterLevel(2);
  // Set before the shop opens, because the shop takes its claimed and unclaimed views from the
  // stored state.
  AdsManager::setAdsRemoved();
  auto* shop = open<DialogShop>(DialogType::shop);
  ASSERT_TRUE(shop);
  frames(1);
  EXPECT_FALSE(shop->noAdsNormal->activeSelf());
  EXPECT_TRUE(shop->noAdsClaimed->activeSelf());
  EXPECT_TRUE(shop->packNormal->activeSelf());
  EXPECT_FALSE(shop->packClaimed->activeSelf());
  EXPECT_FALSE(shop->restoreBtn->activeSelf());
  // The press must neither store a purchase nor switch the view to claimed.
  shop->packNormal->getComponent<eng::Button>()->press();
  EXPECT_FALSE(PrefManager::isIAPPackPurchased());
  EXPECT_TRUE(shop->packNormal->activeSelf());
}

TEST_F(MetaScreensTest, ThePromotionStoresTheDayAsItOpensAndPointsAtAnUnclaimedGift) {
  enterLevel(2);
  // Makes sure that the day found below was written by this dialog.
  ASSERT_EQ(PrefManager::getLastPromotionShowTime(), 0);
  auto* p = open<DialogPromotion>(DialogType::promotion);
  ASSERT_TRUE(p);
  frames(1);
  EXPECT_EQ(PrefManager::getLastPromotionShowTime(), Util::GetCurrentTimeInDays());
  EXPECT_TRUE(p->freeGiftGuide->activeSelf());
  p->dismissGuide();
  EXPECT_FALSE(p->freeGiftGuide->activeSelf());
  p->Close();
  // Gives the hide clip time to finish, so the second request does not meet the first dialog.
  frames(30);
  // The second dialog opens on the same day, as asking for it directly is not bound by the daily
  // limit; just the guide depends on the claim.
  PrefManager::setFreeGiftFirstClaimed();
  auto* again = open<DialogPromotion>(DialogType::promotion);
  frames(1);
  EXPECT_FALSE(again->freeGiftGuide->activeSelf()) << "the gift has been claimed once";
}

TEST_F(MetaScreensTest, TheLevelOffersThePromotionAfterItsFirstFrameOncePerDay) {
  // The install day is today: from the 11th level on, once.
  PrefManager::setUserInstallTime();
  enterLevel(9);
  frames(2);
  EXPECT_FALSE(dialogs()->IsDialogShowing(DialogType::promotion)) << "level index 9";
  // Index 10 is the 11th level, the first one at which an install of the same day gets the offer.
  enterLevel(10);
  EXPECT_FALSE(dialogs()->IsDialogShowing(DialogType::promotion)) << "not in the first frame";
  frames(1);
  EXPECT_TRUE(dialogs()->IsDialogShowing(DialogType::promotion));
  frames(1);
  enterLevel(11);
  frames(2);
  EXPECT_FALSE(dialogs()->IsDialogShowing(DialogType::promotion)) << "once a day";
  // Moves the clock a whole day, so the stored day differs from the current one and the offer is
  // due again.
  eng::Clock::advance(eng::kMillisPerDay);
  enterLevel(11);
  frames(2);
  EXPECT_TRUE(dialogs()->IsDialogShowing(DialogType::promotion)) << "the next day";
  PrefManager::setIAPPackPurchased();
  // Another day passes, so the daily limit cannot be what holds the offer back; the purchase is.
  eng::Clock::advance(eng::kMillisPerDay);
  enterLevel(11);
  frames(2);
  EXPECT_FALSE(dialogs()->IsDialogShowing(DialogType::promotion)) << "the pack is bought";
}

TEST_F(MetaScreensTest, TheDebugJumpTakesWholeNumbersFromOneAndTheTogglesFlipTheToolButtons) {
  enterLevel(2);
  auto* d = open<DialogDebug>(DialogType::DebugWindow);
  ASSERT_TRUE(d);
  frames(1);
  // The whole text must be a number of at least 1: "12abc" is not read as 12, nor "1.5" as 1. The
  // 30 frames give a wrongly started level change time to happen.
  for (const char* bad : {"0", "-3", "abc", "", "12abc", "1.5", "1e3"}) {
    SCOPED_TRACE(bad);
    d->inputField->setText(bad);
    d->goToLevel();
    frames(30);
    EXPECT_EQ(PrefManager::getCurrentLevel(), 2);
    EXPECT_EQ(engine.scenes().activeSceneName(), "Level3");
  }
  EXPECT_EQ(DialogDebug::parseLevelNumber(" 12 "), 12);

  eng::GameObject* move = d->moveObj.get();
  ASSERT_TRUE(move);
  EXPECT_EQ(move->name(), "MOVE");
  // The label names what the next click does: it offers to hide while the button is visible and to
  // show once it is hidden.
  EXPECT_EQ(d->moveStatus->text(), DialogDebug::kHide);
  d->clickMove();
  EXPECT_FALSE(move->activeSelf());
  EXPECT_EQ(d->moveStatus->text(), DialogDebug::kShow);
  d->clickMove();
  EXPECT_TRUE(move->activeSelf());
  EXPECT_EQ(d->moveStatus->text(), DialogDebug::kHide);

  d->inputField->setText("12");
  // Level number 12 is stored as index 11, while the scene keeps the number 12.
  d->goToLevel();
  EXPECT_EQ(PrefManager::getCurrentLevel(), 11);
  ASSERT_GT(framesUntil([&] { return engine.scenes().activeSceneName() == "Level12"; }), 0);
}

TEST_F(MetaScreensTest, TheNotificationTipSwitchesRemindersOnAndSchedulesThemEvenWhenOn) {
  enterLevel(2);
  // The tip schedules through this manager, so it has to be the current instance before a tip is
  // confirmed.
  auto* n = engine.createObject("Notifications")->addComponent<LocalNotificationManager>();
  ASSERT_EQ(LocalNotificationManager::Instance(), n);
  for (bool before : {false, true}) {
    SCOPED_TRACE(before);
    PrefManager::setNotificationEnable(before);
    // Empties the list for each round, so reminders found below were scheduled by this
    // confirmation and not by the one before.
    sdk::LocalNotifications::resetForTests();
    auto* tip = open<DialogNotificationTip>(DialogType::notificationTip);
    ASSERT_TRUE(tip);
    frames(1);
    tip->onOk();
    EXPECT_TRUE(PrefManager::isNotificationEnable());
    EXPECT_FALSE(sdk::LocalNotifications::pending().empty()) << "scheduled anew";
    frames(30);
    EXPECT_FALSE(dialogs()->IsDialogShowing());
  }
}

TEST_F(MetaScreensTest, TheUpgradeDialogOpensItsAddressAndSkipsIntoItsAction) {
  enterLevel(2);
  // Lives across both rounds, so the final list also shows that the round without an address added
  // nothing.
  eng::RecordingUrlOpener urls;
  for (bool force : {false, true}) {
    SCOPED_TRACE(force);
    Dialog* d = dialogs()->GetDialog(DialogType::UpgradeClient, "");
    auto* up = dynamic_cast<DialogUpgradeClient*>(d);
    // The dialog is created first and shown later, because address, force flag and action must be
    // set before its first frame.
    ASSERT_TRUE(up);
    up->url = force ? "" : "https://example.com/new";
    up->forceUpgrade = force;
    int finished = 0;
    up->onFinish = [&] { ++finished; };
    dialogs()->ShowDialog(up, DialogShow::OVER_CURRENT);
    frames(1);
    // A forced upgrade hides the close button at the top.
    EXPECT_EQ(up->topClose->activeSelf(), !force);
    up->onClick();
    EXPECT_TRUE(dialogs()->IsDialogShowing(DialogType::UpgradeClient)) << "the dialog stays";
    // Skipping runs the stored action exactly once; the click on the upgrade button before it must
    // not have run it.
    up->noUpgrade();
    EXPECT_EQ(finished, 1);
    frames(30);
  }
  EXPECT_EQ(urls.urls(), std::vector<std::string>{"https://example.com/new"})
      << "no address opens nothing";
}

}  // namespace
