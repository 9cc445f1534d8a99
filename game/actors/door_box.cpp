/*
 * Looks up its own animator on waking, then on a win drives the effect and animator, skipping
 * whichever is missing.
 */
#include "game/actors/door_box.h"

#include "engine/core/game_object.h"

void DoorBox::describe(eng::Fields<DoorBox>& f) {
  f.field("Effect", &DoorBox::Effect);
}

void DoorBox::awake() {
  animator.reset(getComponent<eng::Animator>());
}

void DoorBox::onWin() {
  if (eng::GameObject* e = Effect.get()) e->setActive(true);
  if (eng::Animator* a = animator.get()) a->setTrigger("win");
}
