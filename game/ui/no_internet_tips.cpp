/*
 * Registers the scene's notice in instance_, so showIfOffline() works without a reference and
 * tells its caller whether the notice was shown.
 */
#include "game/ui/no_internet_tips.h"

#include "engine/core/game_object.h"
#include "engine/platform/network.h"

eng::Ref<NoInternetTips> NoInternetTips::instance_;

void NoInternetTips::awake() {
  instance_.reset(this);
  animator.reset(getComponent<eng::Animator>());
}

void NoInternetTips::onDestroy() {
  // A newer tip may have taken the slot, and it must stay registered.
  if (instance_.raw() == this) instance_.reset();
}

void NoInternetTips::show() {
  if (eng::Animator* a = animator.get()) a->setTrigger("show");
}

bool NoInternetTips::showIfOffline() {
  NoInternetTips* tip = Instance();
  if (!tip || eng::Network::reachable()) return false;
  tip->show();
  return true;
}
