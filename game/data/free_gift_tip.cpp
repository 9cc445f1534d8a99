#include "game/data/free_gift_tip.h"

#include "engine/core/game_object.h"
#include "game/data/free_gift.h"
#include "game/data/pref_manager.h"
#include "game/data/util.h"

void FreeGiftTip::describe(eng::Fields<FreeGiftTip>& f) {
  f.field("tip", &FreeGiftTip::tip);
}

void FreeGiftTip::start() {
  startRoutine("check", checkStatus());
}

void FreeGiftTip::refresh() {
  if (eng::GameObject* t = tip.get())
    t->setActive(Util::GetCurrentTime() - PrefManager::getFreeGiftClaimTime() >=
                 FreeGift::freeGiftTimeInterval);
}

eng::Routine FreeGiftTip::checkStatus() {
  for (;;) {
    refresh();
    co_await eng::waitRealSeconds(1);
  }
}
