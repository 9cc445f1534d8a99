#pragma once
// The win screen, reduced to what ends a won attempt: as it opens it counts the level as
// passed (stored level + 1) and asks for the level interstitial; its next button pays the
// base 30 coins plus the coins picked up, and the payout's end loads the next level.
#include "engine/assets/fields.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/ui/dialog.h"

class DialogWin : public Dialog {
 public:
  static constexpr int baseCoinCount = 30;

  static void describe(eng::Fields<DialogWin>& f);

  void start() override;
  void onNext();
  void goNext();
  int rewardCoins() const { return bonusCoinCount + baseCoinCount; }

  eng::Ref<eng::Button> nextBtn;
  eng::Ref<eng::Text> baseAddNumTxt;
  int bonusCoinCount = 0;

 private:
  bool paid_ = false;
};
