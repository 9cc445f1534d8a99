/*
 * Turns each event into a line of JSON and appends it to a file opened for that event alone. The
 * text is built without the lock, then file() picks the target. One mutex guards both the chosen
 * path and the write.
 */
#include "sdk/analytics/analytics_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/clock.h"

namespace sdk {
namespace {

std::mutex mutex;
std::filesystem::path chosen;

// The sign is printed apart from the absolute offset, so -30 minutes gives "-00:30"; dividing -30
// by 60 would lose it.
std::string localTimestamp() {
  int64_t utc = eng::Clock::utcNowMillis();
  int offset = eng::Clock::utcOffsetMinutesAt(utc);
  eng::LocalDateTime t = eng::dateTimeFromMillis(eng::Clock::localMillisFromUtc(utc));
  int a = std::abs(offset);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}{}{:02}:{:02}", t.year, t.month,
                     t.day, t.hour, t.minute, t.second, t.millisecond, offset < 0 ? '-' : '+',
                     a / 60, a % 60);
}

}  // namespace

void AnalyticsLog::setFile(std::filesystem::path file) {
  std::lock_guard lock(mutex);
  chosen = std::move(file);
}

std::filesystem::path AnalyticsLog::file() {
  std::lock_guard lock(mutex);
  // An empty path counts as unset, so setFile({}) restores the default.
  if (!chosen.empty()) return chosen;
  eng::Engine* engine = eng::Engine::current();
  if (!engine || engine->dataDir().empty()) return {};
  return engine->dataDir() / kFileName;
}

void AnalyticsLog::append(std::string_view service, std::string_view name,
                          const Attributes& attributes) {
  nlohmann::ordered_json line;
  line["service"] = service;
  line["name"] = name;
  // Without this, an event with no attributes would print null instead of {}.
  line["attributes"] = nlohmann::ordered_json::object();
  for (const auto& [k, v] : attributes) line["attributes"][k] = v;
  line["time"] = localTimestamp();
  // Indent -1 keeps the JSON on one line, and replace substitutes invalid UTF-8 where dump would
  // otherwise throw.
  std::string text =
      line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";

  // Must come before the lock below: file() takes the same non-recursive mutex.
  std::filesystem::path target = file();
  if (target.empty()) {
    eng::logError("analytics: no data directory; dropped {} event \"{}\"", service, name);
    return;
  }
  std::lock_guard lock(mutex);
  std::error_code ec;
  std::filesystem::create_directories(target.parent_path(), ec);
  // One write of the whole line with O_APPEND keeps lines whole even across processes.
  int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    eng::logError("analytics: could not append to {}: {}", target.string(), std::strerror(errno));
  }
  if (fd >= 0) ::close(fd);
}

}  // namespace sdk
