/*
 * Shows the portrait of the hero named by manID, which the opener sets before start() reads it.
 */
#include "game/ui/dialogs/dialog_unlock_man2.h"

#include "game/ui/dialogs/dialog_unlock_man.h"

void DialogUnlockMan2::describe(eng::Fields<DialogUnlockMan2>& f) {
  f.base<Dialog>();
  f.field("shortcut", &DialogUnlockMan2::shortcut);
  f.field("manID", &DialogUnlockMan2::manID);
}

void DialogUnlockMan2::start() {
  Dialog::start();
  showManPortrait(shortcut.get(), manID);
}
