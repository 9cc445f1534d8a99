#include "game/actors/enemy1.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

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

void Enemy1::dieOnThorns(eng::Vec3 away) {
  die(true);
  if (fallen_) return;
  fallen_ = true;
  float facing = transform().forward().x >= 0 ? 1.0f : -1.0f;
  // Thorns beneath push up: then the remains fall the way the guard faced.
  float side = std::abs(away.x) > 0.5f ? (away.x > 0 ? 1.0f : -1.0f) : facing;
  startRoutine(collapse(side));
}

eng::Routine Enemy1::collapse(float side) {
  // The remains keep the shape of the capsule they stood in: they rest on its lower round
  // end and topple about that end's centre, so they never sink into the floor.
  float radius = 0.3f, half = 0.8f;
  if (auto* c = getComponent<eng::CapsuleCollider>()) {
    eng::Vec3 s = transform().lossyScale();
    radius = c->radius() * std::max(std::abs(s.x), std::abs(s.z));
    half = std::max(c->height() * 0.5f * std::abs(s.y), radius);
  }
  const uint32_t solid = eng::Physics::allBut(
      engine(), {"MONEY", "MAN", "HERO", "ENEMY", "BULLET", "TRIGGER", "Ignore Raycast"});
  auto ground = [&](eng::Vec3 centre) {
    float top = -std::numeric_limits<float>::infinity();
    for (float dx : {-radius, 0.0f, radius}) {
      eng::RaycastHit hit;
      if (eng::Physics::raycast(engine(), centre + eng::Vec3{dx, 0, 0}, {0, -1, 0}, hit,
                                kMaxFall + half, solid, eng::QueryTriggers::Ignore))
        top = std::max(top, hit.point.y);
    }
    return top;
  };

  // Drop.
  eng::Vec3 start = transform().position();
  float floorY = ground(start);
  float drop = std::isfinite(floorY) ? std::max(0.0f, start.y - half - floorY) : kMaxFall;
  float fallen = 0, speed = 0;
  while (fallen < drop) {
    co_await eng::nextFrame();
    float dt = engine().time().deltaTime();
    speed += kFallAccel * dt;
    fallen = std::min(drop, fallen + speed * dt);
    transform().setPosition(start - eng::Vec3{0, fallen, 0});
  }
  if (!std::isfinite(floorY)) co_return;  // fell out of the level

  // Topple, but not through what stands beside: the body's axis, swung out by steps, must
  // reach clear to its round top.
  const eng::Vec3 pivot = transform().position() - eng::Vec3{0, half - radius, 0};
  const float reach = 2 * half - radius;
  auto freeAngle = [&](float dir) {
    float clear = 0;
    for (float a = kToppleCheckStep; a <= kToppleDegrees; a += kToppleCheckStep) {
      float r = a * std::numbers::pi_v<float> / 180.0f;
      eng::RaycastHit hit;
      if (eng::Physics::raycast(engine(), pivot, {dir * std::sin(r), std::cos(r), 0}, hit,
                                reach + radius, solid, eng::QueryTriggers::Ignore))
        break;
      clear = a;
    }
    return clear;
  };
  float limit = freeAngle(side);
  if (limit < kToppleDegrees) {
    float other = freeAngle(-side);
    if (other > limit) side = -side, limit = other;
  }
  const eng::Quat upright = transform().rotation();
  const eng::Vec3 arm = transform().position() - pivot;
  float angle = 0, spin = 0;
  while (angle < limit) {
    co_await eng::nextFrame();
    float dt = engine().time().deltaTime();
    spin += kToppleAccel * dt;
    angle = std::min(limit, angle + spin * dt * 180.0f / std::numbers::pi_v<float>);
    // Turning about -z tips the top toward +x.
    eng::Quat tip = eng::Quat::angleAxis(-side * angle, {0, 0, 1});
    transform().setPosition(pivot + tip * arm);
    transform().setRotation(tip * upright);
  }
}

void Enemy1::copySliceStateTo(eng::Component& copy) const {
  auto& e = static_cast<Enemy1&>(copy);
  e.isDead = isDead;
  e.shooted = shooted;
  e.frozen_ = frozen_;
  e.drowned_ = drowned_;
  e.fallen_ = fallen_;
}
