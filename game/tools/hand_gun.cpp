#include "game/tools/hand_gun.h"

#include "engine/assets/instantiate.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "game/actors/man_shoot.h"
#include "game/level_play/tag_layer.h"

void HandGun::describe(eng::Fields<HandGun>& f) {
  f.base<Hand>();
  f.field("laserPrefab", &HandGun::laserPrefab);
  f.field("shootAnchor", &HandGun::shootAnchor);
  f.field("hand", &HandGun::hand);
}

void HandGun::onPointerDown() {
  Hand::onPointerDown();
  if (Velk_Laser_new1* l = laser.get()) l->gameObject().destroy();
  laser.reset();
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
  eng::Vec3 p = touchPos();
  lookAt(hand.get(), p);
  if (!laser) {
    if (laserPrefab) {
      eng::GameObject* anchor = shootAnchor.get();
      eng::Transform& at = anchor ? anchor->transform() : transform();
      eng::GameObject* beam =
          eng::instantiate(engine(), laserPrefab, at.position(), at.rotation(), &gameObject());
      if (beam) laser.reset(beam->getComponentInChildren<Velk_Laser_new1>());
      if (beam && !laser) {
        eng::logError("kvt beam '{}' has no Velk_Laser_new1", laserPrefab.path);
        beam->destroy();
      }
    } else if (!warnedNoBeam_) {
      warnedNoBeam_ = true;
      eng::logError("kvt HandGun on '{}' has no beam template", gameObject().name());
    }
  }
  if (Velk_Laser_new1* l = laser.get()) l->updateStatus(p);
}

void HandGun::dismissLine() {
  Velk_Laser_new1* l = laser.get();
  if (!l) return;
  l->DisablePrepare();
  l->gameObject().destroy(kBeamLinger);
  if (eng::Transform* g = l->transform().find("Hit/Gun")) g->gameObject().setActive(false);
}

void HandGun::checkTouch() {
  eng::Vec3 origin = anchorPosition(shootAnchor);
  eng::RaycastHit hit;
  if (!eng::Physics::raycast(engine(), origin, touchPos() - origin, hit, eng::Physics::kInfinity,
                             eng::Physics::mask(engine(), {TagLayer::LAYER_MAN})))
    return;
  eng::GameObject* obj = hit.gameObject();
  ManShoot* man = obj ? obj->getComponent<ManShoot>() : nullptr;
  if (!man) return;
  man->haveGun();
  man->onTouch();
  onPointerUp();
}
