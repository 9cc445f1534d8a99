/*
 * Starts attribution when the component wakes, and turns game events into the text attributes the
 * analytics service takes. The two LogAppEvent overloads share one path, where
 * dictionary2Parameters decides whether attributes go along. zhuce uses that path to report a
 * registration, guarded by a stored flag.
 */
#include "game/startup/analytics_imp.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/app_info.h"
#include "engine/platform/settings.h"
#include "engine/platform/stored_settings.h"
#include "game/data/pref_manager.h"
#include "game/data/util.h"
#include "game/startup/remote_config.h"
#include "sdk/analytics/app_analytics.h"
#include "sdk/analytics/attribution.h"

void AnalyticsImp::awake() {
  const eng::Settings& settings = engine().settings();
  sdk::Attribution::start(settings.getString("attribution.app_key"),
                          settings.getString("attribution.channel"));
  eng::logError("kvt versionName:{}", eng::AppInfo(settings).version());
}

std::optional<std::map<std::string, std::string>> AnalyticsImp::dictionary2Parameters(
    const Parameters& parameters) {
  if (parameters.empty()) return std::nullopt;
  std::map<std::string, std::string> out;
  for (const auto& [key, value] : parameters) out[key] = eng::formatComposite("{0}", value);
  return out;
}

void AnalyticsImp::LogAppEvent(const std::string& name, const Parameters& parameters) {
  LogAppEvent(name, std::nullopt, parameters);
}

void AnalyticsImp::LogAppEvent(const std::string& name, std::optional<float> valueSum,
                               const Parameters& parameters) {
  (void)valueSum;
  // An empty map gives no value here, so the event goes out by name alone.
  if (auto attributes = dictionary2Parameters(parameters)) {
    sdk::AppAnalytics::logEvent(name, *attributes);
  } else {
    sdk::AppAnalytics::logEvent(name);
  }
}

void AnalyticsImp::zhuce() {
  auto& store = eng::StoredSettings::current();
  // With the default threshold of 2, stored levels 0 and 1 return here and level 2 goes on.
  if (PrefManager::getCurrentLevel() < RemoteConfig::Instance().zhuce_level_count) return;
  if (store.getInt(kZhuceComplete, 0) == 1) return;
  // Stored before the report is sent, so a later call returns above whatever became of the first.
  store.setInt(kZhuceComplete, 1);
  LogAppEvent("__register", {{"userid", Util::GetCurrentTimeInMills()}});
  sdk::Attribution::setRegisterWithAccountID(sdk::Attribution::getDeviceId());
}
