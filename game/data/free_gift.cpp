#include "game/data/free_gift.h"

#include <cstdio>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "game/data/coin_manager.h"
#include "game/data/free_gift_tip.h"
#include "game/data/pref_manager.h"
#include "game/data/util.h"
#include "game/ui/dialog_controller.h"

void FreeGift::describe(eng::Fields<FreeGift>& f) {
  f.field("freeGiftCanClaim", &FreeGift::freeGiftCanClaim);
  f.field("freeGiftCountdown", &FreeGift::freeGiftCountdown);
  f.field("freeGiftCountdownTxt", &FreeGift::freeGiftCountdownTxt);
  f.method("claimFreeGift", &FreeGift::claimFreeGift);
}

void FreeGift::start() {
  startRoutine("status", updateFreeGiftStatus());
}

// Takes seconds: 3725 gives "01:02:05", and a full wait of 86400 gives "24:00:00".
std::string FreeGift::FormatTimeToStr(int time) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", time / 3600, (time % 3600) / 60, time % 60);
  return buf;
}

void FreeGift::showReady(bool ready) {
  if (eng::GameObject* g = freeGiftCanClaim.get()) g->setActive(ready);
  if (eng::GameObject* g = freeGiftCountdown.get()) g->setActive(!ready);
}

eng::Routine FreeGift::updateFreeGiftStatus() {
  if (Util::GetCurrentTime() - PrefManager::getFreeGiftClaimTime() >= freeGiftTimeInterval) {
    showReady(true);
    co_return;
  }
  showReady(false);
  for (;;) {
    // Claimed at 1000000 and read at 1003600, this is -3600 + 86400 = 82800, shown as "23:00:00".
    const int remain =
        PrefManager::getFreeGiftClaimTime() - Util::GetCurrentTime() + freeGiftTimeInterval;
    if (eng::Text* t = freeGiftCountdownTxt.get()) t->setText(FormatTimeToStr(remain));
    if (remain <= 0) {
      showReady(true);
      co_return;
    }
    // Real time: the countdown runs on while the game is frozen.
    co_await eng::waitRealSeconds(1);
  }
}

void FreeGift::claimFreeGift() {
  if (CoinManager* cm = CoinManager::Instance()) {
    cm->addCoin(freeGiftCoinCount);
  } else {
    PrefManager::setcoin(PrefManager::getcoin() + freeGiftCoinCount);
  }
  PrefManager::setFreeGiftClaimTime();
  for (FreeGiftTip* tip : engine().findObjectsOfType<FreeGiftTip>()) tip->refresh();
  stopRoutine("status");
  startRoutine("status", updateFreeGiftStatus());
  if (!PrefManager::isFreeGiftFirstClaimed()) {
    PrefManager::setFreeGiftFirstClaimed();
    if (DialogController* dc = DialogController::instance())
      dc->ShowDialog(DialogType::notificationTip, DialogShow::OVER_CURRENT, "");
  }
}
