// Stored-settings values: each input line is a --pref assignment ("KEY=VALUE", or
// "KEY:int=", "KEY:float=", "KEY:string="); then the game reads what is stored.
#include "engine/platform/stored_settings.h"
#include "fuzz/fuzz_support.h"
#include "game/data/pref_manager.h"

// Each input gets a fresh in-memory store, so assignments from one input do not reach the next.
// The text is assigned line by line, and then the getters run with their results ignored.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (fuzz::quietLogs(), true);
  (void)quiet;
  auto store = std::shared_ptr<eng::StoredSettings>(eng::StoredSettings::openInMemory());
  // The getters take no store argument, so this one has to be made current before they run.
  eng::StoredSettings::setCurrent(store);
  std::string_view text = fuzz::asText(data, size);
  while (!text.empty()) {
    size_t nl = text.find('\n');
    store->assign(text.substr(0, nl));
    // "A=1\nB=2" leaves "B=2", then an empty view that ends the loop; a final newline adds no
    // extra blank line.
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
  }
  (void)PrefManager::getCurrentLevel();
  (void)PrefManager::getCurrentBonusLevel();
  (void)PrefManager::getcoin();
  (void)PrefManager::getCurrentBrush();
  (void)PrefManager::getUnlockedBrush();
  (void)PrefManager::getUnlockedProgressBrush();
  (void)PrefManager::getProgressManIndex();
  (void)PrefManager::getProgressManValue();
  (void)PrefManager::getFreeGiftClaimTime();
  (void)PrefManager::getUserInstallTime();
  (void)PrefManager::getLastPromotionShowTime();
  (void)PrefManager::getLocalizetion();
  (void)PrefManager::isHandScaleUnlocked();
  (void)PrefManager::isVibrateEnable();
  return 0;
}
