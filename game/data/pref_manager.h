#pragma once
// Every stored key of the player's progress and settings: its type, default and encoding.
// Nothing is cached: each getter reads the process-wide stored settings and each setter
// writes them at once. The music, sound, coin and brush setters then announce the change on
// the message bus, synchronously, so a listener that reads the value back sees the new one.
//
// Flags are the integers 1 and 0; day and second counts are on the local clock (Util).
// Main thread only.
#include <string>
#include <vector>

class PrefManager {
 public:
  // Settings.
  static void setVibrateEnable(bool on);
  static bool isVibrateEnable();
  static void setNotificationEnable(bool on);
  static bool isNotificationEnable();
  static void setBgMusiceEnable(bool on);  // publishes MUSIC_STATUS_CHANGE
  static bool isBgMusiceEnable();
  static void setSoundEnable(bool enable);  // publishes SOUND_STATUS_CHANGE
  static bool isSoundEnable();
  static void setLocalization(const std::string& lan);
  static std::string getLocalizetion();

  // Progress.
  static int getCurrentLevel();
  static void setCurrentLevel(int level);
  static int getCurrentBonusLevel();
  static void setCurrentBonusLevel(int level);
  static void setHandScaleUnlock();
  static bool isHandScaleUnlocked();
  static void setHandIceUnlock();
  static bool isHandIceUnlocked();
  static void setHandDrawUnlock();
  static bool isHandDrawUnlocked();

  // Economy and skins.
  static int getcoin();
  static void setcoin(int coin);  // publishes COIN_UPDATE, also for an unchanged value
  static std::string getCurrentBrush();
  static void setCurrentBrush(const std::string& ID);  // publishes BRUSH_CHANGE
  // Adds the id to the owned list unless it is there; publishes BRUSH_UNLOCKED when it adds.
  static void unlockBrush(const std::string& id);
  static std::vector<std::string> getUnlockedBrush();
  static int getProgressManIndex();
  static void setProgressManIndex(int index);
  static float getProgressManValue();
  static void setProgressManValue(float value);
  static void unlockProgressBrush(const std::string& id);
  static std::vector<std::string> getUnlockedProgressBrush();

  // Purchases and timers.
  static void setIAPPackPurchased();
  static bool isIAPPackPurchased();
  static void setFreeGiftClaimTime();  // now, in local seconds
  static int getFreeGiftClaimTime();
  static void setFreeGiftFirstClaimed();
  static bool isFreeGiftFirstClaimed();
  static void setUserInstallTime();  // today, in local days
  static int getUserInstallTime();   // today while nothing is stored
  static void setLastPromotionShowTime();
  static int getLastPromotionShowTime();

  // The id lists' encoding: the ids joined by ".", split back with empty pieces kept.
  static std::vector<std::string> splitIdList(const std::string& stored);
};
