#pragma once
// The switch of the background music: shows the stored setting from its first frame and stores each
// flip.
#include "game/ui/buttons/button_toggle.h"

class ButtonToggleBgMusic : public ButtonToggle {
 public:
  static void describe(eng::Fields<ButtonToggleBgMusic>& f) { f.base<ButtonToggle>(); }
  void start() override;
  void onToggle() override;
};
