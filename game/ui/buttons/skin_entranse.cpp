/*
 * Derives one yes/no condition from the coin count and the remaining locked brushes, and passes it
 * to the animator as a trigger. It is worked out at the first frame and again on either of two
 * messages, which stay subscribed from awake to onDestroy.
 */
#include "game/ui/buttons/skin_entranse.h"

#include "engine/core/game_object.h"
#include "game/data/brush_manager.h"
#include "game/data/pref_manager.h"
#include "game/ui/dialogs/dialog_pens.h"
#include "game/ui/message_manager.h"

void SkinEntranse::describe(eng::Fields<SkinEntranse>& f) {
  f.field("animator", &SkinEntranse::animator);
}

void SkinEntranse::awake() {
  // An animator already assigned is kept; the object's own is only the fallback.
  if (!animator) animator.reset(getComponent<eng::Animator>());
  auto& bus = MessageManager::instance();
  bus.Subscribe(MessageManager::Event::BRUSH_UNLOCKED, this, &SkinEntranse::onCoinUpdate);
  bus.Subscribe(MessageManager::Event::COIN_UPDATE, this, &SkinEntranse::onCoinUpdate);
}

void SkinEntranse::onDestroy() {
  auto& bus = MessageManager::instance();
  bus.Unsubscribe(MessageManager::Event::BRUSH_UNLOCKED, this, &SkinEntranse::onCoinUpdate);
  bus.Unsubscribe(MessageManager::Event::COIN_UPDATE, this, &SkinEntranse::onCoinUpdate);
}

void SkinEntranse::start() {
  onCoinUpdate();
}

// A coin count equal to UNLOCK_COIN is enough. The trigger is fired on every call, even when
// showing keeps its value.
void SkinEntranse::onCoinUpdate() {
  showing = PrefManager::getcoin() >= DialogPens::UNLOCK_COIN &&
            BrushManager::Instance().hasLockedNormalBrush();
  if (eng::Animator* a = animator.get()) a->setTrigger(showing ? "show" : "hide");
}
