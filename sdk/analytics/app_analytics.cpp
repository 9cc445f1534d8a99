/*
 * Both overloads forward to AnalyticsLog::append under kService; the first relies on its empty
 * default attributes.
 */
#include "sdk/analytics/app_analytics.h"

namespace sdk {

void AppAnalytics::logEvent(std::string_view name) {
  AnalyticsLog::append(kService, name);
}

void AppAnalytics::logEvent(std::string_view name, const Attributes& attributes) {
  AnalyticsLog::append(kService, name, attributes);
}

}  // namespace sdk
