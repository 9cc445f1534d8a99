#pragma once
// Stand-in for the game-analytics SDK: level progression events and ad events.
#include <string_view>

#include "sdk/analytics/analytics_log.h"

namespace sdk {

class GameAnalytics {
 public:
  static constexpr const char* kService = "game_analytics";

  enum class ProgressionStatus { Start, Complete, Fail };
  enum class AdAction { Clicked, Show, FailedShow, RewardReceived, Request, Loaded };
  enum class AdType { Video, RewardedVideo, Playable, Interstitial, OfferWall, Banner };

  // Started by its own set-up (the boot scene), not by the game's services.
  static void initialize();
  static bool initialized();
  // Recorded as "progression" with "status" and "progression01" (the level label).
  static void addProgressionEvent(ProgressionStatus status, std::string_view progression01);
  // Recorded as "ad" with "action", "type", "sdk" and "placement".
  static void addAdEvent(AdAction action, AdType type, std::string_view adSdkName,
                         std::string_view adPlacement);
};

}  // namespace sdk
