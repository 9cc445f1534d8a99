#include "game/monetisation/ads_manager.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/stored_settings.h"
#include "game/data/pref_manager.h"
#include "game/startup/remote_config.h"

eng::Ref<AdsManager> AdsManager::instance_;

AdsManager* AdsManager::Instance() {
  if (AdsManager* live = instance_.get()) return live;
  eng::Engine* engine = eng::Engine::current();
  if (!engine) return nullptr;
  eng::GameObject* go = engine->createObject("AdsManager");
  go->dontDestroyOnLoad();
  AdsManager* ads = go->addComponent<AdsManager>();
  instance_.reset(ads);
  return ads;
}

void AdsManager::awake() {
  instance_.reset(this);
}

void AdsManager::onDestroy() {
  if (instance_.raw() == this) instance_.reset();
}

void AdsManager::setAdsRemoved() {
  eng::StoredSettings::current().setInt(kAdsRemovedKey, 1);
}

bool AdsManager::isAdsRemoved() {
  return eng::StoredSettings::current().getInt(kAdsRemovedKey, 0) == 1;
}

bool AdsManager::showInterstitial(const std::string& from) {
  const RemoteConfig& rc = RemoteConfig::Instance();
  if (isAdsRemoved() || rc.is_interstitial_open == 0 || !adsEnabled) return false;
  if (PrefManager::getCurrentLevel() < rc.interstitial_level_show) return false;
  const float elapsed =
      static_cast<float>(engine().time().realtimeSinceStartup()) - lastInterstitialShowTime;
  if (elapsed < rc.interstitial_time_interval && levelTimes < rc.interstitial_level_interval)
    return false;
  // Nothing is ever ready without an ad network, so a passing request only asks for a load.
  (void)from;
  loadInterstitial();
  return false;
}

bool AdsManager::isInterstitialReady() const {
  // No ad network yet: nothing is ever loaded.
  return false;
}

void AdsManager::loadInterstitial() {
  if (isAdsRemoved()) {
    eng::logError("kvt 购买了去广告，不加载插页");
    return;
  }
  const RemoteConfig& rc = RemoteConfig::Instance();
  if (rc.is_interstitial_open == 0 || !adsEnabled || isInterstitialReady()) return;
  if (PrefManager::getCurrentLevel() < rc.interstitial_level_show - 1) {
    eng::logError("kvt 未达到关卡要求，不加载插页");
    return;
  }
  ++interstitialLoadRequests;
}

bool AdsManager::isRewardVideoReady() const {
  // No ad network yet: rewarded videos are never ready.
  return false;
}

void AdsManager::loadRewardVideo() {}

bool AdsManager::showRewardVideo(const std::string& from) {
  const RemoteConfig& rc = RemoteConfig::Instance();
  if (rc.is_rewardvideo_open == 0 || !adsEnabled || !isRewardVideoReady()) return false;
  videoFrom = from;
  return false;
}

bool AdsManager::isbannerEnabled() const {
  const RemoteConfig& rc = RemoteConfig::Instance();
  return !isAdsRemoved() && rc.is_banner_open != 0 && adsEnabled &&
         PrefManager::getCurrentLevel() >= rc.banner_show_level - 1;
}

void AdsManager::showBanner() {
  if (isbannerEnabled()) ++bannerRequests;
}
