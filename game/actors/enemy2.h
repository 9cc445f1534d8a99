#pragma once
// The enemy of the shooting scenes: it stands still and dies to any bullet; its death tells
// the scene's shooting controller, which moves on once every Enemy2 is dead. The ice tool
// has no effect on it.
//
// Prefab "Shoot/Enemy2": tagged "Enemy", a kinematic Rigidbody and a CapsuleCollider, an
// Animator, a hidden "Blood" child. Fields: "blood", "isDead".
#include "engine/anim/animator.h"
#include "engine/assets/fields.h"
#include "engine/core/object.h"
#include "game/tools/hand_deal_ice.h"

class Enemy2 : public HandDealIce {
 public:
  Enemy2() { setHooks(0); }
  static void describe(eng::Fields<Enemy2>& f);

  void awake() override;
  void die(bool showBlood);

  eng::Ref<eng::GameObject> blood;
  bool isDead = false;
  eng::Ref<eng::Animator> animator;
};
