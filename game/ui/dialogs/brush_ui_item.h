#pragma once
// An entry of the skin screen's ordinary tab: worn when clicked while owned; locked ones are
// won by the screen's random draw.
#include <string>

#include "engine/assets/fields.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"

#include "game/ui/dialogs/dialog_pens.h"

class BrushUiItem : public eng::Component {
 public:
  BrushUiItem() { setHooks(0); }
  static void describe(eng::Fields<BrushUiItem>& f);

  void awake() override;
  void start() override;
  void onDestroy() override;

  void onBrushChanged();
  void onClick();
  void onUnlocked();

  std::string ID;
  eng::Ref<eng::GameObject> select;
  eng::Ref<eng::Image> bg;
  eng::Ref<eng::Image> brushShortcut;
  eng::Ref<eng::GameObject> raffle;
  eng::Ref<DialogPens> dialog;

 private:
  eng::Ref<eng::Button> btn_;
};
