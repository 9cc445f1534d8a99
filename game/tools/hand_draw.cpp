#include "game/tools/hand_draw.h"

#include "engine/assets/instantiate.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "game/level_play/tag_layer.h"

void HandDraw::describe(eng::Fields<HandDraw>& f) {
  f.base<Hand>();
  f.field("linePrefab", &HandDraw::linePrefab);
}

void HandDraw::onPointerDown() {
  Hand::onPointerDown();
  lastPos = touchPos();
  dropBeam(laser);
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

bool HandDraw::aimHit(eng::RaycastHit& hit) const {
  // Up to the touch point only: whatever covers the point is met before the plane, while
  // the floor far behind an empty spot must not count as being pressed on.
  return castAimRay(hit, beamMask(), AimReach::ToTouch);
}

bool HandDraw::isPointerOnCollider() {
  eng::RaycastHit hit;
  return aimHit(hit);
}

void HandDraw::checkReleaseMan() {
  eng::RaycastHit hit;
  if (aimHit(hit)) removeLock(hit.gameObject());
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
  updateBeam(laser, lastPos);
}

void HandDraw::dismissLine() {
  fadeBeam(laser);
}
