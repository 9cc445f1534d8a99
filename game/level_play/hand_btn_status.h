#pragma once
// One button of the tool bar: enabled only while its tool is unlocked, covered by the lock
// mask while locked, and marked while its tool is the current one.
#include "engine/assets/fields.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "game/level_play/hand_manager.h"

class HandBtnStatus : public eng::Component {
 public:
  HandBtnStatus() { setHooks(0); }
  static void describe(eng::Fields<HandBtnStatus>& f);

  // Takes the button on the same object.
  void awake() override;

  // Interactable and mask from the stored unlock flags.
  void updateStatus();
  void setSelected(bool selected);
  static bool isUnlocked(HandManager::HandType type);

  // "handType" in data ("type" names the component there).
  HandManager::HandType type = HandManager::HandType::MOVE;
  eng::Ref<eng::GameObject> mask;       // optional
  eng::Ref<eng::GameObject> selectObj;  // optional
  eng::Ref<eng::Button> btn;
};
