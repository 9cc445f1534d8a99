#include "game/tools/hand_ice.h"

#include "engine/assets/instantiate.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "game/actors/lock.h"
#include "game/tools/hand_deal_ice.h"

void HandIce::describe(eng::Fields<HandIce>& f) {
  f.base<Hand>();
  f.field("laserPrefab", &HandIce::laserPrefab);
  f.field("shootAnchor", &HandIce::shootAnchor);
  f.field("hand", &HandIce::hand);
}

void HandIce::onPointerDown() {
  Hand::onPointerDown();
  updateDir(true);
  if (Velk_Laser_new1* l = laser.get()) l->gameObject().destroy();
  laser.reset();
  createBeam();
  check();
  if (Velk_Laser_new1* l = laser.get()) l->updateStatus(touchPos());
}

void HandIce::onDrag() {
  updateDir(false);
  check();
  if (Velk_Laser_new1* l = laser.get()) l->updateStatus(touchPos());
}

void HandIce::onPointerUp() {
  Hand::onPointerUp();
  if (Velk_Laser_new1* l = laser.get()) {
    l->DisablePrepare();
    l->gameObject().destroy(kBeamLinger);
  }
  stopAllRoutines();
}

void HandIce::updateDir(bool /*formDown*/) {
  lookAt(hand.get(), touchPos());
}

void HandIce::createBeam() {
  if (!laserPrefab) {
    if (!warnedNoBeam_) {
      warnedNoBeam_ = true;
      eng::logError("kvt HandIce on '{}' has no beam template", gameObject().name());
    }
    return;
  }
  eng::GameObject* anchor = shootAnchor.get();
  eng::Transform& at = anchor ? anchor->transform() : transform();
  eng::GameObject* beam =
      eng::instantiate(engine(), laserPrefab, at.position(), at.rotation(), &gameObject());
  if (!beam) return;
  laser.reset(beam->getComponentInChildren<Velk_Laser_new1>());
  if (!laser) {
    eng::logError("kvt beam '{}' has no Velk_Laser_new1", laserPrefab.path);
    beam->destroy();
  }
}

void HandIce::check() {
  eng::GameObject* h = hand.get();
  eng::Vec3 dir = h ? h->transform().forward() : transform().forward();
  eng::RaycastHit hit;
  if (!eng::Physics::raycast(engine(), anchorPosition(shootAnchor), dir, hit, kForwardRayLength,
                             beamMask()))
    return;
  eng::Ref<eng::GameObject> obj(hit.gameObject());
  if (!obj) return;
  if (HandDealIce* deal = obj->getComponent<HandDealIce>()) deal->toIce();
  // The reaction may have taken the object's parts away; ask again before the lock.
  if (!obj) return;
  if (Lock* lock = obj->getComponent<Lock>()) lock->disappear();
}
