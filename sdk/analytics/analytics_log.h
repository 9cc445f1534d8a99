#pragma once
// Where the analytics and attribution stand-ins send their events: one JSON line per event,
//   {"service":"app_analytics","name":"Level_Started","attributes":{"level":"1"},
//    "time":"2026-03-06T21:00:00.250+08:00"}
// appended to a file in the data directory, so a run can be checked afterwards. The time is
// the local clock's. Safe from any thread; a failed write is logged and the event dropped.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace sdk {

using Attributes = std::map<std::string, std::string>;

class AnalyticsLog {
 public:
  static constexpr const char* kFileName = "analytics.jsonl";

  // The file events go to; until set, kFileName in the running engine's data directory.
  static void setFile(std::filesystem::path file);
  static std::filesystem::path file();
  static void append(std::string_view service, std::string_view name,
                     const Attributes& attributes = {});
};

}  // namespace sdk
