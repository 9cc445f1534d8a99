#pragma once
// The short "no video right now" notice; its appear-and-fade is the animator's "show".
#include "engine/anim/animator.h"
#include "engine/assets/fields.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

class NoAdsTips : public eng::Component {
 public:
  NoAdsTips() { setHooks(0); }
  static void describe(eng::Fields<NoAdsTips>& f);

  // The tip in the scene created last, or null.
  static NoAdsTips* Instance() { return instance_.get(); }

  void awake() override;
  void onDestroy() override;
  void show();

  eng::Ref<eng::Animator> animator;
  int shown = 0;  // times show() was asked for in this scene

 private:
  static eng::Ref<NoAdsTips> instance_;
};
