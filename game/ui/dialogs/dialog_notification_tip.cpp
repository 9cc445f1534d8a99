/*
 * Handles the confirming button: the choice is stored before the manager is asked to update, so it
 * is kept even when no manager exists, and the dialog closes either way.
 */
#include "game/ui/dialogs/dialog_notification_tip.h"

#include "engine/core/log.h"
#include "game/data/pref_manager.h"
#include "game/startup/local_notification_manager.h"

void DialogNotificationTip::describe(eng::Fields<DialogNotificationTip>& f) {
  f.base<Dialog>();
  f.method("onOk", &DialogNotificationTip::onOk);
}

void DialogNotificationTip::onOk() {
  PrefManager::setNotificationEnable(true);
  if (LocalNotificationManager* n = LocalNotificationManager::Instance()) {
    n->UpdateNoficication(true);
  } else {
    eng::logError("kvt DialogNotificationTip: no notification manager; reminders follow later");
  }
  Close();
}
