/*
 * Turns stored ownership into visible faces. The dialog computes them on opening and again on each
 * purchase message, always through showOfferFaces, which other dialogs can call with their own
 * objects since it keeps no state.
 */
#include "game/ui/dialogs/dialog_shop.h"

#include "engine/core/game_object.h"
#include "game/data/pref_manager.h"
#include "game/monetisation/ads_manager.h"
#include "game/ui/message_manager.h"

// Each pair is set from one flag and its negation, so exactly one face of a pack is on when both
// objects exist. A missing object is skipped without affecting the rest.
void showOfferFaces(eng::Ref<eng::GameObject>& packNormal, eng::Ref<eng::GameObject>& packClaimed,
                    eng::Ref<eng::GameObject>& noAdsNormal,
                    eng::Ref<eng::GameObject>& noAdsClaimed) {
  auto show = [](eng::Ref<eng::GameObject>& go, bool on) {
    if (eng::GameObject* g = go.get()) g->setActive(on);
  };
  // The two packs are judged separately: this flag comes from AdsManager and the bundle's from
  // PrefManager, so one can show as owned while the other is still offered.
  const bool noAds = AdsManager::isAdsRemoved();
  show(noAdsNormal, !noAds);
  show(noAdsClaimed, noAds);
  const bool pack = PrefManager::isIAPPackPurchased();
  show(packNormal, !pack);
  show(packClaimed, pack);
}

void DialogShop::describe(eng::Fields<DialogShop>& f) {
  f.base<Dialog>();
  f.field("packNormal", &DialogShop::packNormal);
  f.field("packClaimed", &DialogShop::packClaimed);
  f.field("noAdsNormal", &DialogShop::noAdsNormal);
  f.field("noAdsClaimed", &DialogShop::noAdsClaimed);
  f.field("restoreBtn", &DialogShop::restoreBtn);
  f.method("purchaseNoAds", &DialogShop::purchaseNoAds);
  f.method("purchasePack", &DialogShop::purchasePack);
  f.method("restore", &DialogShop::restore);
}

void DialogShop::awake() {
  Dialog::awake();
  MessageManager::instance().Subscribe(MessageManager::Event::PURCHASE_SUCCESS, this,
                                       &DialogShop::onPurchaseUpdate);
}

void DialogShop::onDestroy() {
  MessageManager::instance().Unsubscribe(MessageManager::Event::PURCHASE_SUCCESS, this,
                                         &DialogShop::onPurchaseUpdate);
}

void DialogShop::start() {
  Dialog::start();
  // Hidden on each opening, and nothing in this class shows it again.
  if (eng::GameObject* r = restoreBtn.get()) r->setActive(false);
  onPurchaseUpdate();
}

void DialogShop::onPurchaseUpdate() {
  showOfferFaces(packNormal, packClaimed, noAdsNormal, noAdsClaimed);
}
