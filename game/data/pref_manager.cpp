/*
 * Reads and writes the player's saved progress, purchases and options as single values in the
 * current settings store. No copy is kept here, so each getter reads the store again and supplies
 * the default for a missing key. Setters for coins, brushes, music and sound also publish a
 * message, after writing, so that subscribers who read back find the new value. The two
 * owned-brush lists are each one text of ids joined by dots.
 */
#include "game/data/pref_manager.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/platform/stored_settings.h"
#include "game/data/util.h"
#include "game/ui/message_manager.h"

namespace {

// The stored keys, spelled as the data on players' devices spells them.
constexpr const char* kCurrentLevel = "current_level";
constexpr const char* kCurrentBonusLevel = "currentBonuslevel";
constexpr const char* kCoin = "coin";
constexpr const char* kUnlockedBrushes = "unlockedBrushes";
constexpr const char* kUnlockedProgressBrushes = "unlockedProgressBrushes";
constexpr const char* kCurrentBrush = "current_brush";
constexpr const char* kProgressManIndex = "progressManIndex";
constexpr const char* kProgressManValue = "progressManValue";
constexpr const char* kHandScaleUnlocked = "handScaleUnlocked";
constexpr const char* kHandIceUnlocked = "handIceUnlocked";
constexpr const char* kHandDrawUnlocked = "handDrawUnlocked";
constexpr const char* kIAPPackPurchased = "IAPPackPurchased";
constexpr const char* kFreeGiftClaimTime = "FreeGiftClaimTime";
constexpr const char* kFreeGiftFirstClaimed = "FreeGiftFirstClaimed";
// Holds a value from GetCurrentTimeInDays, as does the promotion time below, while the claim time
// above comes from GetCurrentTime; the two kinds must not be compared.
constexpr const char* kUserInstallTime = "UserInstallTime";
constexpr const char* kLastPromotionShowTime = "LastPromotionShowTime";
constexpr const char* kVibrateEnable = "VibrateEnable";
constexpr const char* kNotificationEnable = "NotificationEnable";
constexpr const char* kBgMusiceEnable = "BgMusiceEnable";
constexpr const char* kSoundEnable = "SoundEnable";
constexpr const char* kLocalizationLan = "Localization_lan";

// The default for the current brush and for both owned lists, so a new player owns "1" in each.
constexpr const char* kFirstBrush = "1";

eng::StoredSettings& store() {
  return eng::StoredSettings::current();
}

void setFlag(const char* key, bool on) {
  store().setInt(key, on ? 1 : 0);
}
// Just a stored 1 reads as on, so def must be 1 for an option that starts on.
bool flag(const char* key, int def) {
  return store().getInt(key, def) == 1;
}

void publish(MessageManager::Event e) {
  MessageManager::instance().Publish(e);
}

// Adds "9" to "1" to give "1.9". An id already present changes nothing and publishes nothing.
void addToIdList(const char* key, const std::string& id) {
  // A dot would split the id into others when the list is read back.
  if (id.find('.') != std::string::npos) {
    eng::logError("kvt PrefManager: brush id \"{}\" contains a dot; not added to {}", id, key);
    return;
  }
  // With nothing stored yet this yields "1", so the first unlock also writes the starting brush
  // into the list.
  std::string stored = store().getString(key, kFirstBrush);
  auto ids = PrefManager::splitIdList(stored);
  if (std::find(ids.begin(), ids.end(), id) != ids.end()) return;
  store().setString(key, stored + "." + id);
  publish(MessageManager::Event::BRUSH_UNLOCKED);
}

}  // namespace

// Keeps order and empty parts: "1.9.12" gives three ids, a trailing dot adds an empty one, and the
// result has at least one element.
std::vector<std::string> PrefManager::splitIdList(const std::string& stored) {
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    size_t dot = stored.find('.', start);
    // Without a further dot, npos minus start is still larger than what remains, so substr returns
    // the whole tail: from start 4, "1.9.12" gives "12".
    out.push_back(stored.substr(start, dot - start));
    if (dot == std::string::npos) break;
    // After a trailing dot start equals the length, which substr accepts, returning an empty text.
    start = dot + 1;
  }
  return out;
}

void PrefManager::setVibrateEnable(bool on) {
  setFlag(kVibrateEnable, on);
}
bool PrefManager::isVibrateEnable() {
  // Vibration and notifications are on until switched off; music and sound below are off until
  // switched on.
  return flag(kVibrateEnable, 1);
}
void PrefManager::setNotificationEnable(bool on) {
  setFlag(kNotificationEnable, on);
}
bool PrefManager::isNotificationEnable() {
  return flag(kNotificationEnable, 1);
}

void PrefManager::setBgMusiceEnable(bool on) {
  setFlag(kBgMusiceEnable, on);
  publish(MessageManager::Event::MUSIC_STATUS_CHANGE);
}
bool PrefManager::isBgMusiceEnable() {
  return flag(kBgMusiceEnable, 0);
}

void PrefManager::setSoundEnable(bool enable) {
  setFlag(kSoundEnable, enable);
  publish(MessageManager::Event::SOUND_STATUS_CHANGE);
}
// The one flag read as "not 0" rather than "is 1".
bool PrefManager::isSoundEnable() {
  return store().getInt(kSoundEnable, 0) != 0;
}

void PrefManager::setLocalization(const std::string& lan) {
  store().setString(kLocalizationLan, lan);
}
std::string PrefManager::getLocalizetion() {
  return store().getString(kLocalizationLan, "");
}

int PrefManager::getCurrentLevel() {
  return store().getInt(kCurrentLevel, 0);
}
void PrefManager::setCurrentLevel(int level) {
  store().setInt(kCurrentLevel, level);
}
int PrefManager::getCurrentBonusLevel() {
  return store().getInt(kCurrentBonusLevel, 0);
}
void PrefManager::setCurrentBonusLevel(int level) {
  store().setInt(kCurrentBonusLevel, level);
}

// The hand unlocks go one way: no function here writes 0 back.
void PrefManager::setHandScaleUnlock() {
  store().setInt(kHandScaleUnlocked, 1);
}
bool PrefManager::isHandScaleUnlocked() {
  return flag(kHandScaleUnlocked, 0);
}
void PrefManager::setHandIceUnlock() {
  store().setInt(kHandIceUnlocked, 1);
}
bool PrefManager::isHandIceUnlocked() {
  return flag(kHandIceUnlocked, 0);
}
void PrefManager::setHandDrawUnlock() {
  store().setInt(kHandDrawUnlocked, 1);
}
bool PrefManager::isHandDrawUnlocked() {
  return flag(kHandDrawUnlocked, 0);
}

int PrefManager::getcoin() {
  return store().getInt(kCoin, 0);
}
// Stores the number as given; keeping it within the int range is up to the caller, as CoinManager
// does. The update is published even when the balance is unchanged.
void PrefManager::setcoin(int coin) {
  store().setInt(kCoin, coin);
  publish(MessageManager::Event::COIN_UPDATE);
}

std::string PrefManager::getCurrentBrush() {
  return store().getString(kCurrentBrush, kFirstBrush);
}
// Does not look at the owned lists, so choosing an owned brush is up to the caller.
void PrefManager::setCurrentBrush(const std::string& ID) {
  store().setString(kCurrentBrush, ID);
  publish(MessageManager::Event::BRUSH_CHANGE);
}

void PrefManager::unlockBrush(const std::string& id) {
  addToIdList(kUnlockedBrushes, id);
}
std::vector<std::string> PrefManager::getUnlockedBrush() {
  return splitIdList(store().getString(kUnlockedBrushes, kFirstBrush));
}
// Publishes the same BRUSH_UNLOCKED event as unlockBrush, and the event does not tell which list
// grew.
void PrefManager::unlockProgressBrush(const std::string& id) {
  addToIdList(kUnlockedProgressBrushes, id);
}
std::vector<std::string> PrefManager::getUnlockedProgressBrush() {
  return splitIdList(store().getString(kUnlockedProgressBrushes, kFirstBrush));
}

int PrefManager::getProgressManIndex() {
  return store().getInt(kProgressManIndex, 0);
}
// Unlike coins and brushes, the progress index and value change without a message, so a view
// showing them has to read them again itself.
void PrefManager::setProgressManIndex(int index) {
  store().setInt(kProgressManIndex, index);
}
float PrefManager::getProgressManValue() {
  return store().getFloat(kProgressManValue, 0.0f);
}
void PrefManager::setProgressManValue(float value) {
  store().setFloat(kProgressManValue, value);
}

void PrefManager::setIAPPackPurchased() {
  store().setInt(kIAPPackPurchased, 1);
}
bool PrefManager::isIAPPackPurchased() {
  return flag(kIAPPackPurchased, 0);
}

void PrefManager::setFreeGiftClaimTime() {
  store().setInt(kFreeGiftClaimTime, Util::GetCurrentTime());
}
int PrefManager::getFreeGiftClaimTime() {
  // The 0 of a player who never claimed makes the elapsed time the whole clock reading, so the
  // gift is ready once that reading reaches 86400.
  return store().getInt(kFreeGiftClaimTime, 0);
}
void PrefManager::setFreeGiftFirstClaimed() {
  store().setInt(kFreeGiftFirstClaimed, 1);
}
bool PrefManager::isFreeGiftFirstClaimed() {
  return flag(kFreeGiftFirstClaimed, 0);
}

// Overwrites any earlier day, so calling it again moves the install day forward.
void PrefManager::setUserInstallTime() {
  store().setInt(kUserInstallTime, Util::GetCurrentTimeInDays());
}
int PrefManager::getUserInstallTime() {
  // With nothing stored it answers today without saving it, so the install day keeps moving until
  // setUserInstallTime runs.
  return store().getInt(kUserInstallTime, Util::GetCurrentTimeInDays());
}
void PrefManager::setLastPromotionShowTime() {
  store().setInt(kLastPromotionShowTime, Util::GetCurrentTimeInDays());
}
int PrefManager::getLastPromotionShowTime() {
  // Here the default is 0 rather than today, so a promotion never shown looks long past.
  return store().getInt(kLastPromotionShowTime, 0);
}
