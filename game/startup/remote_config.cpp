/*
 * Keeps one configuration record for the process, filled from the cached file, a downloaded text
 * or the built-in defaults. Instance() loads the cache on first use through init(), and
 * setInstance() puts a new record in its place. Cache and download both pass through parse(), so
 * the same rules apply to them.
 */
#include "game/startup/remote_config.h"

#include <memory>

#include "engine/core/log.h"
#include "engine/platform/guarded_read.h"
#include "engine/platform/json_record.h"
#include "game/startup/path_helper.h"

namespace {

std::unique_ptr<RemoteConfig>& held() {
  static std::unique_ptr<RemoteConfig> record;
  return record;
}

}  // namespace

const std::vector<int>& RemoteConfig::defaultLevelOrder() {
  // Scenes 14 and 49 are not in the default order.
  static const std::vector<int> order = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                         15, 16, 17, 18, 22, 23, 24, 25, 20, 26, 27, 21, 28,
                                         29, 30, 31, 19, 34, 53, 35, 37, 39, 45, 46, 50, 47,
                                         48, 51, 52, 32, 41, 33, 38, 43, 36, 44, 42, 40, 54};
  return order;
}

const std::vector<int>& RemoteConfig::defaultBonusOrder() {
  static const std::vector<int> order = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  return order;
}

std::optional<RemoteConfig> RemoteConfig::parse(std::string_view text, std::string_view source) {
  nlohmann::json json;
  if (auto err = eng::parseJson(text, std::string(source), json)) {
    eng::logError("kvt RemoteConfig: {}", err->message());
    return std::nullopt;
  }
  RemoteConfig config;
  std::vector<std::string> errors;
  bool ok = eng::readRecord(json, config, &errors);
  for (const auto& e : errors) eng::logError("kvt RemoteConfig {}: {}", source, e);
  // Field errors alone do not drop the record; only a false result from readRecord does.
  if (!ok) return std::nullopt;
  return config;
}

void RemoteConfig::init() {
  const auto& file = PathHelper::CACHE_REMOTE_CONFIG_FILE();
  std::optional<RemoteConfig> cached;
  std::string text;
  if (auto err = eng::readInputFile(file, eng::InputKind::RemoteCache, text)) {
    if (err->code != eng::ReadError::Code::Missing)
      eng::logError("kvt RemoteConfig: {}", err->message());
  } else {
    cached = parse(text, file.string());
  }
  // A record is held whatever happened above, so Instance() can dereference it and a bad cache is
  // not read again on each use.
  held() = std::make_unique<RemoteConfig>(cached ? std::move(*cached) : RemoteConfig{});
}

RemoteConfig& RemoteConfig::Instance() {
  if (!held()) init();
  return *held();
}

void RemoteConfig::setInstance(RemoteConfig config) {
  // Destroys the previous record, so a reference from an earlier Instance() call must not be used
  // afterwards.
  held() = std::make_unique<RemoteConfig>(std::move(config));
}

void RemoteConfig::resetForTests() {
  held().reset();
}

std::vector<int> RemoteConfig::getLevelOrder() {
  // Fills the record itself, so later readers of levelOrder see the default too. The caller gets a
  // copy and can change it freely.
  if (levelOrder.empty()) levelOrder = defaultLevelOrder();
  return levelOrder;
}

std::vector<int> RemoteConfig::getBonusOrder() {
  // An empty bonusOrder likewise becomes 1 to 9 in the record.
  if (bonusOrder.empty()) bonusOrder = defaultBonusOrder();
  return bonusOrder;
}
