#pragma once
// One shot of the shooting hero's gun. It flies in straight stretches planned by a ray
// against "WALL": at each stretch's end it restarts 0.01 off the wall along the reflected
// direction (kept in the play plane). It kills every Enemy2 it touches, and the hero only
// once it has bounced. Every bullet lives 2 s.
//
// Prefab "Shoot/Bullet": a Rigidbody without gravity, a trigger SphereCollider, this.
#include "engine/assets/fields.h"
#include "engine/assets/refs.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/physics/rigidbody.h"

class Bullet : public eng::Component {
 public:
  static constexpr double kLife = 2.0;
  static constexpr float kEndTolerance = 0.015f;
  static constexpr float kRestartOffset = 0.01f;
  static constexpr float kOpenFlight = 100.0f;

  Bullet() { setHooks(kUpdate); }
  static void describe(eng::Fields<Bullet>& f);

  void awake() override;
  void start() override;
  void update() override;
  void onTriggerEnter(eng::Collider& other) override;

  // Plans the straight stretch from where the bullet is, along its velocity.
  void plan();

  eng::Ref<eng::Rigidbody> rb;
  eng::Vec3 startPos;
  eng::Vec3 endPos;
  eng::Vec3 nextDir;
  float speed = 0.0f;
  bool reflected = false;
  eng::PrefabRef bloodEffect;  // on the template; nothing uses it
};
