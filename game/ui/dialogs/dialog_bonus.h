#pragma once
// Asks before a bonus level: a rewarded "bonusrv" video lets the player play it, declining
// goes on to the regular level. The close button appears after 2 s of game time.
#include <string>

#include "engine/assets/fields.h"
#include "engine/core/object.h"
#include "game/ui/dialog.h"

class DialogBonus : public Dialog {
 public:
  static constexpr double kCloseDelay = 2.0;
  static constexpr const char* kVideoFrom = "bonusrv";

  static void describe(eng::Fields<DialogBonus>& f);

  void awake() override;
  void start() override;
  void onDestroy() override;
  void noPlay();
  void onVideReward(std::string videoFrom);

  eng::Ref<eng::GameObject> closeBtn;
};
