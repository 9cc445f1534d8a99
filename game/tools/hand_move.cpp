#include "game/tools/hand_move.h"

#include "engine/assets/instantiate.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "game/data/pref_manager.h"
#include "game/level_play/tag_layer.h"
#include "game/tools/hand_deal_move.h"

void HandMove::describe(eng::Fields<HandMove>& f) {
  f.base<Hand>();
  f.method("onGuide1Finish", &HandMove::onGuide1Finish);
}

void HandMove::start() {
  if (PrefManager::getCurrentLevel() == 0) {
    guideStatus = GUIDE_1;
    setGuide("Guide/Guide1");
  }
}

void HandMove::onEnable() {
  startRoutine("holdStill", holdStill());
}

void HandMove::onDisable() {
  // A tool switched away mid-drag must not leave the body floating.
  releaseTarget();
}

eng::Routine HandMove::holdStill() {
  for (;;) {
    co_await eng::waitPhysicsStep();
    // The step is over, so the next drag measures from the body's real position again.
    movePending_ = false;
    if (eng::Rigidbody* body = dragTarget.get()) {
      body->setVelocity(eng::Vec3::zero());
      body->setAngularVelocity(eng::Vec3::zero());
    }
  }
}

void HandMove::onPointerDown() {
  Hand::onPointerDown();
  onDown(true);
  // The hint goes at the press, but guideStatus stays, so the limits of the tutorial step still
  // hold.
  if (eng::GameObject* g = guide.get()) g->destroy();
  guide.reset();
}

void HandMove::onDown(bool fromOnDown) {
  dragTarget.reset(getTouchObj(fromOnDown));
  movePending_ = false;
  if (eng::Rigidbody* body = dragTarget.get()) {
    lastPos = touchPos();
    body->setUseGravity(false);
  }
  // onDrag also comes here while nothing is held, so a finger sweeping over a body can pick it up;
  // the beam in use is kept then.
  if (fromOnDown) dropBeam(laser);
  updateHandLine(true);
}

eng::Rigidbody* HandMove::getTouchObj(bool /*formDown*/) {
  dragDeal_.reset();
  // The hand turns to the touch before it shoots: the anchor of its last aim may sit where
  // the ray to this touch grazes a wall, and the press would be lost.
  lookAt(touchPos());
  eng::RaycastHit hit;
  if (!castAimRay(hit, beamMask())) return nullptr;
  eng::GameObject* obj = hit.gameObject();
  if (!obj) return nullptr;
  if (HandDealMove* deal = obj->getComponent<HandDealMove>(); deal && guideStatus != GUIDE_2) {
    eng::Rigidbody* body = hit.rigidbody ? hit.rigidbody : obj->getComponent<eng::Rigidbody>();
    if (!body) {
      eng::logError("kvt HandDealMove on '{}' has no rigid body to drag", obj->name());
      return nullptr;
    }
    dragDeal_.reset(deal);
    return body;
  }
  if (guideStatus != GUIDE_1) removeLock(obj);
  return nullptr;
}

void HandMove::onDrag() {
  if (eng::Rigidbody* body = dragTarget.get()) {
    eng::Vec3 p = touchPos();
    // Two drags can come before one physics step (frames outpace steps): build on the move
    // still waiting, so no finger motion is lost.
    eng::Vec3 from = movePending_ ? pendingTarget_ : body->position();
    // Body at x 2, finger from 5 to 6: desired is 3. If the finger reaches 6.5 before the step,
    // from is the pending 3 and desired becomes 3.5.
    eng::Vec3 desired = from + (p - lastPos);
    eng::Vec3 move = desired - from;
    eng::Vec3 target = desired;
    float len = move.length();
    eng::RaycastHit hit;
    if (len > 0 && eng::Physics::raycast(engine(), from, move, hit, len,
                                         eng::Physics::mask(engine(), {TagLayer::LAYER_DEFAULT})))
      target = hit.point;
    body->movePosition(target);
    pendingTarget_ = target;
    movePending_ = true;
    // Stored even when a wall cut the move short, so the body does not later catch up on the
    // blocked part.
    lastPos = p;
  } else {
    onDown(false);
  }
  updateHandLine(false);
}

void HandMove::onPointerUp() {
  Hand::onPointerUp();
  releaseTarget();
  dismissLine();
}

void HandMove::releaseTarget() {
  if (eng::Rigidbody* body = dragTarget.get()) body->setUseGravity(true);
  dragTarget.reset();
  dragDeal_.reset();
  movePending_ = false;
}

void HandMove::dismissLine() {
  fadeBeam(laser);
}

void HandMove::updateHandLine(bool /*formDown*/) {
  eng::Vec3 end;
  if (eng::Rigidbody* body = dragTarget.get()) {
    HandDealMove* deal = dragDeal_.get();
    end = body->position() + (deal ? deal->centerOffset : eng::Vec3::zero());
  } else {
    end = touchPos();
  }
  updateBeam(laser, end);
}

void HandMove::onGuide1Finish() {
  // Contacts can repeat; only the first one during step 1 moves the tutorial on.
  if (PrefManager::getCurrentLevel() != 0 || guideStatus != GUIDE_1) return;
  guideStatus = GUIDE_2;
  setGuide("Guide/Guide2");
}

void HandMove::setGuide(const char* path) {
  if (eng::GameObject* g = guide.get()) g->destroy();
  guide.reset(eng::instantiatePrefab(engine(), path));
}
