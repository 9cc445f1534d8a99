#include "game/ui/dialogs/dialog_upgrade_client.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/platform/system.h"

void DialogUpgradeClient::describe(eng::Fields<DialogUpgradeClient>& f) {
  f.base<Dialog>();
  f.field("url", &DialogUpgradeClient::url);
  f.field("forceUpgrade", &DialogUpgradeClient::forceUpgrade);
  f.field("topClose", &DialogUpgradeClient::topClose);
  f.method("onClick", &DialogUpgradeClient::onClick);
  f.method("noUpgrade", &DialogUpgradeClient::noUpgrade);
}

void DialogUpgradeClient::start() {
  Dialog::start();
  if (eng::GameObject* t = topClose.get()) t->setActive(!forceUpgrade);
}

void DialogUpgradeClient::onClick() {
  // Without an address there is nothing to open; openUrl refuses anything but http(s).
  if (url.empty()) {
    eng::logError("kvt DialogUpgradeClient: no address for the new version");
    return;
  }
  eng::openUrl(url);
}

void DialogUpgradeClient::noUpgrade() {
  // The action outlives the dialog's close, which may end this object.
  std::function<void()> finish = onFinish;
  Close();
  if (finish) finish();
}
