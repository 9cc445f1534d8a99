/*
 * Deletes either the remote configuration file or stored settings, and writes the outcome to the
 * log. The two settings commands return early when the delete call fails, so their success message
 * follows only a delete that reported true.
 */
#include "game/ui/cache_clear.h"

#include "engine/core/log.h"
#include "engine/platform/stored_settings.h"
#include "game/startup/file_helper.h"

void CacheClear::ClearCachesLevelData() {
  eng::logError("kvt 清除缓存远程配置数据成功!!");
  FileHelper::DeleteRemoteConfigCacheFile();
}

void CacheClear::ClearPref() {
  if (!eng::StoredSettings::current().deleteAll()) {
    eng::logError("kvt CacheClear: the stored settings could not be cleared");
    return;
  }
  eng::logError("kvt 清除缓存数据成功!!");
}

void CacheClear::ClearLevelPref() {
  if (!eng::StoredSettings::current().deleteKey("currentLevelCache")) {
    eng::logError("kvt CacheClear: \"currentLevelCache\" could not be deleted");
    return;
  }
  eng::logError("kvt 清除关卡缓存数据成功!!");
}
