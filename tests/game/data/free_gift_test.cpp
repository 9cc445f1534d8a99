#include "game/data/free_gift.h"

#include <gtest/gtest.h>

#include "engine/platform/clock.h"
#include "game/data/free_gift_tip.h"
#include "game/data/pref_manager.h"
#include "game/data/util.h"
#include "tests/game/ui/dialogs/screens_fixture.h"

namespace {

using game::test::ScreensTest;

TEST(FreeGiftFormat, HoursMinutesAndSecondsInTwoDigitsAtLeast) {
  const std::pair<int, const char*> cases[] = {{3725, "01:02:05"},
                                               {86400, "24:00:00"},
                                               {360000, "100:00:00"},
                                               {0, "00:00:00"},
                                               {59, "00:00:59"}};
  for (const auto& [t, s] : cases) EXPECT_EQ(FreeGift::FormatTimeToStr(t), s) << t;
}

class FreeGiftTest : public ScreensTest {
 protected:
  void SetUp() override {
    addScreensLevel("Level1");
    enter("Level1");
    eng::GameObject* btn = engine.createObject("FreeGift");
    gift = btn->addComponent<FreeGift>();
    gift->freeGiftCanClaim.reset(engine.createObject("Ready", btn));
    gift->freeGiftCountdown.reset(engine.createObject("Wait", btn));
    gift->freeGiftCountdownTxt.reset(engine.createObject("Time", btn)->addComponent<eng::Text>());
    tip = btn->addComponent<FreeGiftTip>();
    tip->tip.reset(engine.createObject("Badge", btn));
    frames(1);
  }
  bool ready() const {
    return gift->freeGiftCanClaim->activeSelf() && !gift->freeGiftCountdown->activeSelf();
  }
  std::string shown() const { return gift->freeGiftCountdownTxt->text(); }
  // Seconds of the device clock and of the frame loop together, a frame at a time.
  void seconds(int s) {
    for (int i = 0; i < s * 60; ++i) {
      eng::Clock::advance(i % 3 == 2 ? 16 : 17);
      frames(1);
    }
  }
  FreeGift* gift = nullptr;
  FreeGiftTip* tip = nullptr;
};

TEST_F(FreeGiftTest, AFreshInstallIsReadyAndTheFirstClaimAsksForRemindersOnce) {
  EXPECT_TRUE(ready());
  EXPECT_TRUE(tip->tip->activeSelf());
  PrefManager::setcoin(0);
  gift->claimFreeGift();
  EXPECT_FALSE(ready());
  EXPECT_FALSE(tip->tip->activeSelf()) << "the badge goes out with the claim";
  EXPECT_EQ(shown(), "24:00:00");
  EXPECT_TRUE(dialogs()->IsDialogShowing(DialogType::notificationTip));
  EXPECT_TRUE(PrefManager::isFreeGiftFirstClaimed());
  frames(55);
  EXPECT_EQ(PrefManager::getcoin(), 150);
  dialogs()->CloseCurrentDialog();
  frames(30);
  // A later claim (the clock moved on a day) pays again but asks nothing.
  eng::Clock::advance(86400LL * 1000);
  gift->claimFreeGift();
  EXPECT_FALSE(dialogs()->IsDialogShowing(DialogType::notificationTip));
}

TEST_F(FreeGiftTest, TheCountdownRunsInRealSecondsAndTheGiftReturnsAtExactly86400) {
  gift->claimFreeGift();
  dialogs()->CloseCurrentDialog();
  seconds(2);
  EXPECT_EQ(shown(), "23:59:58");
  EXPECT_FALSE(tip->tip->activeSelf());
  // The game frozen: the countdown goes on.
  engine.time().setTimeScale(0);
  seconds(1);
  EXPECT_EQ(shown(), "23:59:57");
  engine.time().setTimeScale(1);
  // To one second before the boundary: still waiting; at it: ready, badge lit within a second.
  eng::Clock::advance((86400LL - 3 - 2) * 1000);
  seconds(1);
  EXPECT_EQ(Util::GetCurrentTime() - PrefManager::getFreeGiftClaimTime(), 86399);
  EXPECT_FALSE(ready());
  EXPECT_FALSE(tip->tip->activeSelf());
  // The next one-second check past the boundary.
  seconds(2);
  EXPECT_TRUE(ready());
  EXPECT_TRUE(tip->tip->activeSelf());
}

TEST_F(FreeGiftTest, ClockChangesAreNotGuarded) {
  gift->claimFreeGift();
  dialogs()->CloseCurrentDialog();
  // Back an hour: the countdown shows more than a day.
  eng::Clock::advance(-3600LL * 1000);
  seconds(1);
  EXPECT_EQ(shown(), "24:59:59");
  // Forward two days: ready at once.
  eng::Clock::advance(2LL * 86400 * 1000);
  seconds(1);
  EXPECT_TRUE(ready());
}

}  // namespace
