#pragma once
// Asks, at the first free-gift claim, to allow reminders; confirming switches them on and
// schedules them anew. Declining is closing.
#include "engine/assets/fields.h"
#include "game/ui/dialog.h"

class DialogNotificationTip : public Dialog {
 public:
  static void describe(eng::Fields<DialogNotificationTip>& f);
  void onOk();
};
