#include "game/tools/hand_draw.h"

#include "engine/assets/instantiate.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "game/actors/lock.h"
#include "game/level_play/tag_layer.h"

void HandDraw::describe(eng::Fields<HandDraw>& f) {
  f.base<Hand>();
  f.field("laserPrefab", &HandDraw::laserPrefab);
  f.field("linePrefab", &HandDraw::linePrefab);
  f.field("shootAnchor", &HandDraw::shootAnchor);
  f.field("hand", &HandDraw::hand);
}

void HandDraw::onPointerDown() {
  Hand::onPointerDown();
  lastPos = touchPos();
  if (Velk_Laser_new1* l = laser.get()) l->gameObject().destroy();
  laser.reset();
  currentDrawObj.reset();
  updateHandLine();
  if (isPointerOnCollider()) {
    checkReleaseMan();
    return;
  }
  startLine();
}

void HandDraw::onDrag() {
  DrawObj* line = currentDrawObj.get();
  if (!line) {
    lastPos = touchPos();
    updateHandLine();
    if (isPointerOnCollider()) return;
    startLine();
    return;
  }
  eng::Vec3 p = touchPos();
  eng::Vec3 d = p - lastPos;
  float len = d.length();
  eng::Vec3 next = p;
  eng::RaycastHit hit;
  // Unlike the aim ray this one stops at coins too: a line is never drawn through anything.
  if (len > 0 && eng::Physics::raycast(engine(), lastPos, d, hit, len,
                                       eng::Physics::allBut(engine(), {TagLayer::LAYER_DRAW})))
    next = hit.point + (lastPos - hit.point).normalized() * kObstacleGap;
  line->addPosition(next);
  lastPos = next;
  updateHandLine();
}

void HandDraw::onPointerUp() {
  Hand::onPointerUp();
  if (DrawObj* line = currentDrawObj.get()) line->active();
  currentDrawObj.reset();
  dismissLine();
}

bool HandDraw::aimHit(eng::RaycastHit& hit) {
  eng::Vec3 origin = anchorPosition(shootAnchor);
  eng::Vec3 toTouch = touchPos() - origin;
  // Up to the touch point only: whatever covers the point is met before the plane, while
  // the floor far behind an empty spot must not count as being pressed on.
  return eng::Physics::raycast(engine(), origin, toTouch, hit, toTouch.length(), beamMask());
}

bool HandDraw::isPointerOnCollider() {
  eng::RaycastHit hit;
  return aimHit(hit);
}

void HandDraw::checkReleaseMan() {
  eng::RaycastHit hit;
  if (!aimHit(hit)) return;
  if (eng::GameObject* obj = hit.gameObject())
    if (Lock* lock = obj->getComponent<Lock>()) lock->disappear();
}

void HandDraw::startLine() {
  eng::GameObject* made = linePrefab ? eng::instantiate(engine(), linePrefab) : nullptr;
  if (!made) {
    eng::logError("kvt HandDraw on '{}' has no line template", gameObject().name());
    return;
  }
  currentDrawObj.reset(made->getComponent<DrawObj>());
  if (!currentDrawObj) {
    eng::logError("kvt line '{}' has no DrawObj", linePrefab.path);
    made->destroy();
    return;
  }
  currentDrawObj->drawStart(lastPos);
}

void HandDraw::updateHandLine() {
  lookAt(hand.get(), lastPos);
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
      eng::logError("kvt HandDraw on '{}' has no beam template", gameObject().name());
    }
  }
  if (Velk_Laser_new1* l = laser.get()) l->updateStatus(lastPos);
}

void HandDraw::dismissLine() {
  if (Velk_Laser_new1* l = laser.get()) {
    l->DisablePrepare();
    l->gameObject().destroy(kBeamLinger);
  }
}
