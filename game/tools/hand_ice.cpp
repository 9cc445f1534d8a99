/*
 * Turns the hand to the finger, applies the ice reaction and lock removal to the first object
 * ahead, and redraws the beam. updateDir has to run before check, whose ray follows the model's
 * forward axis.
 */
#include "game/tools/hand_ice.h"

#include "game/tools/hand_deal_ice.h"

void HandIce::describe(eng::Fields<HandIce>& f) {
  f.base<Hand>();
}

void HandIce::onPointerDown() {
  Hand::onPointerDown();
  updateDir(true);
  dropBeam(laser);
  // The old beam was just dropped, so each press starts with a fresh one.
  ensureBeam(laser);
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
  fadeBeam(laser);
  stopAllRoutines();
}

void HandIce::updateDir(bool /*formDown*/) {
  lookAt(touchPos());
}

void HandIce::check() {
  eng::RaycastHit hit;
  if (!castForwardRay(hit)) return;
  eng::Ref<eng::GameObject> obj(hit.gameObject());
  if (!obj) return;
  if (HandDealIce* deal = obj->getComponent<HandDealIce>()) deal->toIce();
  // The reaction may have taken the object's parts away; ask again before the lock.
  removeLock(obj.get());
}
