#pragma once
// The badge that lights while the free gift is ready, checked once a second of real time and
// at once when the gift is claimed, so it never stays lit over the claimed button's countdown.
#include "engine/assets/fields.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

class FreeGiftTip : public eng::Component {
 public:
  FreeGiftTip() { setHooks(0); }
  static void describe(eng::Fields<FreeGiftTip>& f);

  void start() override;
  eng::Routine checkStatus();
  void refresh();

  eng::Ref<eng::GameObject> tip;
};
