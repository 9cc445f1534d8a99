/*
 * Launches bullets made from a template and, separately, draws the aiming line. The caller
 * supplies both ends or the direction each time; the gun keeps no aim of its own.
 */
#include "game/actors/gun.h"

#include "engine/assets/instantiate.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/rigidbody.h"
#include "game/actors/bullet.h"

void gun::describe(eng::Fields<gun>& f) {
  f.field("bulletPrefab", &gun::bulletPrefab);
  f.field("bulletSpeed", &gun::bulletSpeed);
  f.field("line", &gun::line);
  f.field("shootBack", &gun::shootBack);
  f.field("shootAnchor", &gun::shootAnchor);
}

void gun::shoot(eng::Vec3 startPos, eng::Vec3 dir) {
  eng::GameObject* made =
      bulletPrefab ? eng::instantiate(engine(), bulletPrefab, startPos, eng::Quat::identity())
                   : nullptr;
  if (!made) {
    eng::logError("kvt gun on '{}' has no bullet template", gameObject().name());
    return;
  }
  Bullet* b = made->getComponent<Bullet>();
  eng::Rigidbody* rb = made->getComponent<eng::Rigidbody>();
  // Normalizing makes the speed independent of how long dir is: (0, 2, 0) at bulletSpeed 45 gives
  // (0, 45, 0). A template without a Rigidbody or a Bullet is still placed and turned, only
  // without that setting.
  if (rb) rb->setVelocity(dir.normalized() * bulletSpeed);
  if (b) b->speed = bulletSpeed;
  made->transform().lookAt(startPos + dir * 100.0f, eng::Vec3::up());
}

void gun::updateLine(eng::Vec3 startPos, eng::Vec3 endPos) {
  if (eng::LineRenderer* l = line.get()) {
    l->setPositionCount(2);
    l->setPosition(0, startPos);
    l->setPosition(1, endPos);
  }
}

void gun::setLineVisibility(bool visible) {
  if (eng::LineRenderer* l = line.get()) l->setEnabled(visible);
}
