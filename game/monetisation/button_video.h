#pragma once
// A rewarded-video button: clickable only while a video is ready, it asks for the video of its
// placement. It grants nothing itself; onRewarded is the hook for a button that does.
#include <string>

#include "engine/core/object.h"
#include "game/ui/buttons/button_base.h"

class ButtonVideo : public ButtonBase {
 public:
  static void describe(eng::Fields<ButtonVideo>& f);

  void awake() override;
  void start() override;
  void onDestroy() override;
  void OnClick() override;
  virtual void onRewarded() {}

  void updateStatus();
  void onVideoLoaded();
  void onVideoClosed(std::string from);
  void onVideoReward(std::string from);

  std::string VideoFrom;
  eng::Ref<eng::GameObject> loading;
  eng::Ref<eng::GameObject> content;
  int rewardedCount = 0;  // onRewarded calls, for tests and logs
};
