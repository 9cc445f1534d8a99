#pragma once
// Maps the stored level index onto a level scene through the level order of the remote
// configuration, and leaves for it. The index keeps growing past the end of the order; the
// scenes then repeat from the start while the displayed number keeps counting.
#include <string>

class LevelManager {
 public:
  // Kept for bonus scheduling; no rule uses them yet.
  static constexpr int bonusStartLevel = 8;
  static constexpr int bonusLevelInterval = 5;

  static LevelManager& Instance();

  // Leaves the current scene, behind the scene cover, for the level at the stored index.
  // `checkBonus` does not change the choice yet: bonus scenes are never chosen here.
  void goToCurrentLevel(bool checkBonus);
  bool isBonusLevel() const { return false; }

  // "Level" + order[index mod length]. A negative index (only a debug entry can store one)
  // is read as 0, and logged.
  static std::string sceneNameForIndex(int index);
  // The scene of the stored index; the game start loads it directly.
  static std::string currentLevelSceneName();
  // `scene` when the running engine ships it; otherwise a logged content error and Level1,
  // which always ships (a remote order may name a scene this build lacks, even its first).
  static std::string playableScene(const std::string& scene);
  static constexpr const char* kFallbackScene = "Level1";

 private:
  LevelManager() = default;
};
