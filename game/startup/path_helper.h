#pragma once
// Where the caches live, below the app's persistent data directory. Computed on first use
// from the running engine's data directory.
#include <filesystem>

class PathHelper {
 public:
  static const std::filesystem::path& CACHE_ROOT_DIRECTORY();
  static const std::filesystem::path& CACHE_DATA_DIRECTORY();  // <root>/data
  // The last remote configuration received, byte for byte.
  static const std::filesystem::path& CACHE_REMOTE_CONFIG_FILE();  // <data>/remote.data
  // Written and read by nothing; only the cache-clearing command deletes it.
  static const std::filesystem::path& CACHE_WEAPON_REMOTE_CONFIG_FILE();

  // Computes the paths again at the next use (tests, another data directory).
  static void reset();
};
