#pragma once
// Stand-in for the app-analytics SDK: named custom events with text attributes.
#include <string_view>

#include "sdk/analytics/analytics_log.h"

namespace sdk {

class AppAnalytics {
 public:
  static constexpr const char* kService = "app_analytics";
  static void logEvent(std::string_view name);
  static void logEvent(std::string_view name, const Attributes& attributes);
};

}  // namespace sdk
