/*
 * Follows coin payouts frame by frame and checks when the stored balance, the update message, the
 * callback, the effect object and the vibrations change. A payout starts with addCoin, waits fifty
 * frames of scaled time and then changes the balance in PrefManager, which publishes the
 * COIN_UPDATE that Watch counts. The fixture switches the effect off and hands it to the manager
 * before a test runs, so an active effect later means a payout has begun. Spending, overlap and
 * destruction in mid-payout are covered too.
 */
#include "game/data/coin_manager.h"

#include <gtest/gtest.h>

#include "engine/platform/vibrator.h"
#include "game/data/pref_manager.h"
#include "tests/game/game_test.h"

namespace {

using E = MessageManager::Event;

struct Watch {
  int updates = 0;
  void onCoin() { ++updates; }
};

class CoinManagerTest : public game::test::GameTest {
 protected:
  CoinManagerTest() {
    effect = engine.createObject("AddCoinEffect");
    effect->setActive(false);
    manager = engine.createObject("Coins")->addComponent<CoinManager>();
    manager->addCoinEffect = effect;
    MessageManager::instance().Subscribe(E::COIN_UPDATE, &watch, &Watch::onCoin);
  }
  eng::GameObject* effect;
  CoinManager* manager;
  Watch watch;
  eng::ScopedRecordingVibrator vibrator;
};

TEST_F(CoinManagerTest, TheBalanceJumpsByTheWholeAmountAfterFiftyFramesOfGameTime) {
  PrefManager::setcoin(40);
  // setcoin publishes COIN_UPDATE as well, so the count is cleared before the payout is measured.
  watch.updates = 0;
  int balanceInCallback = -1;
  manager->addCoin(150, [&] { balanceInCallback = PrefManager::getcoin(); });
  EXPECT_TRUE(effect->activeSelf());
  // Frame 49 is the last one before the payout lands; frame 50 makes 40 + 150 = 190.
  frames(49);
  EXPECT_EQ(PrefManager::getcoin(), 40);
  EXPECT_EQ(watch.updates, 0);
  EXPECT_TRUE(effect->activeSelf());
  frames(1);
  EXPECT_EQ(PrefManager::getcoin(), 190);
  EXPECT_EQ(watch.updates, 1);
  EXPECT_EQ(balanceInCallback, 190) << "the callback runs after the balance changed";
  EXPECT_FALSE(effect->activeSelf());
  frames(100);
  EXPECT_EQ(watch.updates, 1);
}

TEST_F(CoinManagerTest, TheBuzzStartsAtFrameFortyWithOneShortVibrationOnElevenFrames) {
  manager->addCoin(10, {});
  std::vector<int> perFrame;
  for (int f = 1; f <= 60; ++f) {
    // Durations pile up over the test, so the growth across one frame is that frame's number of
    // vibrations.
    size_t before = vibrator.durations().size();
    frames(1);
    perFrame.push_back(static_cast<int>(vibrator.durations().size() - before));
  }
  std::vector<int> expected(60, 0);
  // Frames count from 1 and indices from 0: frames 40 to 50 fill indices 39 to 49, eleven entries.
  for (int f = 40; f <= 50; ++f) expected[f - 1] = 1;
  EXPECT_EQ(perFrame, expected);
  EXPECT_EQ(vibrator.durations(), std::vector<int>(11, 10));
}

TEST_F(CoinManagerTest, NothingHappensWhileTheTimeScaleIsZero) {
  engine.time().setTimeScale(0);
  manager->addCoin(150, {});
  frames(300);
  EXPECT_EQ(PrefManager::getcoin(), 0);
  EXPECT_TRUE(vibrator.durations().empty());
  engine.time().setTimeScale(1);
  frames(50);
  EXPECT_EQ(PrefManager::getcoin(), 150);
}

TEST_F(CoinManagerTest, WithVibrationOffTheDevicePaysTheSameInSilence) {
  PrefManager::setVibrateEnable(false);
  manager->addCoin(150, {});
  frames(70);
  EXPECT_EQ(PrefManager::getcoin(), 150);
  EXPECT_TRUE(vibrator.durations().empty());
}

TEST_F(CoinManagerTest, APayoutWhoseManagerIsDestroyedIsLost) {
  bool called = false;
  manager->addCoin(150, [&] { called = true; });
  // Frame 45 lies inside the vibrating stretch of frames 40 to 50, so destruction cuts off both
  // the buzz and the payment.
  frames(45);
  size_t buzzes = vibrator.durations().size();
  manager->gameObject().destroy();
  frames(60);
  EXPECT_EQ(PrefManager::getcoin(), 0);
  EXPECT_FALSE(called);
  EXPECT_EQ(vibrator.durations().size(), buzzes) << "the buzz stops with it";
  EXPECT_EQ(CoinManager::Instance(), nullptr);
}

TEST_F(CoinManagerTest, OverlappingPayoutsEachLandAndTheFirstSwitchesTheEffectOff) {
  std::vector<int> order;
  manager->addCoin(100, [&] { order.push_back(1); });
  frames(10);
  manager->addCoin(30, [&] { order.push_back(2); });
  // The first payout lands at frame 50 and the second, begun at frame 10, at frame 60. They share
  // one effect object.
  frames(40);
  EXPECT_EQ(PrefManager::getcoin(), 100);
  EXPECT_FALSE(effect->activeSelf());
  frames(10);
  EXPECT_EQ(PrefManager::getcoin(), 130);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_EQ(watch.updates, 2);
}

TEST_F(CoinManagerTest, UseCoinSpendsAtOnceAndTheBalanceNeverWraps) {
  PrefManager::setcoin(500);
  manager->useCoin(200);
  EXPECT_EQ(PrefManager::getcoin(), 300);
  manager->useCoin(400);
  EXPECT_EQ(PrefManager::getcoin(), -100) << "no check against a negative balance";
  // Adding 150 to the maximum minus 5 would overflow an int, so the balance has to stop at the
  // maximum.
  PrefManager::setcoin(std::numeric_limits<int>::max() - 5);
  manager->addCoin(150, {});
  frames(50);
  EXPECT_EQ(PrefManager::getcoin(), std::numeric_limits<int>::max());
}

TEST_F(CoinManagerTest, InstanceIsTheLastOneCreated) {
  EXPECT_EQ(CoinManager::Instance(), manager);
  auto* second = engine.createObject("Coins2")->addComponent<CoinManager>();
  EXPECT_EQ(CoinManager::Instance(), second);
  // Destroying the older manager must not clear an instance pointer that already belongs to the
  // second.
  manager->gameObject().destroy();
  frames(1);
  EXPECT_EQ(CoinManager::Instance(), second);
}

TEST_F(CoinManagerTest, AManagerWithoutAnEffectStillPays) {
  manager->addCoinEffect = nullptr;
  manager->addCoin(5, {});
  frames(50);
  EXPECT_EQ(PrefManager::getcoin(), 5);
}

}  // namespace
