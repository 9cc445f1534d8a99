#pragma once
// The kinds of dialog (the value is the template's index in DialogController::baseDialogs) and
// what opening one does to the dialog already on screen.
#include <cstdint>
#include <span>

#include "engine/assets/fields.h"

enum class DialogType : int32_t {
  UpgradeClient = 0,
  shop = 1,
  Win = 2,
  Fail = 3,
  Unlock = 4,
  Skin = 5,
  DebugWindow = 6,
  Bonus = 7,
  Loading = 8,
  notificationTip = 9,
  setting = 10,
  promotion = 11,
  unlockMan = 12,
  unlockMan2 = 13,
};
constexpr int kDialogTypeCount = 14;

enum class DialogShow : int32_t {
  DONT_SHOW_IF_OTHERS_SHOWING = 0,  // discard the new one while another is on screen
  REPLACE_CURRENT = 1,              // close the one on screen; take its place and order
  STACK = 2,                        // hide the one on screen; come back when the new one closes
  SHOW_PREVIOUS = 3,                // show again a dialog already on the stack
  OVER_CURRENT = 4,                 // draw over the one on screen, 10 orders higher
};

std::span<const eng::EnumEntry<DialogType>> describeEnum(DialogType);
std::span<const eng::EnumEntry<DialogShow>> describeEnum(DialogShow);
const char* dialogTypeName(DialogType type);
