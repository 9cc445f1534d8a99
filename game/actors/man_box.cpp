/*
 * Switches the hero between an animated figure and a ragdoll, and turns each outcome into a report
 * followed by a delayed scene change. Die and onWin take the same path: change the figure, report
 * at once, then load the next scene through the cover after kNextSceneDelay.
 */
#include "game/actors/man_box.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/actors/door_box.h"
#include "game/level_play/game_controller_for_video.h"

void ManBox::describe(eng::Fields<ManBox>&) {}

void ManBox::awake() {
  animator.reset(getComponent<eng::Animator>());
  setRagdoll(gameObject(), false);
}

// Recurses depth first. An object lacking a body or a collider is passed over, but its children
// are still visited.
void ManBox::setRagdoll(eng::GameObject& target, bool ragdoll) {
  if (auto* rb = target.getComponent<eng::Rigidbody>()) rb->setUseGravity(ragdoll);
  if (auto* col = target.getComponent<eng::Collider>()) col->setEnabled(ragdoll);
  for (eng::Transform* child : target.transform().children())
    setRagdoll(child->gameObject(), ragdoll);
}

void ManBox::Die() {
  // The animator goes first, so the clip no longer poses the limbs that gravity is about to move.
  if (eng::Animator* a = animator.get()) a->setEnabled(false);
  setRagdoll(gameObject(), true);
  GameControllerForVideo::reportOutcome(engine(), "fail");
  engine().timers().after(
      kNextSceneDelay,
      [this] { GameControllerForVideo::loadThroughCover(engine(), kAfterCollapse); }, this);
}

void ManBox::onWin() {
  if (eng::Animator* a = animator.get()) a->setTrigger("win");
  if (DoorBox* door = engine().findObjectOfType<DoorBox>()) door->onWin();
  GameControllerForVideo::reportOutcome(engine(), "win");
  engine().timers().after(
      kNextSceneDelay, [this] { GameControllerForVideo::loadThroughCover(engine(), kAfterWin); },
      this);
}
