#include "game/tools/hand_scale.h"

#include "engine/assets/instantiate.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "game/actors/lock.h"
#include "game/tools/hand_deal_scale.h"

void HandScale::describe(eng::Fields<HandScale>& f) {
  f.base<Hand>();
  f.field("laserPrefab", &HandScale::laserPrefab);
  f.field("shootAnchor", &HandScale::shootAnchor);
  f.field("hand", &HandScale::hand);
}

void HandScale::onPointerDown() {
  Hand::onPointerDown();
  inDrag = true;
  updateDir(true);
  if (Velk_Laser2_new* l = laser.get()) l->gameObject().destroy();
  laser.reset();
  if (!laserPrefab) {
    eng::logError("kvt HandScale on '{}' has no beam template", gameObject().name());
    return;
  }
  eng::GameObject* anchor = shootAnchor.get();
  eng::Transform& at = anchor ? anchor->transform() : transform();
  eng::GameObject* beam =
      eng::instantiate(engine(), laserPrefab, at.position(), at.rotation(), &gameObject());
  if (!beam) return;
  laser.reset(beam->getComponentInChildren<Velk_Laser2_new>());
  if (!laser) {
    eng::logError("kvt beam '{}' has no Velk_Laser2_new", laserPrefab.path);
    beam->destroy();
  }
}

void HandScale::onDrag() {
  updateDir(false);
}

void HandScale::onPointerUp() {
  Hand::onPointerUp();
  inDrag = false;
  dismissLine();
  stopAllRoutines();
}

void HandScale::onDisable() {
  inDrag = false;
}

void HandScale::updateDir(bool /*fromOnDown*/) {
  eng::GameObject* h = hand.get();
  lookAt(h, touchPos());
  // The beam aims along its own forward axis; keep it on the hand's aim so the drawn beam
  // and the shrinking ray agree while the finger moves.
  if (Velk_Laser2_new* l = laser.get(); l && !l->UpdateSaver) {
    eng::Quat rot = h ? h->transform().rotation() : transform().rotation();
    l->transform().setPositionAndRotation(anchorPosition(shootAnchor), rot);
  }
}

void HandScale::dismissLine() {
  if (Velk_Laser2_new* l = laser.get()) {
    l->DisablePrepare();
    l->gameObject().destroy(kBeamLinger);
  }
}

void HandScale::lateUpdate() {
  if (!inDrag) return;
  eng::GameObject* h = hand.get();
  eng::Vec3 dir = h ? h->transform().forward() : transform().forward();
  eng::RaycastHit hit;
  if (!eng::Physics::raycast(engine(), anchorPosition(shootAnchor), dir, hit, kForwardRayLength,
                             beamMask()))
    return;
  eng::GameObject* obj = hit.gameObject();
  if (!obj) return;
  if (HandDealScale* deal = obj->getComponent<HandDealScale>()) {
    eng::Transform& t = obj->transform();
    eng::Vec3 s = t.localScale();
    if (s.x > deal->initScale.x * minScale) {
      float step = scaleSpeed * deal->initScale.x * engine().time().deltaTime();
      t.setLocalScale(s - eng::Vec3::one() * step);
    }
    eng::Rigidbody* body = hit.rigidbody ? hit.rigidbody : obj->getComponent<eng::Rigidbody>();
    if (body) body->setVelocity(eng::Vec3::zero());
  }
  if (Lock* lock = obj->getComponent<Lock>()) lock->disappear();
}
