/*
 * Passes the animation's events on to the hero and records the hand scale unlock on waking.
 */
#include "game/actors/box_mode_anim.h"

#include "engine/core/engine.h"
#include "game/data/pref_manager.h"

void BoxModeAnim::describe(eng::Fields<BoxModeAnim>& f) {
  f.field("manBox", &BoxModeAnim::manBox);
  f.method("onAnimFinish", &BoxModeAnim::onAnimFinish);
  f.method("onAnimFinish2", &BoxModeAnim::onAnimFinish2);
}

void BoxModeAnim::awake() {
  PrefManager::setHandScaleUnlock();
}

void BoxModeAnim::onAnimFinish() {
  if (ManBox* m = manBox.get()) m->Die();
}

// Searches the scene for the hero, so the manBox field plays no part here.
void BoxModeAnim::onAnimFinish2() {
  if (ManBox* m = engine().findObjectOfType<ManBox>()) m->onWin();
}
