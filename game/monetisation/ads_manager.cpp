/*
 * Stands between the game and one ad controller: requests pass the remote settings and other gates
 * before they reach it, and its callbacks return as game events. Showing a full-screen ad saves
 * the time scale, sets it to 0 and pauses the music; the matching close handler undoes this.
 * Controller callbacks may arrive on another thread, so they only touch guarded state and post the
 * rest to the dispatcher. A reward is noted when the video completes but announced only after its
 * close.
 */
#include "game/monetisation/ads_manager.h"

#include "engine/core/dispatcher.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/settings.h"
#include "engine/platform/stored_settings.h"
#include "game/audio/sound_manager.h"
#include "game/data/pref_manager.h"
#include "game/monetisation/ads_controller_base.h"
#include "game/startup/analytics_imp.h"
#include "game/startup/remote_config.h"
#include "sdk/analytics/attribution.h"
#include "sdk/analytics/game_analytics.h"

eng::Ref<AdsManager> AdsManager::instance_;

AdsManager* AdsManager::Instance() {
  // The live manager is returned first, so the persistent object is created only when there is
  // none.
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
  // Kept as a pointer so that handlers on the network's thread can post without going through
  // engine(). It must be set before setController, after which callbacks can arrive.
  dispatcher_ = &engine().dispatcher();
  setController(AdsControllerBase::getAdsController());
}

// Handlers leave the old controller before joining the new one, so passing the same controller
// twice does not subscribe them twice; null just detaches. The two lists must stay in step. The
// controller is held by plain pointer, so it has to outlive its use here.
void AdsManager::setController(AdsControllerBase* controller) {
  if (AdsControllerBase* c = adsController) {
    c->onInterstitialClosed.remove(this, &AdsManager::onInterstitialClose1);
    c->onRewardVideoComplete.remove(this, &AdsManager::onRewardVideoComplete1);
    c->onRewardVideoClose.remove(this, &AdsManager::onRewardVideoClose1);
    c->onRewardVideoLoaded.remove(this, &AdsManager::onRewardVideoLoaded1);
    c->onNativeAdLoaded.remove(this, &AdsManager::onNativeAdsLoaded1);
    c->onInterstitialClick.remove(this, &AdsManager::onInterstitialClick1);
    c->onRewardVideoClick.remove(this, &AdsManager::onRewardVideoClick1);
  }
  adsController = controller;
  if (AdsControllerBase* c = adsController) {
    c->onInterstitialClosed.add(this, &AdsManager::onInterstitialClose1);
    c->onRewardVideoComplete.add(this, &AdsManager::onRewardVideoComplete1);
    c->onRewardVideoClose.add(this, &AdsManager::onRewardVideoClose1);
    c->onRewardVideoLoaded.add(this, &AdsManager::onRewardVideoLoaded1);
    c->onNativeAdLoaded.add(this, &AdsManager::onNativeAdsLoaded1);
    c->onInterstitialClick.add(this, &AdsManager::onInterstitialClick1);
    c->onRewardVideoClick.add(this, &AdsManager::onRewardVideoClick1);
  }
}

void AdsManager::onDestroy() {
  // The comparison keeps a manager that is no longer the registered one from clearing the
  // reference to another.
  if (instance_.raw() == this) instance_.reset();
}

void AdsManager::setAdsRemoved() {
  eng::StoredSettings::current().setInt(kAdsRemovedKey, 1);
}

bool AdsManager::isAdsRemoved() {
  return eng::StoredSettings::current().getInt(kAdsRemovedKey, 0) == 1;
}

// A "not ready" answer can also mean that the kind of ad is switched off; the load methods test
// the switches again, so calling them is then harmless.
void AdsManager::check() {
  if (!isRewardVideoReady()) loadRewardVideo();
  if (!isInterstitialReady()) loadInterstitial();
  if (!isNativeAdReady()) loadNativeAd();
  showBanner();
}

// --- Interstitials ---

bool AdsManager::showInterstitial(const std::string& from) {
  const RemoteConfig& rc = RemoteConfig::Instance();
  if (isAdsRemoved() || rc.is_interstitial_open == 0 || !adsEnabled) return false;
  if (PrefManager::getCurrentLevel() < rc.interstitial_level_show) return false;
  const float elapsed =
      static_cast<float>(engine().time().realtimeSinceStartup()) - lastInterstitialShowTime;
  // Either rule alone lets the ad through. With intervals of 60 seconds and 3 levels, 40 seconds
  // and 2 wins refuse it, while 40 seconds and 3 wins, or 60 seconds and none, allow it. Before
  // the first interstitial the time counts from startup.
  if (elapsed < rc.interstitial_time_interval && levelTimes < rc.interstitial_level_interval)
    return false;
  if (adsController && adsController->isInterstitialReady()) {
    realShowInterstitial(from);
    return true;
  }
  // Nothing to show now, so a load is requested for a later call, and the caller carries on
  // without an ad.
  loadInterstitial();
  return false;
}

void AdsManager::realShowInterstitial(const std::string& from) {
  levelTimes = 0;
  if (SoundManager* sound = SoundManager::Instance()) sound->pauseBg();
  // Must be read before the scale becomes 0, or closing the ad would restore 0 and leave the game
  // frozen.
  TimeScalePre = engine().time().timeScale();
  engine().time().setTimeScale(0);
  onShowAds();
  if (adsController) adsController->showInterstitial();
  sdk::GameAnalytics::addAdEvent(sdk::GameAnalytics::AdAction::Show,
                                 sdk::GameAnalytics::AdType::Interstitial,
                                 engine().settings().getString("ads.network_name"), "Interstitial");
  AnalyticsImp::LogAppEvent("AD_Show_Interstitial", {{"source", from}});
}

// Ignores the remove-ads pack, the level and the pacing, so true does not promise that
// showInterstitial will show one.
bool AdsManager::isInterstitialReady() const {
  return adsEnabled && RemoteConfig::Instance().is_interstitial_open != 0 && adsController &&
         adsController->isInterstitialReady();
}

void AdsManager::loadInterstitial() {
  if (isAdsRemoved()) {
    eng::logError("kvt 购买了去广告，不加载插页");
    return;
  }
  const RemoteConfig& rc = RemoteConfig::Instance();
  if (rc.is_interstitial_open == 0 || !adsEnabled || isInterstitialReady()) return;
  // Loading opens one level before showing: with interstitial_level_show at 5, loads start at
  // level 4 and ads at level 5.
  if (PrefManager::getCurrentLevel() < rc.interstitial_level_show - 1) {
    eng::logError("kvt 未达到关卡要求，不加载插页");
    return;
  }
  if (adsController) adsController->loadInterstitial();
}

// --- Rewarded videos ---

bool AdsManager::isRewardVideoReady() const {
  return RemoteConfig::Instance().is_rewardvideo_open != 0 && adsEnabled && adsController &&
         adsController->isRewardVideoReady();
}

void AdsManager::loadRewardVideo() {
  if (RemoteConfig::Instance().is_rewardvideo_open != 0 && adsEnabled && !isRewardVideoReady() &&
      adsController)
    adsController->loadRewardedVideo();
}

// Neither pacing nor the remove-ads pack is consulted, so buyers of the pack can still watch
// rewarded videos.
bool AdsManager::showRewardVideo(const std::string& from) {
  if (RemoteConfig::Instance().is_rewardvideo_open == 0 || !adsEnabled || !adsController ||
      !adsController->isRewardVideoReady())
    return false;
  if (SoundManager* sound = SoundManager::Instance()) sound->pauseBg();
  {
    // The placement is stored before the video starts, because the close callback reads it and may
    // come from another thread.
    std::lock_guard lock(fromMutex_);
    videoFrom = from;
  }
  adsController->showRewardVideo();
  TimeScalePre = engine().time().timeScale();
  engine().time().setTimeScale(0);
  onShowAds();
  sdk::GameAnalytics::addAdEvent(sdk::GameAnalytics::AdAction::Show,
                                 sdk::GameAnalytics::AdType::RewardedVideo,
                                 engine().settings().getString("ads.network_name"), from);
  AnalyticsImp::LogAppEvent("AD_Show_RewardVideo", {{"source", from}});
  return true;
}

// --- Banner and native ---

bool AdsManager::isbannerEnabled() const {
  const RemoteConfig& rc = RemoteConfig::Instance();
  // The "- 1" admits the banner one level early: a banner_show_level of 3 allows it from level 2.
  return !isAdsRemoved() && rc.is_banner_open != 0 && adsEnabled &&
         PrefManager::getCurrentLevel() >= rc.banner_show_level - 1;
}

void AdsManager::showBanner() {
  if (isbannerEnabled() && adsController) adsController->showBanner();
}

void AdsManager::setBannerVisibility(bool visible) {
  if (isbannerEnabled() && adsController) adsController->setBannerVisibility(visible);
}

void AdsManager::removeBanner() {
  if (isbannerEnabled() && adsController) adsController->removeBanner();
}

bool AdsManager::isNativeAdReady() const {
  return RemoteConfig::Instance().is_native_open != 0 && adsController &&
         adsController->isNativeAdReady();
}

void AdsManager::loadNativeAd() {
  if (RemoteConfig::Instance().is_native_open != 0 && adsController) adsController->loadNativeAd();
}

void AdsManager::showNativeAd(int rootY) {
  if (RemoteConfig::Instance().is_native_open != 0 && adsController)
    adsController->showNativeAd(rootY);
}

void AdsManager::dismissNativeAd() {
  if (RemoteConfig::Instance().is_native_open != 0 && adsController)
    adsController->dismissNativeAd();
}

// --- Counting shown ads ---

void AdsManager::onShowAds() {
  const RemoteConfig& rc = RemoteConfig::Instance();
  // This counter lives in memory and restarts after each event: with a count of 3, the third and
  // sixth ads send event_1. The second count below is kept in stored settings and so adds up
  // across runs.
  if (++showAdsCount >= rc.ads_show_event_count) {
    showAdsCount = 0;
    sdk::Attribution::setEvent("event_1");
  }
  auto& store = eng::StoredSettings::current();
  const int shown = store.getInt(kAdsShowEvent2Key, 0) + 1;
  store.setInt(kAdsShowEvent2Key, shown);
  if (shown >= rc.ads_show_event2_count) sdk::Attribution::setEvent("event_2");
}

// --- Controller callbacks: only `rewarded` changes off the main thread ---

void AdsManager::onInterstitialClose1() {
  eng::Ref<AdsManager> self(this);
  // The task holds a Ref instead of a plain this, as the manager may be destroyed before the task
  // runs.
  dispatcher_->post([self] {
    AdsManager* m = self.get();
    if (!m) return;
    // Listeners run while time is still stopped, and a time scale they set is overwritten by the
    // saved one below.
    m->onInterstitialClose.raise();
    if (SoundManager* sound = SoundManager::Instance()) sound->resumeBg();
    m->engine().time().setTimeScale(m->TimeScalePre);
    // Taken at the close, so the time an ad spends on screen does not count towards the next
    // interval.
    m->lastInterstitialShowTime = static_cast<float>(m->engine().time().realtimeSinceStartup());
  });
}

void AdsManager::onRewardVideoComplete1() {
  // Only notes the reward; the close handler announces it, so this callback has to come before the
  // close.
  rewarded = true;
}

void AdsManager::onRewardVideoClose1() {
  std::string from;
  {
    std::lock_guard lock(fromMutex_);
    // Copied now under the lock, so a later video's placement cannot change what these posted
    // tasks report.
    from = videoFrom;
  }
  eng::Ref<AdsManager> self(this);
  dispatcher_->post([self, from] {
    AdsManager* m = self.get();
    if (!m) return;
    m->onRewardVideoClose.raise(from);
    if (SoundManager* sound = SoundManager::Instance()) sound->resumeBg();
    m->engine().time().setTimeScale(m->TimeScalePre);
  });
  // exchange comes first in the condition so the flag is cleared even without listeners; otherwise
  // the next video could pay out without being watched. This task is posted after the close task,
  // so reward listeners find the time scale restored.
  if (rewarded.exchange(false) && onRewardVideoComplete.hasListeners()) {
    dispatcher_->post([self, from] {
      if (AdsManager* m = self.get()) m->onRewardVideoComplete.raise(from);
    });
  }
}

void AdsManager::onRewardVideoLoaded1() {
  if (!onRewardVideoLoaded.hasListeners()) return;
  eng::Ref<AdsManager> self(this);
  dispatcher_->post([self] {
    if (AdsManager* m = self.get()) m->onRewardVideoLoaded.raise();
  });
}

// Posted like the others: a listener of this event may touch the game.
void AdsManager::onNativeAdsLoaded1() {
  eng::Ref<AdsManager> self(this);
  dispatcher_->post([self] {
    if (AdsManager* m = self.get()) m->onNativeAdLoaded.raise();
  });
}
