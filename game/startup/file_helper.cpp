#include "game/startup/file_helper.h"

#include "engine/core/log.h"
#include "engine/platform/files.h"
#include "game/startup/path_helper.h"

std::optional<std::string> FileHelper::readAllText(const std::filesystem::path& filePath) {
  return eng::readAllText(filePath);
}

bool FileHelper::WriteAllText(const std::filesystem::path& filePath, std::string_view content) {
  eng::FileStatus status = eng::writeAllText(filePath, content);
  if (!status) eng::logError("kvt FileWrite: {}", status.error);
  return status.ok();
}

void FileHelper::DeleteRemoteConfigCacheFile() {
  eng::deleteFile(PathHelper::CACHE_REMOTE_CONFIG_FILE());
  eng::deleteFile(PathHelper::CACHE_WEAPON_REMOTE_CONFIG_FILE());
}
