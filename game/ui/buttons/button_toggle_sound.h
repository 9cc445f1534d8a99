#pragma once
// The switch of the sound effects: shows the stored setting from its first frame and stores each
// flip.
#include "game/ui/buttons/button_toggle.h"

class ButtonToggleSound : public ButtonToggle {
 public:
  static void describe(eng::Fields<ButtonToggleSound>& f) { f.base<ButtonToggle>(); }
  void start() override;
  void onToggle() override;
};
