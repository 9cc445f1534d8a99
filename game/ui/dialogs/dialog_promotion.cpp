/*
 * Shows the two offers with the same face logic as the shop, and refreshes them when a purchase
 * message arrives. Opening also records the show time and decides whether the free-gift guide is
 * visible.
 */
#include "game/ui/dialogs/dialog_promotion.h"

#include "engine/core/game_object.h"
#include "game/data/pref_manager.h"
#include "game/ui/dialogs/dialog_shop.h"
#include "game/ui/message_manager.h"

void DialogPromotion::describe(eng::Fields<DialogPromotion>& f) {
  f.base<Dialog>();
  f.field("packNormal", &DialogPromotion::packNormal);
  f.field("packClaimed", &DialogPromotion::packClaimed);
  f.field("noAdsNormal", &DialogPromotion::noAdsNormal);
  f.field("noAdsClaimed", &DialogPromotion::noAdsClaimed);
  f.field("freeGiftGuide", &DialogPromotion::freeGiftGuide);
  f.method("dismissGuide", &DialogPromotion::dismissGuide);
  f.method("purchaseNoAds", &DialogPromotion::purchaseNoAds);
  f.method("purchasePack", &DialogPromotion::purchasePack);
}

void DialogPromotion::awake() {
  Dialog::awake();
  MessageManager::instance().Subscribe(MessageManager::Event::PURCHASE_SUCCESS, this,
                                       &DialogPromotion::onPurchaseUpdate);
}

void DialogPromotion::onDestroy() {
  MessageManager::instance().Unsubscribe(MessageManager::Event::PURCHASE_SUCCESS, this,
                                         &DialogPromotion::onPurchaseUpdate);
}

void DialogPromotion::start() {
  Dialog::start();
  // Recorded on opening, not on closing, so the showing counts however the player leaves the
  // dialog.
  PrefManager::setLastPromotionShowTime();
  if (eng::GameObject* g = freeGiftGuide.get())
    g->setActive(!PrefManager::isFreeGiftFirstClaimed());
  // Purchases made before the dialog existed sent it no message, so the faces are worked out once
  // here from the stored state.
  onPurchaseUpdate();
}

void DialogPromotion::onPurchaseUpdate() {
  showOfferFaces(packNormal, packClaimed, noAdsNormal, noAdsClaimed);
}

void DialogPromotion::dismissGuide() {
  // Hides the guide for this opening only. Nothing is stored, so it returns next time unless the
  // free gift has been claimed.
  if (eng::GameObject* g = freeGiftGuide.get()) g->setActive(false);
}
