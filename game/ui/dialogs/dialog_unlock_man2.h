#pragma once
#include <string>

#include "engine/assets/fields.h"
#include "engine/core/object.h"
#include "engine/ui/image.h"
#include "game/ui/dialog.h"

// Announces a hero just unlocked; the player closes it.
class DialogUnlockMan2 : public Dialog {
 public:
  static void describe(eng::Fields<DialogUnlockMan2>& f);

  void start() override;

  eng::Ref<eng::Image> shortcut;
  std::string manID;
};
