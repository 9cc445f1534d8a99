#pragma once
// The hero of the box video scenes, moved by an animation clip. His limbs are bodies held by
// joints that stay limp (no gravity, no collisions) until he collapses: then the whole tree
// becomes a ragdoll. Collapsing leads to "ForVideoBox1", winning at his door to "ForVideoBox".
//
// Prefab "Box/ManBox": limbs with Rigidbody, CapsuleCollider and ConeTwistJoint; an Animator
// with the trigger "win".
#include "engine/anim/animator.h"
#include "engine/assets/fields.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

class ManBox : public eng::Component {
 public:
  static constexpr double kNextSceneDelay = 3.0;
  static constexpr const char* kAfterCollapse = "ForVideoBox1";
  static constexpr const char* kAfterWin = "ForVideoBox";

  ManBox() { setHooks(0); }
  static void describe(eng::Fields<ManBox>& f);

  void awake() override;

  // On `target` and every object below it: gravity and collider switched to `ragdoll`.
  void setRagdoll(eng::GameObject& target, bool ragdoll);
  void Die();
  void onWin();

  eng::Ref<eng::Animator> animator;
};
