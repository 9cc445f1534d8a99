#pragma once
// The guard of normal levels. Every frame, until it has fired or is dead, it looks along the
// horizontal line through its muzzle, right and then left; when the first thing on that line
// is the hero it turns to him and fires its beam once, which kills him at once. The ice tool
// freezes it (toIce); hazards kill it (die).
//
// Prefab "Level/Enemy1": the root, tagged "Enemy" on layer "ENEMY", origin at its middle
// (stand it 0.8 above the floor), carries Enemy1, an Animator ("Level/Enemy1Anim": Idle,
// Shoot, Ice), a CapsuleCollider 1.6 high and a Rigidbody held in z and every rotation. The
// muzzle "Gun/Muzzle" lies inside the capsule, so the guard's own body never hides the hero.
// Children "Ice" and "Blood" are hidden; "Gun/Muzzle/Laser" is the inactive beam.
#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "game/tools/hand_deal_ice.h"
#include "sdk/slicer/slice_state.h"

namespace eng {
template <class T>
class Fields;
}
class Man;
class Velk_Laser2_Enemy;

class Enemy1 : public HandDealIce, public slicer::SliceState {
 public:
  static constexpr double kLaserDissolveDelay = 0.5;
  // A drowned guard tips at this many radians per second about z, slowed by this angular drag:
  // it slumps about 70 degrees, not flat, so that it still hangs in the water of a wide pool,
  // where the float force holds a body higher.
  static constexpr float kLimpTip = 3.0f;
  static constexpr float kLimpAngularDrag = 2.6f;
  // Remains killed by thorns fall at this acceleration, then topple at kToppleAccel (radians
  // per second squared) to at most kToppleDegrees.
  static constexpr float kFallAccel = 9.81f;
  static constexpr float kToppleAccel = 18.0f;
  static constexpr float kToppleDegrees = 90.0f;
  static constexpr float kToppleCheckStep = 5.0f;
  static constexpr float kMaxFall = 30.0f;  // with nothing below, out of the level and done

  float bulletSpeed = 30.0f;  // kept for data; nothing reads it
  eng::Ref<eng::GameObject> shootAnchor;
  eng::Ref<eng::GameObject> ice;
  eng::Ref<eng::GameObject> blood;
  eng::Ref<Velk_Laser2_Enemy> laser;
  eng::Ref<eng::Animator> animator;
  bool isDead = false;
  bool shooted = false;

  Enemy1();
  static void describe(eng::Fields<Enemy1>& f);

  void shoot(eng::GameObject& target);
  void toIce() override;
  void die(bool showBlood);
  // Killed by water: dead like die(true), but the body and its collider stay, so the
  // remains float like any body in the pool; they go limp and tip over.
  void drown();
  // Killed by thorns: dead like die(true), then the remains drop to what lies below and
  // topple, away from the thorns (`away`, the way they pushed) or else face first. It is
  // drawn, not simulated: without body or collider the remains stay out of play, as
  // die() leaves them, and a wall beside them stops the fall short of lying flat.
  void dieOnThorns(eng::Vec3 away);

  bool frozen() const { return frozen_; }
  void copySliceStateTo(eng::Component& copy) const override;

  void awake() override;
  void update() override;

 private:
  // The hero when he is the first thing along `dir` from the muzzle.
  Man* seen(eng::Vec3 from, eng::Vec3 dir) const;
  void markDead(bool showBlood);
  eng::Routine collapse(float side);
  bool frozen_ = false;
  bool drowned_ = false;
  bool fallen_ = false;
};
