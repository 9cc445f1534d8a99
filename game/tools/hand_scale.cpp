/*
 * Shrinks what the beam rests on for as long as inDrag is set. The pointer events only set that
 * flag, turn the hand and manage the beam; lateUpdate casts the ray and does the shrinking, so a
 * still finger keeps working.
 */
#include "game/tools/hand_scale.h"

#include "engine/core/engine.h"
#include "engine/physics/rigidbody.h"
#include "game/tools/hand_deal_scale.h"

void HandScale::describe(eng::Fields<HandScale>& f) {
  f.base<Hand>();
}

void HandScale::onPointerDown() {
  Hand::onPointerDown();
  inDrag = true;
  updateDir(true);
  dropBeam(laser);
  ensureBeam(laser);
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
  // A tool disabled in mid-press gets no further shrinking when it is enabled again without a new
  // press.
  inDrag = false;
}

void HandScale::updateDir(bool /*fromOnDown*/) {
  lookAt(touchPos());
  // The beam aims along its own forward axis; keep it on the hand's aim so the drawn beam
  // and the shrinking ray agree while the finger moves.
  if (Velk_Laser2_new* l = laser.get(); l && !l->UpdateSaver) {
    eng::GameObject* h = hand.get();
    eng::Quat rot = h ? h->transform().rotation() : transform().rotation();
    l->transform().setPositionAndRotation(anchorPosition(), rot);
  }
}

void HandScale::dismissLine() {
  fadeBeam(laser);
}

void HandScale::lateUpdate() {
  if (!inDrag) return;
  eng::RaycastHit hit;
  if (!castForwardRay(hit)) return;
  eng::GameObject* obj = hit.gameObject();
  if (!obj) return;
  if (HandDealScale* deal = obj->getComponent<HandDealScale>()) {
    eng::Transform& t = obj->transform();
    eng::Vec3 s = t.localScale();
    if (s.x > deal->initScale.x * minScale) {
      // With a starting width of 2 and a 0.02 s frame, 0.016 comes off each axis. Reaching the
      // floor of 1.2 takes about one second, whatever the starting width.
      float step = scaleSpeed * deal->initScale.x * engine().time().deltaTime();
      t.setLocalScale(s - eng::Vec3::one() * step);
    }
    // Runs at the floor as well, so a fully shrunk body is still held.
    eng::Rigidbody* body = hit.rigidbody ? hit.rigidbody : obj->getComponent<eng::Rigidbody>();
    if (body) body->setVelocity(eng::Vec3::zero());
  }
  removeLock(obj);
}
