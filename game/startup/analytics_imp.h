#pragma once
// The game's door to app analytics and attribution. Created with the scene that holds it, it
// starts the attribution service (its app key and channel are settings) and logs the app's
// version. The level controller and the ad manager call game analytics directly.
#include <map>
#include <optional>
#include <string>

#include "engine/assets/fields.h"
#include "engine/core/component.h"
#include "engine/core/format.h"

class AnalyticsImp : public eng::Component {
 public:
  // The stored flag: 1 once the registration was reported.
  static constexpr const char* kZhuceComplete = "zhuceComplete";

  using Parameters = std::map<std::string, eng::FormatArg>;

  AnalyticsImp() { setHooks(0); }
  static void describe(eng::Fields<AnalyticsImp>&) {}

  void awake() override;

  static void LogAppEvent(const std::string& name, const Parameters& parameters);
  // `valueSum` is not sent.
  static void LogAppEvent(const std::string& name, std::optional<float> valueSum,
                          const Parameters& parameters);
  // None for an empty map; otherwise every value as its natural text (integers in decimal).
  static std::optional<std::map<std::string, std::string>> dictionary2Parameters(
      const Parameters& parameters);
  // Reports the registration once per install, as soon as the stored level index reaches the
  // remote configuration's threshold.
  static void zhuce();
};
