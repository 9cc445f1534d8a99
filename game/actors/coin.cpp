/*
 * Turns the first trigger contact with an object carrying Man into a pick-up, then pays, shows the
 * effect and removes the coin.
 */
#include "game/actors/coin.h"

#include "engine/assets/fields.h"
#include "engine/assets/instantiate.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "game/actors/man.h"
#include "game/level_play/game_controller.h"
#include "game/ui/buttons/vibration.h"

void Money::describe(eng::Fields<Money>& f) {
  f.field("addCoinCount", &Money::addCoinCount);
  f.field("dimissEffectPrefab", &Money::dimissEffectPrefab);
  f.field("used", &Money::used);
}

void Money::onTriggerEnter(eng::Collider& other) {
  if (used) return;
  if (!other.gameObject().getComponent<Man>()) return;
  // Set before paying, so a further contact cannot count the coin twice.
  used = true;
  dismissToAddMoney();
}

void Money::dismissToAddMoney() {
  eng::Engine& e = engine();
  // Without a GameController nothing is credited, but the effect, buzz and removal still follow.
  if (GameController* gc = e.findObjectOfType<GameController>()) gc->bonusCoinCount += addCoinCount;
  if (dimissEffectPrefab)
    eng::instantiate(e, dimissEffectPrefab, transform().position(), eng::Quat::identity());
  Vibration::vibrateShortStrong();
  gameObject().destroy();
}
