#pragma once
// The label that shows the coin balance as a plain decimal number, refreshed on every coin
// update.
#include "engine/assets/fields.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/text.h"

class CoinUI : public eng::Component {
 public:
  CoinUI() { setHooks(0); }
  static void describe(eng::Fields<CoinUI>& f);

  void awake() override;
  void start() override { onCoinUpdate(); }
  void onDestroy() override;
  void onCoinUpdate();

  // The label; the text on this object when not set.
  eng::Ref<eng::Text> coinTxt;
};
