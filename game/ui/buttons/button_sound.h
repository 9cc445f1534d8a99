#pragma once
// A button that plays the click sound (silent while sound is off).
#include "game/ui/buttons/button_base.h"

class ButtonSound : public ButtonBase {
 public:
  static void describe(eng::Fields<ButtonSound>& f) { f.base<ButtonBase>(); }
  void OnClick() override;
};
