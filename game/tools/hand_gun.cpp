/*
 * Steers a beam to the finger and tests at the press and at each drag whether it has reached a
 * ManShoot. That contact ends the gesture through onPointerUp, without waiting for the finger to
 * lift.
 */
#include "game/tools/hand_gun.h"

#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "game/actors/man_shoot.h"
#include "game/level_play/tag_layer.h"

void HandGun::describe(eng::Fields<HandGun>& f) {
  f.base<Hand>();
}

void HandGun::onPointerDown() {
  Hand::onPointerDown();
  dropBeam(laser);
  updateHandLine();
  checkTouch();
}

void HandGun::onDrag() {
  updateHandLine();
  checkTouch();
}

void HandGun::onPointerUp() {
  Hand::onPointerUp();
  dismissLine();
}

void HandGun::updateHandLine() {
  updateBeam(laser, touchPos());
}

void HandGun::dismissLine() {
  Velk_Laser_new1* l = fadeBeam(laser);
  if (!l) return;
  // Hidden at once, so the gun does not linger at the tip while the beam fades.
  if (eng::Transform* g = l->transform().find("Hit/Gun")) g->gameObject().setActive(false);
}

void HandGun::checkTouch() {
  eng::RaycastHit hit;
  if (!castAimRay(hit, eng::Physics::mask(engine(), {TagLayer::LAYER_MAN}))) return;
  eng::GameObject* obj = hit.gameObject();
  ManShoot* man = obj ? obj->getComponent<ManShoot>() : nullptr;
  if (!man) return;
  man->haveGun();
  man->onTouch();
  onPointerUp();
}
