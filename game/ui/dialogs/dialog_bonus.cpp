/*
 * Runs the prompt from opening to dismissal: start hides the close button until a timer brings it
 * back, and a finished video tagged "bonusrv" closes the dialog, while other tags are ignored.
 * Declining goes through LevelManager instead.
 */
#include "game/ui/dialogs/dialog_bonus.h"

#include "engine/core/engine.h"
#include "game/level_play/level_manager.h"
#include "game/monetisation/ads_manager.h"

void DialogBonus::describe(eng::Fields<DialogBonus>& f) {
  f.base<Dialog>();
  f.field("closeBtn", &DialogBonus::closeBtn);
  f.method("noPlay", &DialogBonus::noPlay);
}

void DialogBonus::awake() {
  Dialog::awake();
  if (AdsManager* ads = AdsManager::Instance())
    ads->onRewardVideoComplete.add(this, &DialogBonus::onVideReward);
}

void DialogBonus::onDestroy() {
  if (AdsManager* ads = AdsManager::existing())
    ads->onRewardVideoComplete.remove(this, &DialogBonus::onVideReward);
}

void DialogBonus::start() {
  Dialog::start();
  if (eng::GameObject* btn = closeBtn.get()) btn->setActive(false);
  engine().timers().after(
      kCloseDelay,
      [this] {
        // The button is looked up again when the timer fires, because it may be gone by then.
        if (eng::GameObject* btn = closeBtn.get()) btn->setActive(true);
      },
      this);
}

void DialogBonus::noPlay() {
  LevelManager::Instance().goToCurrentLevel(false);
}

void DialogBonus::onVideReward(std::string videoFrom) {
  if (videoFrom == kVideoFrom) Close();
}
