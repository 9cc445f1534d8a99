/*
 * Handles the hero's arrival in a single call that turns the door, spawns the effect and fires the
 * animator; a null hero changes nothing.
 */
#include "game/actors/door.h"

#include "engine/assets/fields.h"
#include "engine/assets/instantiate.h"
#include "engine/core/engine.h"

void Door::describe(eng::Fields<Door>& f) {
  f.field("animator", &Door::animator);
  f.field("effectPrefab", &Door::effectPrefab);
}

void Door::onWin(eng::GameObject* man) {
  if (!man) return;
  const eng::Vec3 manPos = man->transform().position();
  const eng::Vec3 doorPos = transform().position();
  // A hero at x = 2 and a door at x = 5 give 90 degrees; equal x gives -90.
  transform().setEulerAngles({0.0f, manPos.x < doorPos.x ? 90.0f : -90.0f, 0.0f});
  // The effect stands at the scene root and ends itself.
  if (effectPrefab)
    eng::instantiate(engine(), effectPrefab, (manPos + doorPos) * 0.5f, eng::Quat::identity());
  if (eng::Animator* a = animator.get()) a->setTrigger("win");
}
