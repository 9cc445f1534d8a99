/*
 * Changes the stored coin balance, either at once or through two game-time timers started together
 * by addCoin. The balance itself stays in PrefManager, whose setter announces each change.
 */
#include "game/data/coin_manager.h"

#include <algorithm>
#include <limits>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "game/data/pref_manager.h"
#include "game/ui/buttons/vibration.h"

eng::Ref<CoinManager> CoinManager::instance_;

namespace {

int saturatedAdd(int balance, int64_t delta) {
  // Widened to 64 bits so the sum cannot overflow before clamping: 2147483647 plus 150 stays
  // 2147483647.
  int64_t sum = static_cast<int64_t>(balance) + delta;
  return static_cast<int>(
      std::clamp<int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

void CoinManager::describe(eng::Fields<CoinManager>& f) {
  f.field("addCoinEffect", &CoinManager::addCoinEffect);
}

void CoinManager::awake() {
  instance_.reset(this);
}

void CoinManager::onDestroy() {
  // A newer manager may have taken the slot in its awake; only the current holder clears it.
  if (instance_.raw() == this) instance_.reset();
}

void CoinManager::addCoin(int addCoinCount, std::function<void()> callback) {
  if (auto* effect = addCoinEffect.get()) effect->setActive(true);
  auto& timers = engine().timers();
  timers.after(
      kPayDelay,
      [this, addCoinCount, callback = std::move(callback)] {
        if (auto* effect = addCoinEffect.get()) effect->setActive(false);
        // The balance is read when the timer fires, so coins spent or paid during the delay are
        // counted.
        PrefManager::setcoin(saturatedAdd(PrefManager::getcoin(), addCoinCount));
        if (callback) callback();
      },
      this, eng::TimeMode::Game);
  timers.after(
      kBuzzDelay, [this] { startRoutine(vibrate()); }, this, eng::TimeMode::Game);
}

void CoinManager::useCoin(int useCoinCount) {
  PrefManager::setcoin(saturatedAdd(PrefManager::getcoin(), -static_cast<int64_t>(useCoinCount)));
}

eng::Routine CoinManager::vibrate() {
  for (int i = 0; i < kBuzzFrames; ++i) {
    Vibration::vibrateShort();
    // No wait follows the last buzz: 11 buzzes take 10 waits.
    if (i + 1 < kBuzzFrames) co_await eng::nextFrame();
  }
}
