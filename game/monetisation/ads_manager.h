#pragma once
// The one place the game asks for ads, by placement name. No ad network is connected yet:
// rewarded videos are never ready and interstitials never load, but the switches and the
// pacing rules of the remote configuration already decide what would be asked for.
// Interstitials and the banner are off unless the remote configuration turns them on.
#include <string>

#include "engine/assets/fields.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"

class AdsManager : public eng::Component {
 public:
  static constexpr const char* kAdsRemovedKey = "ads_removed";

  AdsManager() { setHooks(0); }
  static void describe(eng::Fields<AdsManager>&) {}

  // Created on first use on a persistent object "AdsManager"; null without an engine.
  static AdsManager* Instance();
  // The manager if one lives; never creates one (for leaving).
  static AdsManager* existing() { return instance_.get(); }

  void awake() override;
  void onDestroy() override;

  // Placement name of the video, after it closed (rewarded or not) / after it rewarded.
  eng::Event<std::string> onRewardVideoClose;
  eng::Event<std::string> onRewardVideoComplete;
  eng::Event<> onRewardVideoLoaded;
  eng::Event<> onInterstitialClose;

  // True when an interstitial was put on screen.
  bool showInterstitial(const std::string& from);
  bool isInterstitialReady() const;
  void loadInterstitial();
  bool isRewardVideoReady() const;
  void loadRewardVideo();
  // True when a rewarded video was put on screen.
  bool showRewardVideo(const std::string& from);
  bool isbannerEnabled() const;
  void showBanner();
  int getBannerAdaptHeight() const { return 160; }

  static void setAdsRemoved();
  static bool isAdsRemoved();
  // The ads master switch of the remote settings service.
  static inline bool adsEnabled = true;

  float lastInterstitialShowTime = 0;
  int levelTimes = 0;
  std::string videoFrom;
  // What was asked of the (absent) network, for tests and logs.
  int interstitialLoadRequests = 0;
  int bannerRequests = 0;

 private:
  static eng::Ref<AdsManager> instance_;
};
