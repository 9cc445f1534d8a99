#include "game/tools/hand.h"

#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "game/level_play/game_controller.h"
#include "game/level_play/tag_layer.h"
#include "game/ui/buttons/vibration.h"

void Hand::describe(eng::Fields<Hand>& f) {
  f.field("animator", &Hand::animator);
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

void Hand::lookAt(eng::GameObject* hand, eng::Vec3 point) {
  if (hand) hand->transform().lookAt(point, eng::Vec3::up());
}

eng::Vec3 Hand::anchorPosition(const eng::Ref<eng::GameObject>& anchor) const {
  if (eng::GameObject* a = anchor.get()) return a->transform().position();
  return transform().position();
}
