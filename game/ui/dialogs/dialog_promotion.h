#pragma once
// The once-a-day offer of the two packs; it records the day as it opens and points at the
// free gift until that has been claimed once. Its buy buttons change nothing.
#include "engine/assets/fields.h"
#include "engine/core/object.h"
#include "game/ui/dialog.h"

class DialogPromotion : public Dialog {
 public:
  static void describe(eng::Fields<DialogPromotion>& f);

  void awake() override;
  void start() override;
  void onDestroy() override;

  void onPurchaseUpdate();
  void dismissGuide();
  void purchaseNoAds() {}
  void purchasePack() {}

  eng::Ref<eng::GameObject> packNormal;
  eng::Ref<eng::GameObject> packClaimed;
  eng::Ref<eng::GameObject> noAdsNormal;
  eng::Ref<eng::GameObject> noAdsClaimed;
  eng::Ref<eng::GameObject> freeGiftGuide;
};
