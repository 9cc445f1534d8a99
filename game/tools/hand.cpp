/*
 * Gives the tools their shared aiming, lock removal and beam creation. Rays start at
 * anchorPosition: castAimRay heads for the touch point, while castForwardRay follows aimForward,
 * so lookAt has to turn the model before it. updateBeam reaches spawnBeam through ensureBeam, and
 * rejectBeam when the made object lacks the wanted effect.
 */
#include "game/tools/hand.h"

#include "engine/assets/component_registry.h"
#include "engine/assets/instantiate.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "game/actors/lock.h"
#include "game/level_play/game_controller.h"
#include "game/level_play/tag_layer.h"
#include "game/ui/buttons/vibration.h"

void Hand::describe(eng::Fields<Hand>& f) {
  f.field("animator", &Hand::animator);
  f.field("laserPrefab", &Hand::laserPrefab);
  f.field("shootAnchor", &Hand::shootAnchor);
  f.field("hand", &Hand::hand);
}

void Hand::onPointerDown() {
  Vibration::vibrateShort();
  if (eng::Animator* a = animator.get()) a->setTrigger("Shoot");
}

void Hand::onPointerUp() {
  if (eng::Animator* a = animator.get()) a->setTrigger("Idle");
}

eng::Vec3 Hand::touchPos() {
  return GameController::getRealTouchPos();
}

uint32_t Hand::beamMask() const {
  return eng::Physics::allBut(engine(), {TagLayer::LAYER_MONEY});
}

void Hand::lookAt(eng::Vec3 point) {
  if (eng::GameObject* h = hand.get()) h->transform().lookAt(point, eng::Vec3::up());
}

eng::Vec3 Hand::anchorPosition() const {
  if (eng::GameObject* a = shootAnchor.get()) return a->transform().position();
  return transform().position();
}

eng::Vec3 Hand::aimForward() const {
  if (eng::GameObject* h = hand.get()) return h->transform().forward();
  return transform().forward();
}

bool Hand::castAimRay(eng::RaycastHit& hit, uint32_t mask, AimReach reach) const {
  eng::Vec3 origin = anchorPosition();
  // The vector gives both direction and reach: anchor (0, 0, -3) and touch (4, 0, 0) make a
  // ToTouch ray 5 long, while an Unlimited one also finds what lies behind the touch point.
  eng::Vec3 toTouch = touchPos() - origin;
  float length = reach == AimReach::ToTouch ? toTouch.length() : eng::Physics::kInfinity;
  return eng::Physics::raycast(engine(), origin, toTouch, hit, length, mask);
}

bool Hand::castForwardRay(eng::RaycastHit& hit) const {
  return eng::Physics::raycast(engine(), anchorPosition(), aimForward(), hit, kForwardRayLength,
                               beamMask());
}

bool Hand::removeLock(eng::GameObject* obj) {
  // A null object counts as having no lock, so callers can pass a hit's object unchecked.
  Lock* lock = obj ? obj->getComponent<Lock>() : nullptr;
  if (!lock) return false;
  lock->disappear();
  return true;
}

void Hand::updateBeam(eng::Ref<Velk_Laser_new1>& laser, eng::Vec3 end) {
  lookAt(end);
  // Without a usable template there is no beam to redraw, but the model has still turned.
  if (Velk_Laser_new1* l = ensureBeam(laser)) l->updateStatus(end);
}

eng::GameObject* Hand::spawnBeam() {
  if (!laserPrefab) {
    // Once per tool: the beam is asked for at every event of a gesture.
    if (!warnedNoBeam_) {
      warnedNoBeam_ = true;
      eng::logError("kvt {} on '{}' has no beam template", typeName(), gameObject().name());
    }
    return nullptr;
  }
  eng::GameObject* anchor = shootAnchor.get();
  eng::Transform& at = anchor ? anchor->transform() : transform();
  return eng::instantiate(engine(), laserPrefab, at.position(), at.rotation(), &gameObject());
}

// Destroying the object keeps a beam that no tool can steer from staying under the hand. The
// registry only supplies a readable name for the log, with a general phrase for an unregistered
// kind.
void Hand::rejectBeam(eng::GameObject* beam, std::type_index kind) {
  const eng::TypeInfo* t = engine().registry().find(kind);
  eng::logError("kvt beam '{}' has no {}", laserPrefab.path, t ? t->name() : "beam effect");
  beam->destroy();
}
