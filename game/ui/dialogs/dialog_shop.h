#pragma once
// The shop: the remove-ads pack and the bundle pack, each showing its available or owned face
// as the stores report. There is no purchase flow: the buy buttons change nothing.
#include "engine/assets/fields.h"
#include "engine/core/object.h"
#include "game/ui/dialog.h"

class DialogShop : public Dialog {
 public:
  static void describe(eng::Fields<DialogShop>& f);

  void awake() override;
  void start() override;
  void onDestroy() override;

  void onPurchaseUpdate();
  void purchaseNoAds() {}
  void purchasePack() {}
  void restore() {}

  eng::Ref<eng::GameObject> packNormal;
  eng::Ref<eng::GameObject> packClaimed;
  eng::Ref<eng::GameObject> noAdsNormal;
  eng::Ref<eng::GameObject> noAdsClaimed;
  eng::Ref<eng::GameObject> restoreBtn;
};

// The two faces of each pack by its stored ownership; shared with the promotion dialog.
void showOfferFaces(eng::Ref<eng::GameObject>& packNormal, eng::Ref<eng::GameObject>& packClaimed,
                    eng::Ref<eng::GameObject>& noAdsNormal,
                    eng::Ref<eng::GameObject>& noAdsClaimed);
