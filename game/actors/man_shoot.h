#pragma once
// The hero of the shooting scenes. He gets his gun from the gun tool's beam; from then on the
// scene's controller sends him the touches: press and drag aim his arm (at full length,
// toward the finger) and the aiming line, release fires one bullet along the last aim.
// A bounced bullet kills him; 3 s later the scene starts again.
//
// Prefab "Shoot/ManShoot": tagged "Man" on layer "MAN" (the gun tool's ray looks for it), a
// kinematic Rigidbody and a CapsuleCollider, an ArmIK bending the gun arm toward
// "handTransform". Fields: "shoulderTransform", "handTransform", "handGun", "blood",
// "getGunEffect".
#include "engine/anim/animator.h"
#include "engine/assets/fields.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "game/actors/gun.h"

class ManShoot : public eng::Component {
 public:
  static constexpr double kReloadDelay = 3.0;
  static constexpr float kAimLineLength = 50.0f;

  ManShoot() { setHooks(0); }
  static void describe(eng::Fields<ManShoot>& f);

  void awake() override;
  void start() override;

  bool hasGun() const;
  void haveGun();
  void onTouch();
  void shoot();
  void Die();

  eng::Ref<eng::GameObject> shoulderTransform;
  eng::Ref<eng::GameObject> handTransform;
  eng::Ref<gun> handGun;
  eng::Ref<eng::GameObject> blood;
  eng::Ref<eng::GameObject> getGunEffect;
  eng::Ref<eng::Animator> animator;
  float handShoulderDis = 0.0f;
  bool isDead = false;
  eng::Vec3 lastDir;

 private:
  eng::Vec3 shoulderPos() const;
};
