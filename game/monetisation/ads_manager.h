#pragma once
// The one place the game asks for ads, by placement name. It applies the remote pacing
// rules, the remove-ads pack and the master switch, freezes the game while a full-screen ad
// is up (time scale 0, music paused) and turns the network's callbacks, which may come from
// the network's thread, into main-thread notifications carrying the placement name.
// Rewards are the listeners': each grants its own for its own placement.
#include <atomic>
#include <mutex>
#include <string>

#include "engine/assets/fields.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"

class AdsControllerBase;

namespace eng {
class Dispatcher;
}

class AdsManager : public eng::Component {
 public:
  static constexpr const char* kAdsRemovedKey = "ads_removed";
  static constexpr const char* kAdsShowEvent2Key = "adsShowEvent2";

  AdsManager() { setHooks(0); }
  static void describe(eng::Fields<AdsManager>&) {}

  // Created on first use on a persistent object "AdsManager"; null without an engine.
  static AdsManager* Instance();
  // The manager if one lives; never creates one (for leaving).
  static AdsManager* existing() { return instance_.get(); }

  void awake() override;
  void onDestroy() override;

  // Main thread. Placement name of the video after it closed (rewarded or not), then after
  // it rewarded: the close always comes first.
  eng::Event<std::string> onRewardVideoClose;
  eng::Event<std::string> onRewardVideoComplete;
  eng::Event<> onRewardVideoLoaded;
  eng::Event<> onInterstitialClose;
  eng::Event<> onNativeAdLoaded;

  // Loads what is not ready yet and asks for the banner; the loading flow calls it once.
  void check();
  // True when an interstitial was put on screen.
  bool showInterstitial(const std::string& from);
  void realShowInterstitial(const std::string& from);
  bool isInterstitialReady() const;
  void loadInterstitial();
  bool isRewardVideoReady() const;
  void loadRewardVideo();
  // True when a rewarded video was put on screen.
  bool showRewardVideo(const std::string& from);
  bool isbannerEnabled() const;
  void showBanner();
  void setBannerVisibility(bool visible);
  void removeBanner();
  int getBannerAdaptHeight() const { return 160; }
  bool isNativeAdReady() const;
  void loadNativeAd();
  void showNativeAd(int rootY);
  void dismissNativeAd();

  // Moves the manager's handlers to another controller (tests drive a controller of theirs).
  void setController(AdsControllerBase* controller);

  // A level of the normal order was won: the level-count pacing rule counts these.
  void onLevelWon() { ++levelTimes; }

  static void setAdsRemoved();
  static bool isAdsRemoved();
  // The ads master switch of the remote settings service (HelpManager keeps it).
  static inline bool adsEnabled = true;

  float lastInterstitialShowTime = 0;
  int levelTimes = 0;
  std::string videoFrom;
  std::atomic<bool> rewarded{false};
  float TimeScalePre = 1;
  AdsControllerBase* adsController = nullptr;
  int showAdsCount = 0;

 private:
  void onShowAds();
  void post(void (AdsManager::*step)());
  // Controller handlers; they may run on the network's thread.
  void onInterstitialClose1();
  void onRewardVideoComplete1();
  void onRewardVideoClose1();
  void onRewardVideoLoaded1();
  void onNativeAdsLoaded1();
  void onInterstitialClick1() {}
  void onRewardVideoClick1() {}

  static eng::Ref<AdsManager> instance_;
  eng::Dispatcher* dispatcher_ = nullptr;
  // The placement a callback reports, read off the main thread.
  mutable std::mutex fromMutex_;
};
