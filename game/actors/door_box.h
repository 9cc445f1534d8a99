#pragma once
// The door of the box video scenes: at the hero's win it shows its effect and opens.
//
// Prefab "Box/DoorBox": an Animator with the trigger "win", a hidden child "Effect".
#include "engine/anim/animator.h"
#include "engine/assets/fields.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

class DoorBox : public eng::Component {
 public:
  DoorBox() { setHooks(0); }
  static void describe(eng::Fields<DoorBox>& f);

  void awake() override;
  void onWin();

  eng::Ref<eng::GameObject> Effect;
  eng::Ref<eng::Animator> animator;
};
