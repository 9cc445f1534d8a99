/*
 * Wraps the engine's file calls for the caches, turning their error results into a log line and an
 * empty or false return that callers can simply test.
 */
#include "game/startup/file_helper.h"

#include "engine/core/log.h"
#include "engine/platform/files.h"
#include "engine/platform/guarded_read.h"
#include "game/startup/path_helper.h"

std::optional<std::string> FileHelper::readAllText(const std::filesystem::path& filePath) {
  std::string text;
  if (auto e = eng::readInputFile(filePath, eng::InputKind::RemoteCache, text)) {
    // A missing file is normal before the first download has been cached, so it gives none without
    // a log line.
    if (e->code != eng::ReadError::Code::Missing) eng::logError("kvt FileRead: {}", e->message());
    return std::nullopt;
  }
  return text;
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
