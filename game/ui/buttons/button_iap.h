#pragma once
// A purchase button. There is no purchase flow: a click changes nothing.
#include <string>

#include "game/ui/buttons/button_base.h"

class ButtonIAP : public ButtonBase {
 public:
  static void describe(eng::Fields<ButtonIAP>& f);
  void OnClick() override {}

  std::string productID;
};
