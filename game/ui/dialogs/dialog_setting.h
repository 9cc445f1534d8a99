#pragma once
// Switches music, sound effects, vibration and reminders, switches the language and shows the
// app's version. Every change is stored at once; the dialog holds no state of its own.
#include <memory>

#include "engine/assets/fields.h"
#include "engine/assets/refs.h"
#include "engine/core/object.h"
#include "engine/render/sprite.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/ui/dialog.h"

class DialogSetting : public Dialog {
 public:
  static void describe(eng::Fields<DialogSetting>& f);

  void start() override;

  // Redraws the status pictures and the version line.
  void onLuanguageChanged();
  void onClickMusic();
  void onClickSound();
  void onClickVibrate();
  void onClickNotification();
  void onClickLuanguage();

  // Music shows its state too, so the player can see what a click did.
  eng::Ref<eng::Image> musicStatusImg;
  eng::Ref<eng::Image> soundStatusImg;
  eng::Ref<eng::Image> vibrateStatusImg;
  eng::Ref<eng::Image> notificationStatusImg;
  eng::Ref<eng::Text> versionTxt;
  eng::Asset<eng::Sprite> openSp;
  eng::Asset<eng::Sprite> closeSp;
};
