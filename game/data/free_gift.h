#pragma once
// The free gift's claim button: 150 coins once every 24 hours of the device clock, with a
// countdown while waiting. The first claim ever asks to allow reminders. Clock changes are
// not guarded: moving the clock moves the gift.
#include <string>

#include "engine/assets/fields.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/ui/text.h"

class FreeGift : public eng::Component {
 public:
  static constexpr int freeGiftTimeInterval = 86400;
  static constexpr int freeGiftCoinCount = 150;

  FreeGift() { setHooks(0); }
  static void describe(eng::Fields<FreeGift>& f);

  void start() override;
  void claimFreeGift();
  eng::Routine updateFreeGiftStatus();
  static std::string FormatTimeToStr(int time);

  eng::Ref<eng::GameObject> freeGiftCanClaim;
  eng::Ref<eng::GameObject> freeGiftCountdown;
  eng::Ref<eng::Text> freeGiftCountdownTxt;

 private:
  void showReady(bool ready);
};
