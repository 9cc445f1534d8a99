/*
 * Turns a click into a request to the dialog controller, passing on the kind, show option and from
 * text held in the button's data. Without a controller the click is only logged.
 */
#include "game/ui/buttons/button_open_dialog.h"

#include "engine/core/log.h"
#include "game/ui/dialog_controller.h"

void ButtonOpenDialog::describe(eng::Fields<ButtonOpenDialog>& f) {
  f.base<ButtonBase>();
  f.field("dialogType", &ButtonOpenDialog::type);
  f.field("showType", &ButtonOpenDialog::showType);
  f.field("from", &ButtonOpenDialog::from);
}

void ButtonOpenDialog::OnClick() {
  if (DialogController* dc = DialogController::instance()) {
    dc->ShowDialog(type, showType, from);
  } else {
    eng::logError("kvt ButtonOpenDialog: no dialog controller for {}", dialogTypeName(type));
  }
}
