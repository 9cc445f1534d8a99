#pragma once
// Invites the player to install a newer version. Whoever opens it sets url, forceUpgrade and
// onFinish between GetDialog and ShowDialog; nothing in the game opens it today.
#include <functional>
#include <string>

#include "engine/assets/fields.h"
#include "engine/core/object.h"
#include "game/ui/dialog.h"

class DialogUpgradeClient : public Dialog {
 public:
  static void describe(eng::Fields<DialogUpgradeClient>& f);

  void start() override;
  void onClick();
  void noUpgrade();

  std::string url;
  bool forceUpgrade = false;
  std::function<void()> onFinish;
  eng::Ref<eng::GameObject> topClose;
};
