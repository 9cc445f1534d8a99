/*
 * Turns the stored unlock flags into the look of one tool button. The flags are read only when
 * updateStatus runs, so it has to be called again after an unlock. Selection is set separately and
 * does not depend on the lock.
 */
#include "game/level_play/hand_btn_status.h"

#include "engine/core/game_object.h"
#include "game/data/pref_manager.h"

void HandBtnStatus::describe(eng::Fields<HandBtnStatus>& f) {
  f.field("handType", &HandBtnStatus::type);
  f.field("mask", &HandBtnStatus::mask);
  f.field("selectObj", &HandBtnStatus::selectObj);
}

void HandBtnStatus::awake() {
  btn.reset(getComponent<eng::Button>());
}

bool HandBtnStatus::isUnlocked(HandManager::HandType type) {
  switch (type) {
    case HandManager::HandType::MOVE:
      return true;
    case HandManager::HandType::SCALE:
      return PrefManager::isHandScaleUnlocked();
    case HandManager::HandType::ICE:
      return PrefManager::isHandIceUnlocked();
    case HandManager::HandType::DRAW:
      return PrefManager::isHandDrawUnlocked();
  }
  // A value outside the enum, as bad data could give, counts as locked.
  return false;
}

void HandBtnStatus::updateStatus() {
  const bool unlocked = isUnlocked(type);
  if (auto* b = btn.get()) b->setInteractable(unlocked);
  if (auto* m = mask.get()) m->setActive(!unlocked);
}

void HandBtnStatus::setSelected(bool selected) {
  if (auto* s = selectObj.get()) s->setActive(selected);
}
