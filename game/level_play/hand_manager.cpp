/*
 * Unlocks a tool when the stored level index reaches its level, and converts tool kinds to and
 * from their names. checkHandUnlock stores the flag first, then may show the dialog and report the
 * tool to the caller. The stored flag also keeps a replay of the same level from announcing the
 * tool twice.
 */
#include "game/level_play/hand_manager.h"

#include "engine/core/log.h"
#include "game/data/pref_manager.h"
#include "game/level_play/game_controller.h"
#include "game/startup/remote_config.h"
#include "game/ui/dialog_controller.h"
#include "game/ui/dialogs/dialog_unlock.h"

namespace {

using HandType = HandManager::HandType;

constexpr eng::EnumEntry<HandType> kHandTypeNames[] = {
    {"SCALE", HandType::SCALE},
    {"ICE", HandType::ICE},
    {"MOVE", HandType::MOVE},
    {"DRAW", HandType::DRAW},
};

void showUnlockDialog(HandType type) {
  DialogController* dc = DialogController::instance();
  if (!dc) {
    eng::logError("kvt HandManager: no dialog controller; the {} unlock shows no dialog",
                  HandManager::handTypeName(type));
    return;
  }
  Dialog* dialog = dc->GetDialog(DialogType::Unlock, "");
  if (!dialog) return;
  auto* unlock = dynamic_cast<DialogUnlock*>(dialog);
  if (!unlock) {
    eng::logError("kvt HandManager: the Unlock dialog template carries no DialogUnlock");
    // The dialog has been obtained but will not be shown, so it is removed here instead of being
    // left behind.
    dialog->gameObject().destroy();
    return;
  }
  // The kind is set before ShowDialog so that the dialog has it by the time it is shown.
  unlock->type = type;
  dc->ShowDialog(unlock, DialogShow::OVER_CURRENT);
}

}  // namespace

std::span<const eng::EnumEntry<HandType>> HandManager::handTypeNames() {
  return kHandTypeNames;
}

std::span<const eng::EnumEntry<HandType>> describeEnum(HandType) {
  return kHandTypeNames;
}

const char* HandManager::handTypeName(HandType type) {
  const char* name = eng::enumName(handTypeNames(), type);
  // The empty string spares callers a null check when they build a path or a log line.
  return name ? name : "";
}

bool HandManager::parseHandType(std::string_view name, HandType& out) {
  return eng::enumFromName(handTypeNames(), name, out);
}

void HandManager::checkHandUnlock(const std::function<void(HandType)>& onUnlocked) {
  const int level = PrefManager::getCurrentLevel();
  const bool withDialog = RemoteConfig::Instance().is_promotion_skill == 1;
  auto report = [&](HandType type) {
    if (onUnlocked) onUnlocked(type);
  };
  // The levels are compared for equality: index 8 unlocks ice, but index 9 does nothing even if
  // ice is still locked.
  if (level == hand_draw_unlock_level) {
    if (PrefManager::isHandDrawUnlocked()) return;
    PrefManager::setHandDrawUnlock();
    // While the draw tool is switched off for the build, its unlock is only stored.
    if (GameController::isNewSkillOpen && withDialog) {
      // Draw is reported only together with its dialog. Once the flag is stored, later calls
      // return early, so a draw unlock stored silently is not reported afterwards.
      showUnlockDialog(HandType::DRAW);
      report(HandType::DRAW);
    }
  } else if (level == hand_ice_unlock_level) {
    if (PrefManager::isHandIceUnlocked()) return;
    PrefManager::setHandIceUnlock();
    if (withDialog) showUnlockDialog(HandType::ICE);
    // Unlike draw, ice and scale are reported even when the dialog is turned off.
    report(HandType::ICE);
  } else if (level == hand_scale_unlock_level) {
    if (PrefManager::isHandScaleUnlocked()) return;
    PrefManager::setHandScaleUnlock();
    if (withDialog) showUnlockDialog(HandType::SCALE);
    report(HandType::SCALE);
  }
}
