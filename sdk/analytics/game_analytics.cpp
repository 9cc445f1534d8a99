/*
 * Turns progression and ad calls into analytics log entries, spelling enum values as fixed
 * lower-case words through the overloaded name helpers. An atomic flag records that set-up ran.
 * The event calls do not consult it, so an event sent before initialize is still logged.
 */
#include "sdk/analytics/game_analytics.h"

#include <atomic>
#include <string>

namespace sdk {
namespace {

std::atomic<bool> started{false};

// Returns string literals, so the pointer stays valid for the whole run. The words end up in the
// log, so changing one changes what its readers must match.
const char* name(GameAnalytics::ProgressionStatus s) {
  switch (s) {
    case GameAnalytics::ProgressionStatus::Start:
      return "start";
    case GameAnalytics::ProgressionStatus::Complete:
      return "complete";
    case GameAnalytics::ProgressionStatus::Fail:
      return "fail";
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer.
  return "?";
}

const char* name(GameAnalytics::AdAction a) {
  switch (a) {
    case GameAnalytics::AdAction::Clicked:
      return "clicked";
    case GameAnalytics::AdAction::Show:
      return "show";
    case GameAnalytics::AdAction::FailedShow:
      return "failed_show";
    case GameAnalytics::AdAction::RewardReceived:
      return "reward_received";
    case GameAnalytics::AdAction::Request:
      return "request";
    case GameAnalytics::AdAction::Loaded:
      return "loaded";
  }
  return "?";
}

const char* name(GameAnalytics::AdType t) {
  switch (t) {
    case GameAnalytics::AdType::Video:
      return "video";
    case GameAnalytics::AdType::RewardedVideo:
      return "rewarded_video";
    case GameAnalytics::AdType::Playable:
      return "playable";
    case GameAnalytics::AdType::Interstitial:
      return "interstitial";
    case GameAnalytics::AdType::OfferWall:
      return "offer_wall";
    case GameAnalytics::AdType::Banner:
      return "banner";
  }
  return "?";
}

}  // namespace

void GameAnalytics::initialize() {
  // Sets the flag and reads its old value in one step: of two threads arriving together, one sees
  // false and logs. A separate test and store could let both through.
  if (started.exchange(true)) return;
  AnalyticsLog::append(kService, "initialize");
}

bool GameAnalytics::initialized() {
  return started;
}

void GameAnalytics::addProgressionEvent(ProgressionStatus status, std::string_view progression01) {
  AnalyticsLog::append(kService, "progression",
                       {{"status", name(status)}, {"progression01", std::string(progression01)}});
}

void GameAnalytics::addAdEvent(AdAction action, AdType type, std::string_view adSdkName,
                               std::string_view adPlacement) {
  AnalyticsLog::append(kService, "ad",
                       {{"action", name(action)},
                        {"type", name(type)},
                        {"sdk", std::string(adSdkName)},
                        {"placement", std::string(adPlacement)}});
}

}  // namespace sdk
