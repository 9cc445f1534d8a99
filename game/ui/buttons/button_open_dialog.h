#pragma once
// Opens a dialog kind from a button of any screen layout. Data names the kind "dialogType"
// (a field may not be called "type").
#include <string>

#include "game/ui/buttons/button_base.h"
#include "game/ui/dialog_type.h"

class ButtonOpenDialog : public ButtonBase {
 public:
  static void describe(eng::Fields<ButtonOpenDialog>& f);

  void OnClick() override;

  DialogType type = DialogType::setting;
  DialogShow showType = DialogShow::REPLACE_CURRENT;
  std::string from;
};
