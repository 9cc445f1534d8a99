#pragma once
// The win screen, reduced to what ends a won attempt: as it opens it counts the level as
// passed (stored level + 1), asks for the level interstitial and pays the base 30 coins plus
// the coins picked up; the payout's end loads the next level.
#include "engine/assets/fields.h"
#include "engine/core/object.h"
#include "engine/ui/text.h"
#include "game/ui/dialog.h"

class DialogWin : public Dialog {
 public:
  static constexpr int baseCoinCount = 30;

  static void describe(eng::Fields<DialogWin>& f);

  void start() override;
  // Once per dialog.
  void pay();
  static void goNext();
  int rewardCoins() const { return bonusCoinCount + baseCoinCount; }

  eng::Ref<eng::Text> baseAddNumTxt;
  int bonusCoinCount = 0;

 private:
  bool paid_ = false;
};
