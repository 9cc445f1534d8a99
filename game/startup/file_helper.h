#pragma once
// Whole-file reads and writes of the caches. Failures never stop the game: a failed write is
// logged ("FileWrite: ...") and play goes on.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

class FileHelper {
 public:
  // The whole text, or none when the file does not exist or cannot be read (too large, not
  // a file: logged).
  static std::optional<std::string> readAllText(const std::filesystem::path& filePath);
  // Creates the file's directory, then replaces the file with the whole text (a crash leaves
  // the old file or the new one). False, and logged, on failure.
  static bool WriteAllText(const std::filesystem::path& filePath, std::string_view content);
  // Deletes the remote configuration cache, then the second cache file, where they exist.
  // The record already held stays in force.
  static void DeleteRemoteConfigCacheFile();
};
