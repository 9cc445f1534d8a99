#pragma once
// Offers the progress hero whose bar just filled, for a rewarded video. The close button
// appears after 2 s of game time; closing without the video unlocks nothing.
#include <string>

#include "engine/assets/fields.h"
#include "engine/core/object.h"
#include "engine/ui/image.h"
#include "game/monetisation/tarn_video_btn.h"
#include "game/ui/dialog.h"

class DialogUnlockMan : public Dialog {
 public:
  static constexpr const char* videoPrefix = "winUnlockMan";
  static constexpr double kCloseDelay = 2.0;

  static void describe(eng::Fields<DialogUnlockMan>& f);

  void awake() override;
  void start() override;
  void onDestroy() override;
  void onVideReward(std::string videoFrom);

  eng::Ref<eng::Image> shortcut;
  eng::Ref<eng::GameObject> closeBtn2;
  eng::Ref<TarnVideoBtn> videoBtn;
  std::string manID;
};

// The portrait "ManUI/" + id on `img`, logged when the picture is missing.
void showManPortrait(eng::Image* img, const std::string& id);
