#pragma once
// The tool kinds and the levels at which the tools unlock. A kind's name is the upper-case
// word of its resource path ("Hand/HandMOVE") and of the tool buttons' argument.
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "engine/assets/fields.h"

struct HandManager {
  enum class HandType : int32_t { SCALE = 0, ICE = 1, MOVE = 2, DRAW = 3 };

  // Stored level indexes (0-based) whose first normal start unlocks the tool.
  static constexpr int hand_scale_unlock_level = 4;
  static constexpr int hand_ice_unlock_level = 8;
  static constexpr int hand_draw_unlock_level = 14;

  static std::span<const eng::EnumEntry<HandType>> handTypeNames();
  // "SCALE", "ICE", "MOVE", "DRAW"; "" for a value outside the table.
  static const char* handTypeName(HandType type);
  // Exact upper-case names only; false leaves `out` alone.
  static bool parseHandType(std::string_view name, HandType& out);

  // Applies the unlock of the stored level index, if it is one of the unlock levels and the
  // tool is still locked: stores the flag, maybe shows the unlock dialog, and reports the
  // tool that should become current through `onUnlocked` (which may be empty).
  static void checkHandUnlock(const std::function<void(HandType)>& onUnlocked);
};

// Lets data name the kind ("MOVE") in HandType fields.
std::span<const eng::EnumEntry<HandManager::HandType>> describeEnum(HandManager::HandType);
