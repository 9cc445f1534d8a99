/*
 * Records start, registration and custom events in the analytics log, and hands out one device id
 * kept in memory and in a file. One mutex guards the started flag and the id. Events are logged
 * whether or not start has run.
 */
#include "sdk/analytics/attribution.h"

#include <mutex>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/crypto/guid.h"
#include "engine/platform/files.h"

namespace sdk {
namespace {

std::mutex mutex;
bool isStarted = false;
std::string deviceId;

// Checks length and characters only, wherever the dashes stand. Upper-case hex or a trailing
// newline (37 characters) fails, and the caller then makes a new id.
bool plausibleId(const std::string& id) {
  if (id.size() != 36) return false;
  for (char c : id)
    if (!(c == '-' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

}  // namespace

void Attribution::start(std::string_view appKey, std::string_view channel) {
  {
    std::lock_guard lock(mutex);
    isStarted = true;
  }
  AnalyticsLog::append(
      kService, "start",
      {{"channel", std::string(channel)}, {"app_key_given", appKey.empty() ? "false" : "true"}});
}

bool Attribution::started() {
  std::lock_guard lock(mutex);
  return isStarted;
}

std::string Attribution::getDeviceId() {
  // Held across the file work too, so two threads asking first cannot each make an id.
  std::lock_guard lock(mutex);
  if (!deviceId.empty()) return deviceId;
  std::filesystem::path file;
  if (eng::Engine* engine = eng::Engine::current(); engine && !engine->dataDir().empty())
    file = engine->dataDir() / kDeviceIdFile;
  if (!file.empty()) {
    if (auto text = eng::readAllText(file, eng::InputKind::RemoteCache); text && plausibleId(*text))
      return deviceId = *text;
  }
  // Also replaces refused file text. Without a data directory, the id lives in memory only.
  deviceId = eng::crypto::randomGuid();
  if (!file.empty()) {
    if (auto status = eng::writeAllText(file, deviceId); !status)
      eng::logError("attribution: device id not kept: {}", status.error);
  }
  return deviceId;
}

void Attribution::setRegisterWithAccountID(std::string_view account) {
  AnalyticsLog::append(kService, "register", {{"account", std::string(account)}});
}

void Attribution::setEvent(std::string_view name) {
  AnalyticsLog::append(kService, name);
}

void Attribution::resetForTests() {
  std::lock_guard lock(mutex);
  isStarted = false;
  deviceId.clear();
}

}  // namespace sdk
