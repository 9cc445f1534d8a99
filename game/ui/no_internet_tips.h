#pragma once
// The no-network notice; its appear-and-fade is the animator's "show". Nothing shows it yet.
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

  eng::Ref<eng::Animator> animator;

 private:
  static eng::Ref<NoInternetTips> instance_;
};
