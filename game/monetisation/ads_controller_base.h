#pragma once
// What the ad manager asks of an ad network, and the callbacks through which the network
// reports back. The callbacks may be raised from the network's own thread.
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"

class AdsControllerBase : public eng::Component {
 public:
  eng::Event<> onInterstitialClosed;
  eng::Event<> onRewardVideoLoaded;
  eng::Event<> onRewardVideoClose;
  eng::Event<> onRewardVideoComplete;
  eng::Event<> onRewardVideoClick;
  eng::Event<> onInterstitialClick;
  eng::Event<> onNativeAdLoaded;
  eng::Event<std::string> onNativeAdClick;  // the ad unit id

  virtual bool showInterstitial() { return false; }
  virtual bool isInterstitialReady() { return false; }
  virtual void loadInterstitial() {}
  virtual bool isRewardVideoReady() { return false; }
  virtual bool showRewardVideo() { return false; }
  virtual void loadRewardedVideo() {}
  virtual void showBanner() {}
  virtual void setBannerVisibility(bool /*visible*/) {}
  virtual void removeBanner() {}
  virtual void loadNativeAd() {}
  virtual bool isNativeAdReady() { return false; }
  virtual void showNativeAd(int /*rootY*/) {}
  virtual void dismissNativeAd() {}

  // The mediation controller of the running engine, created on first use; null without an
  // engine.
  static AdsControllerBase* getAdsController();
};
