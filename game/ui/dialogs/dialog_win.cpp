#include "game/ui/dialogs/dialog_win.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/data/coin_manager.h"
#include "game/data/pref_manager.h"
#include "game/level_play/level_manager.h"
#include "game/monetisation/ads_manager.h"
#include "game/startup/analytics_imp.h"

void DialogWin::describe(eng::Fields<DialogWin>& f) {
  f.base<Dialog>();
  f.field("baseAddNumTxt", &DialogWin::baseAddNumTxt);
  f.field("bonusCoinCount", &DialogWin::bonusCoinCount);
}

void DialogWin::start() {
  Dialog::start();
  if (eng::Text* txt = baseAddNumTxt.get()) txt->setText(std::to_string(rewardCoins()));
  // The level counts as passed now, before any coins are paid.
  PrefManager::setCurrentLevel(PrefManager::getCurrentLevel() + 1);
  if (AdsManager* ads = AdsManager::Instance()) ads->showInterstitial("level");
  AnalyticsImp::zhuce();
  pay();
}

void DialogWin::pay() {
  if (paid_) return;
  paid_ = true;
  if (CoinManager* coins = CoinManager::Instance()) {
    coins->addCoin(rewardCoins(), [] { goNext(); });
    return;
  }
  // A scene without the coin payout still pays and moves on, only without the fly-in.
  eng::logError("kvt DialogWin: no coin manager in this scene; paying {} at once", rewardCoins());
  PrefManager::setcoin(PrefManager::getcoin() + rewardCoins());
  goNext();
}

void DialogWin::goNext() {
  LevelManager::Instance().goToCurrentLevel(true);
}
