#pragma once
// Switches to the next language of the table and shows the current language's name.
#include "engine/core/object.h"
#include "engine/ui/text.h"
#include "game/ui/buttons/button_base.h"

class ButtonLanguage : public ButtonBase {
 public:
  static void describe(eng::Fields<ButtonLanguage>& f);

  void start() override;
  void OnClick() override;

  eng::Ref<eng::Text> language;

 private:
  void showName();
};
