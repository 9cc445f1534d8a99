/*
 * Moves a shot by planning each straight stretch with a ray and turning it by hand at the end. The
 * first plan reads the body's velocity in start, so that velocity must be set by then. After that,
 * update watches for the end of the stretch and plans the next, while trigger contacts do the
 * killing.
 */
#include "game/actors/bullet.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "game/actors/enemy2.h"
#include "game/actors/man_shoot.h"
#include "game/level_play/tag_layer.h"

void Bullet::describe(eng::Fields<Bullet>& f) {
  f.field("speed", &Bullet::speed);
  f.field("bloodEffect", &Bullet::bloodEffect);
}

void Bullet::awake() {
  rb.reset(getComponent<eng::Rigidbody>());
}

void Bullet::start() {
  plan();
  gameObject().destroy(kLife);
}

void Bullet::plan() {
  eng::Rigidbody* body = rb.get();
  eng::Vec3 v = body ? body->velocity() : eng::Vec3::zero();
  startPos = transform().position();
  eng::RaycastHit hit;
  if (v.length() > 0 &&
      eng::Physics::raycast(engine(), startPos, v, hit, eng::Physics::kInfinity,
                            eng::Physics::mask(engine(), {TagLayer::LAYER_WALL}))) {
    endPos = hit.point;
    nextDir = eng::reflect(v, hit.normal).normalized();
    nextDir.z = 0;
  } else {
    // With no wall ahead, the stretch ends 100 units away and nextDir keeps its earlier value.
    endPos = eng::Vec3{startPos.x, startPos.y, 0} + v.normalized() * kOpenFlight;
  }
  transform().lookAt(endPos, eng::Vec3::up());
}

void Bullet::update() {
  eng::Vec3 p = transform().position();
  // Between the two ends these distances add up to the stretch itself, and an overshoot counts
  // twice: on a stretch of 10, a bullet at 10.01 gives 10.02, above 10.015, and turns.
  if (eng::distance(startPos, p) + eng::distance(p, endPos) <=
      eng::distance(startPos, endPos) + kEndTolerance)
    return;
  transform().setPosition(endPos + nextDir * kRestartOffset);
  // Position and velocity must both be set before plan(), which reads them for the next stretch.
  if (eng::Rigidbody* body = rb.get()) body->setVelocity(nextDir * speed);
  reflected = true;
  plan();
}

void Bullet::onTriggerEnter(eng::Collider& other) {
  eng::GameObject& obj = other.gameObject();
  if (obj.compareTag(TagLayer::TAG_MAN)) {
    if (!reflected) return;  // fired from his own hand: harmless until it bounces
    if (ManShoot* man = obj.getComponent<ManShoot>()) man->Die();
  } else if (obj.compareTag(TagLayer::TAG_ENEMY)) {
    if (Enemy2* enemy = obj.getComponent<Enemy2>()) enemy->die(true);
  }
}
