/*
 * Pairs the values of both dialog enums with their text, for the engine's field descriptions and
 * for log messages.
 */
#include "game/ui/dialog_type.h"

namespace {

constexpr eng::EnumEntry<DialogType> kDialogTypeNames[] = {
    {"UpgradeClient", DialogType::UpgradeClient},
    {"shop", DialogType::shop},
    {"Win", DialogType::Win},
    {"Fail", DialogType::Fail},
    {"Unlock", DialogType::Unlock},
    {"Skin", DialogType::Skin},
    {"DebugWindow", DialogType::DebugWindow},
    {"Bonus", DialogType::Bonus},
    {"Loading", DialogType::Loading},
    {"notificationTip", DialogType::notificationTip},
    {"setting", DialogType::setting},
    {"promotion", DialogType::promotion},
    {"unlockMan", DialogType::unlockMan},
    {"unlockMan2", DialogType::unlockMan2},
};
// Adding a kind takes a new count and a new row: a count of 15 with 14 rows stops the build. Only
// the totals are compared, not the pairing.
static_assert(std::size(kDialogTypeNames) == kDialogTypeCount);

constexpr eng::EnumEntry<DialogShow> kDialogShowNames[] = {
    {"DONT_SHOW_IF_OTHERS_SHOWING", DialogShow::DONT_SHOW_IF_OTHERS_SHOWING},
    {"REPLACE_CURRENT", DialogShow::REPLACE_CURRENT},
    {"STACK", DialogShow::STACK},
    {"SHOW_PREVIOUS", DialogShow::SHOW_PREVIOUS},
    {"OVER_CURRENT", DialogShow::OVER_CURRENT},
};

}  // namespace

// The argument only selects the overload and its value is not read. The span refers to a static
// table, so it stays valid after the call.
std::span<const eng::EnumEntry<DialogType>> describeEnum(DialogType) {
  return kDialogTypeNames;
}

std::span<const eng::EnumEntry<DialogShow>> describeEnum(DialogShow) {
  return kDialogShowNames;
}

// A value without a row, such as 99, gives "?", so the result can go straight into a log message.
const char* dialogTypeName(DialogType type) {
  const char* name = eng::enumName<DialogType>(kDialogTypeNames, type);
  return name ? name : "?";
}
