#pragma once
// Stand-in for the attribution SDK: start-up, a device id, registration of an account and
// named custom events. The app key identifies the game to the service and is never written
// out; the record of the start says only whether one was given.
#include <string>
#include <string_view>

#include "sdk/analytics/analytics_log.h"

namespace sdk {

class Attribution {
 public:
  static constexpr const char* kService = "attribution";
  static constexpr const char* kDeviceIdFile = "attribution_device_id";

  static void start(std::string_view appKey, std::string_view channel);
  static bool started();
  // A random id made on first use and kept in the data directory, so it survives restarts.
  static std::string getDeviceId();
  static void setRegisterWithAccountID(std::string_view account);
  static void setEvent(std::string_view name);

  // Forgets the start and the device id held in memory (tests).
  static void resetForTests();
};

}  // namespace sdk
