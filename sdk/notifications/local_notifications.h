#pragma once
// Stand-in for the device's local-notification facility. It keeps the app's pending
// notifications (one per id; scheduling an id again replaces it) and writes them, after every
// change, to "notifications.json" in the data directory, so a run can be checked afterwards.
// Main thread only.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace sdk {

struct ScheduledNotification {
  int id = 0;
  int64_t delayMillis = 0;  // from the moment it was scheduled to the first delivery
  int64_t repeatMillis = 0;
  std::string title;
  std::string text;
  std::string backgroundColor = "#000000";
  bool sound = true;
  bool vibration = true;
  bool lights = true;
  std::string largeIcon;  // empty: none
  std::string soundName;  // empty: the system default
  std::string channel;
  std::vector<std::string> actions;

  // Filled in when scheduled, from the local clock.
  int64_t scheduledAtLocalMillis = 0;
  std::string firstDeliveryLocal;  // "2026-03-07T21:00:00"
};

class LocalNotifications {
 public:
  static constexpr const char* kFileName = "notifications.json";

  static void scheduleRepeating(ScheduledNotification notification);
  // Removes every pending notification of the app.
  static void clearAll();
  static const std::vector<ScheduledNotification>& pending();

  // The record file; until set, kFileName in the running engine's data directory.
  static void setFile(std::filesystem::path file);
  static std::filesystem::path file();
  // Forgets the pending list in memory (tests).
  static void resetForTests();
};

}  // namespace sdk
