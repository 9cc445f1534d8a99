#pragma once
// An entry of the skin screen's progress tab: locked until its turn has passed, then a
// rewarded video ("unlockMan" + id) unlocks and wears it; owned ones are worn when clicked.
#include <string>

#include "engine/assets/fields.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"

#include "game/ui/dialogs/dialog_pens.h"

class BrushUiVideoItem : public eng::Component {
 public:
  static constexpr const char* videoPrefix = "unlockMan";
  static constexpr int STATUS_LOCK = 0;
  static constexpr int STATUS_VIDEO = 1;
  static constexpr int STATUS_GETED = 2;

  BrushUiVideoItem() { setHooks(0); }
  static void describe(eng::Fields<BrushUiVideoItem>& f);

  void awake() override;
  void start() override;
  void onDestroy() override;

  void init();
  void onBrushChanged();
  void updateStatus();
  void onClick();
  void onVideoReward(std::string videoFrom);

  std::string ID;
  eng::Ref<eng::GameObject> select;
  eng::Ref<eng::Image> bg;
  eng::Ref<eng::Image> brushShortcut;
  eng::Ref<eng::GameObject> adsIcon;
  int status = STATUS_LOCK;
  eng::Ref<DialogPens> dialog;

 private:
  eng::Ref<eng::Button> btn_;
};
