#pragma once
// The fail screen: replays the level behind the cover (with its hint shown), and skips to the
// next level on a rewarded "failskiprv" video.
#include <string>

#include "engine/assets/fields.h"
#include "game/ui/dialog.h"

class DialogFail : public Dialog {
 public:
  static constexpr const char* kVideoFrom = "failskiprv";

  static void describe(eng::Fields<DialogFail>& f);

  void awake() override;
  void start() override;
  void onDestroy() override;
  void onReplay();
  void onVideoReward(std::string videoFrom);
};
