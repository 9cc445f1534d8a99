#pragma once
// The no-network notice; its appear-and-fade is the animator's "show". A rewarded video cannot
// load without a network, so the screens that fall back to the no-video tip show this one
// instead while the device is offline: the player learns what to fix.
#include "engine/anim/animator.h"
#include "engine/assets/fields.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

class NoInternetTips : public eng::Component {
 public:
  NoInternetTips() { setHooks(0); }
  static void describe(eng::Fields<NoInternetTips>&) {}

  static NoInternetTips* Instance() { return instance_.get(); }
  void awake() override;
  void onDestroy() override;
  void show();
  // Shows the tip when the device has no network and a tip is in the scene; false otherwise.
  static bool showIfOffline();

  eng::Ref<eng::Animator> animator;

 private:
  static eng::Ref<NoInternetTips> instance_;
};
