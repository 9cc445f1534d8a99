/*
 * Runs a guard that looks both ways for the hero each frame, fires once, and can be frozen, killed
 * or drowned. update() finds a target through seen() and passes it to shoot(); either isDead or
 * shooted ends the search. The three ends all set isDead but treat the physics differently:
 * freezing destroys collider and body, die() disables the collider and destroys the body, and
 * drown() keeps both.
 */
#include "game/actors/enemy1.h"

#include "engine/assets/fields.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "game/actors/effects/velk_laser2_new.h"
#include "game/actors/man.h"
#include "game/ui/buttons/vibration.h"

Enemy1::Enemy1() {
  setHooks(kUpdate);
}

void Enemy1::describe(eng::Fields<Enemy1>& f) {
  f.base<HandDealIce>();
  f.field("bulletSpeed", &Enemy1::bulletSpeed);
  f.field("shootAnchor", &Enemy1::shootAnchor);
  f.field("ice", &Enemy1::ice);
  f.field("blood", &Enemy1::blood);
  f.field("laser", &Enemy1::laser);
  f.field("isDead", &Enemy1::isDead);
  f.field("shooted", &Enemy1::shooted);
}

void Enemy1::awake() {
  animator = getComponent<eng::Animator>();
}

// The ray has no length limit or layer mask, so the first collider of any kind blocks the view.
// Man must sit on the very object the hit reports.
Man* Enemy1::seen(eng::Vec3 from, eng::Vec3 dir) const {
  eng::RaycastHit hit;
  if (!eng::Physics::raycast(engine(), from, dir, hit)) return nullptr;
  eng::GameObject* obj = hit.gameObject();
  return obj ? obj->getComponent<Man>() : nullptr;
}

void Enemy1::update() {
  if (isDead || shooted) return;
  eng::GameObject* anchor = shootAnchor.get();
  eng::Vec3 from = anchor ? anchor->transform().position() : transform().position();
  Man* target = seen(from, {1, 0, 0});
  if (!target) target = seen(from, {-1, 0, 0});
  if (!target) return;
  eng::Vec3 e = transform().eulerAngles();
  bool right = target->transform().position().x > transform().position().x;
  // Only the yaw changes. A hero at x = 3 and a guard at x = 1 give 90, which faces +x.
  transform().setEulerAngles({e.x, right ? 90.0f : -90.0f, e.z});
  shoot(target->gameObject());
}

void Enemy1::shoot(eng::GameObject& target) {
  shooted = true;
  if (eng::Animator* a = animator.get()) a->setTrigger("Shoot");
  if (Velk_Laser2_Enemy* l = laser.get()) {
    // The length is set before the beam is activated, so its first update already reaches the
    // target. The turn in update() comes earlier still, because it moves the muzzle this distance
    // is measured from.
    l->MaxLength = eng::distance(l->transform().position(), target.transform().position());
    l->gameObject().setActive(true);
    // The beam may be destroyed within the delay, so the callback holds a Ref and checks it.
    eng::Ref<Velk_Laser2_Enemy> beam(l);
    engine().timers().after(
        kLaserDissolveDelay,
        [beam] {
          if (Velk_Laser2_Enemy* b = beam.get()) b->DisablePrepare();
        },
        this);
  }
  if (Man* man = target.getComponent<Man>()) man->Die(true);
}

void Enemy1::toIce() {
  // The ice tool calls again on every drag over the frozen guard.
  if (frozen_) return;
  frozen_ = true;
  isDead = true;
  if (eng::GameObject* i = ice.get()) i->setActive(true);
  // The animator stays enabled here, unlike in markDead(), or the trigger would have no effect.
  if (eng::Animator* a = animator.get()) a->setTrigger("Ice");
  if (auto* col = getComponent<eng::Collider>()) engine().destroy(col);
  if (auto* body = getComponent<eng::Rigidbody>()) engine().destroy(body);
}

void Enemy1::markDead(bool showBlood) {
  isDead = true;
  if (eng::Animator* a = animator.get()) a->setEnabled(false);
  Vibration::vibrateShortStrong();
  if (eng::GameObject* b = blood.get()) b->setActive(showBlood);
}

void Enemy1::die(bool showBlood) {
  markDead(showBlood);
  if (auto* col = getComponent<eng::Collider>()) col->setEnabled(false);
  if (auto* body = getComponent<eng::Rigidbody>()) engine().destroy(body);
}

void Enemy1::drown() {
  // Remains bobbing out of the pool and back in are not killed again.
  if (isDead && drowned_) return;
  drowned_ = true;
  markDead(true);
  // The living guard is held upright; the drowned one slumps forward and floats as it lands.
  if (auto* body = getComponent<eng::Rigidbody>()) {
    // Rotation about z is left out of the frozen axes, which is what lets the body tip.
    body->setConstraints(eng::RigidbodyConstraints::FreezePositionZ |
                         eng::RigidbodyConstraints::FreezeRotationX |
                         eng::RigidbodyConstraints::FreezeRotationY);
    body->setAngularDrag(kLimpAngularDrag);
    float facing = transform().forward().x >= 0 ? 1.0f : -1.0f;
    // A guard facing +x gets -3 radians per second about z, which turns his head toward +x,
    // forward; one facing -x gets +3.
    body->setAngularVelocity({0, 0, -facing * kLimpTip});
  }
}

// The copy must be an Enemy1, as the cast is unchecked. Carrying the flags over keeps a piece of a
// dead guard from firing, and a drowned one from being killed again.
void Enemy1::copySliceStateTo(eng::Component& copy) const {
  auto& e = static_cast<Enemy1&>(copy);
  e.isDead = isDead;
  e.shooted = shooted;
  e.frozen_ = frozen_;
  e.drowned_ = drowned_;
}
