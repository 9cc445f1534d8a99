#pragma once
// The vibration switch: shows the stored setting from its first frame and stores each flip.
#include "game/ui/buttons/button_toggle.h"

class ButtonToggleVibrate : public ButtonToggle {
 public:
  static void describe(eng::Fields<ButtonToggleVibrate>& f) { f.base<ButtonToggle>(); }
  void start() override;
  void onToggle() override;
};
