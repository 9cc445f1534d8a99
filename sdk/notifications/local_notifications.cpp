/*
 * Keeps pending notifications in one process-wide list and rewrites the whole list as a JSON array
 * after each scheduling or clearing. The target path is looked up at every save, so a newly chosen
 * file takes effect from the next one.
 */
#include "sdk/notifications/local_notifications.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/clock.h"
#include "engine/platform/files.h"

namespace sdk {
namespace {

std::vector<ScheduledNotification> list;
std::filesystem::path chosen;

// Zero-padded with no zone suffix: hour 9, minute 5, second 0 ends in "T09:05:00".
std::string localText(int64_t localMillis) {
  eng::LocalDateTime t = eng::dateTimeFromMillis(localMillis);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", t.year, t.month, t.day, t.hour,
                     t.minute, t.second);
}

void save() {
  std::filesystem::path target = LocalNotifications::file();
  // With nowhere to write, the list still works in memory.
  if (target.empty()) return;
  nlohmann::ordered_json all = nlohmann::ordered_json::array();
  for (const auto& n : list) {
    all.push_back({{"id", n.id},
                   {"scheduled_at", localText(n.scheduledAtLocalMillis)},
                   {"first_delivery", n.firstDeliveryLocal},
                   {"delay_ms", n.delayMillis},
                   {"repeat_ms", n.repeatMillis},
                   {"title", n.title},
                   {"text", n.text},
                   {"background_color", n.backgroundColor},
                   {"sound", n.sound},
                   {"vibration", n.vibration},
                   {"lights", n.lights},
                   {"large_icon", n.largeIcon},
                   {"sound_name", n.soundName},
                   {"channel", n.channel},
                   {"actions", n.actions}});
  }
  // The replace handler swaps invalid UTF-8 in a title or text for the replacement character; the
  // default handler would throw.
  auto text = all.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  if (auto status = eng::writeAllText(target, text + "\n"); !status)
    eng::logError("notifications: {}", status.error);
}

}  // namespace

void LocalNotifications::scheduleRepeating(ScheduledNotification n) {
  n.scheduledAtLocalMillis = eng::Clock::localMillisSince1970();
  // Scheduled at 21:00:00 with a delay of 3,600,000 ms, this reads 22:00:00.
  n.firstDeliveryLocal = localText(n.scheduledAtLocalMillis + n.delayMillis);
  // Erasing before appending keeps ids unique and moves a rescheduled one to the end.
  std::erase_if(list, [&](const ScheduledNotification& o) { return o.id == n.id; });
  list.push_back(std::move(n));
  save();
}

void LocalNotifications::clearAll() {
  list.clear();
  // Writes an empty array, so the file does not keep the old entries.
  save();
}

const std::vector<ScheduledNotification>& LocalNotifications::pending() {
  return list;
}

void LocalNotifications::setFile(std::filesystem::path file) {
  chosen = std::move(file);
}

std::filesystem::path LocalNotifications::file() {
  if (!chosen.empty()) return chosen;
  eng::Engine* engine = eng::Engine::current();
  if (!engine || engine->dataDir().empty()) return {};
  return engine->dataDir() / kFileName;
}

void LocalNotifications::resetForTests() {
  // Leaves the chosen path and the file on disk as they were.
  list.clear();
}

}  // namespace sdk
