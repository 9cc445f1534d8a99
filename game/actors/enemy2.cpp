/*
 * Handles a death in the shooting scenes: die() stills the enemy, takes it out of the physics,
 * shows or hides its blood and then tells the controller. isDead is set first, so the controller
 * already finds this enemy dead when it is told.
 */
#include "game/actors/enemy2.h"

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/level_play/game_controller_for_video_shoot.h"

void Enemy2::describe(eng::Fields<Enemy2>& f) {
  f.base<HandDealIce>();
  f.field("blood", &Enemy2::blood);
  f.field("isDead", &Enemy2::isDead);
}

void Enemy2::awake() {
  animator.reset(getComponent<eng::Animator>());
}

void Enemy2::die(bool showBlood) {
  isDead = true;
  if (eng::Animator* a = animator.get()) a->setEnabled(false);
  if (auto* col = getComponent<eng::Collider>()) col->setEnabled(false);
  if (auto* body = getComponent<eng::Rigidbody>()) engine().destroy(body);
  if (eng::GameObject* b = blood.get()) b->setActive(showBlood);
  // Outside the shooting scenes there is no such controller and nobody is told.
  if (GameControllerForVideoShoot* gc = GameControllerForVideoShoot::Instance()) gc->onEnemyDead();
}
