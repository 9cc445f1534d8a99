#pragma once
// Three commands that wipe stored data, for developers; the game never calls them. The app
// runs them with --clear-cache pref|remote|level.
class CacheClear {
 public:
  // The cached remote configuration.
  static void ClearCachesLevelData();
  // Every stored key: the next start is a new install.
  static void ClearPref();
  // The key "currentLevelCache" only.
  static void ClearLevelPref();
};
