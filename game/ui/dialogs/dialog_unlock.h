#pragma once
// Presents a tool that has just unlocked: its picture and description, and a close button
// that appears after 2 s of game time. The "getskillrv" video closes it (the tool is already
// unlocked and selected).
#include <string>

#include "engine/assets/fields.h"
#include "engine/core/object.h"
#include "engine/render/sprite.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/level_play/hand_manager.h"
#include "game/ui/dialog.h"

class DialogUnlock : public Dialog {
 public:
  static constexpr double kCloseDelay = 2.0;
  static constexpr const char* kVideoFrom = "getskillrv";

  static void describe(eng::Fields<DialogUnlock>& f);

  void awake() override;
  void start() override;
  void onDestroy() override;
  void onVideReward(std::string videoFrom);

  // "handType" in data.
  HandManager::HandType type = HandManager::HandType::SCALE;
  eng::Ref<eng::Image> shortcut;
  eng::Ref<eng::Text> desc;
  eng::Asset<eng::Sprite> scaleIcon;
  eng::Asset<eng::Sprite> iceIcon;
  eng::Asset<eng::Sprite> drawIcon;
  eng::Ref<eng::GameObject> closeBtn;
};
