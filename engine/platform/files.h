#pragma once
// Whole-file text access and the app's persistent data directory.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/platform/guarded_read.h"

namespace eng {

class Settings;

// Empty error: success. Otherwise the message names the file and the reason.
struct FileStatus {
  std::string error;
  bool ok() const { return error.empty(); }
  explicit operator bool() const { return ok(); }
};

// A regular file (after following links).
bool fileExists(const std::filesystem::path& file);
// The whole file, bytes as they are, through the guarded reader with the limit of `kind`;
// nullopt when it is missing, not a file, too large or unreadable.
std::optional<std::string> readAllText(const std::filesystem::path& file,
                                       InputKind kind = InputKind::Content);
// Replaces the file's content, creating missing directories. The text goes to a temporary
// file beside it that is flushed to disk and renamed over the target, so a crash leaves
// either the old file or the new one, never half of one.
FileStatus writeAllText(const std::filesystem::path& file, std::string_view text);
// True when a file was there and is gone; directories are left alone.
bool deleteFile(const std::filesystem::path& file);

// Reads an environment variable; nullptr or empty means unset.
using EnvLookup = std::function<const char*(const char*)>;
// The persistent data directory, absolute: `commandLine` if not empty, else the setting
// "data.dir" if not empty, else $XDG_DATA_HOME/<folder> or ~/.local/share/<folder>, where
// <folder> is the setting "data.folder". Not created here; writeAllText creates it.
std::filesystem::path resolveDataDirectory(const std::filesystem::path& commandLine,
                                           const Settings& settings,
                                           const EnvLookup& env = nullptr);

}  // namespace eng
