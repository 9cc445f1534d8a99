#pragma once
// The ad network controller over the mediation SDK: placement ids from settings, one load in
// flight per format (per placement for interstitials), a fixed retry 11 s of real time after
// a failed load or without a network, and the SDK's listeners turned into the base class's
// callbacks. It applies no pacing; that is the ad manager's.
//
// The SDK calls its listeners on its own thread. Each listener step runs under the same lock
// as the main thread's loads and shows; the callbacks are raised after the lock is left.
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "game/monetisation/ads_controller_base.h"
#include "sdk/ads/ad_network.h"

class ATAdsController : public AdsControllerBase {
 public:
  static constexpr float retryTimeInterval = 11.0f;
  static constexpr int kBannerAdaptHeight = 160;

  ATAdsController();
  ~ATAdsController() override;

  // Created on first use on a persistent object "ATAdsController"; null without an engine.
  static ATAdsController* instance();
  static ATAdsController* existing() { return instance_.get(); }

  void awake() override;
  void onDestroy() override;
  void update() override;
  void onApplicationFocus(bool focused) override;
  void onApplicationPause(bool paused) override;

  bool showInterstitial() override;
  bool isInterstitialReady() override;
  void loadInterstitial() override;
  bool isRewardVideoReady() override;
  bool showRewardVideo() override;
  void loadRewardedVideo() override;
  void showBanner() override;
  void setBannerVisibility(bool visible) override;
  void removeBanner() override;
  void loadNativeAd() override;
  bool isNativeAdReady() override;
  void showNativeAd(int rootY) override;
  void dismissNativeAd() override;

  // Sizes in screen pixels.
  static int bannerHeight(int screenHeight);
  static int getNativeWidth(int screenWidth, bool ipad);
  static int getNativeHeight(int nativeWidth);
  static bool isIpad(const std::string& deviceModel);

  std::string videoID, interstitialID, bannerID, nativeID;
  // Read from the device when created; tests set it.
  std::string deviceModel;

  // Load state, for tests and logs (locked reads).
  bool loadingRewardVideo() const;
  bool loadingInterstitial() const;
  bool retryPending(sdk::AdFormat format) const;
  bool bannerShowing() const;
  bool hasNativeView() const { return nativeView != nullptr; }

 private:
  class InterstitialListener;
  class RewardVideoListener;
  class BannerListener;
  class NativeAdListener;

  sdk::AdNetwork* network();
  double now();
  // The first reward report of the video on screen wins; later ones are dropped.
  bool claimReward();
  void initSDK();
  // Under the lock: the format's retry is pending from now for retryTimeInterval.
  void startRetryLocked(sdk::AdFormat format);

  static eng::Ref<ATAdsController> instance_;

  mutable std::mutex mutex_;
  bool isLoadingRewardVideo = false;
  bool isLoadingBanner = false;
  bool isLoadingNative = false;
  std::vector<std::string> isLoadingInterstitial1;
  // Real-time deadlines of the pending retries, seconds since start.
  std::optional<double> rewardVideoTimer, bannerTimer, nativeTimer;
  std::map<std::string, double> interstitialTimer1;
  bool isBannerShowing = false;
  bool hasRewarded = false;

  std::unique_ptr<InterstitialListener> interstitialListener;
  std::unique_ptr<RewardVideoListener> rewardVideoListener;
  std::unique_ptr<BannerListener> bannerListener;
  std::unique_ptr<NativeAdListener> nativeAdListener;
  std::unique_ptr<sdk::NativeAdView> nativeView;
  sdk::AdNetwork* network_ = nullptr;
};
