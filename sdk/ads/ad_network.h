#pragma once
// Stand-in for the ad-mediation SDK, so the whole ad loop runs on one machine. Loads, ready
// answers and shows are called from the main thread (or from a listener); every listener
// callback is delivered on the network's own thread, never the main one. What fills, how
// fast and with which failure comes from settings ("ads.network.*"), drawn from a seeded
// generator, so a run can be steered and replayed.
//
// Time is the engine's unscaled time. Each frame, just before the main-thread queue drains,
// the main thread waits until the network's thread has delivered everything due by then
// (lockstep): callbacks land in the same frame on every run and in every build. Without
// lockstep (tests of the threading) the thread delivers whenever it likes.
//
// Shows put a card of ours over the game: an interstitial may be closed once its countdown
// ends; a rewarded video pays when its countdown ends and then closes, and closing it early
// pays nothing. While a card shows it takes every touch.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/object.h"

namespace eng {
class Settings;
class GameObject;
}  // namespace eng

namespace sdk {

enum class AdFormat { Interstitial, RewardedVideo, Banner, Native };
constexpr int kAdFormatCount = 4;
const char* adFormatName(AdFormat f);

using AdExtras = std::map<std::string, std::string>;

// Listener slots follow the order the controller expects of a mediation SDK.
class InterstitialListener {
 public:
  virtual ~InterstitialListener() = default;
  virtual void onInterstitialAdLoaded(const std::string& unitId) = 0;
  virtual void onInterstitialAdLoadFail(const std::string& unitId, int code,
                                        const std::string& message) = 0;
  virtual void onInterstitialAdShow(const std::string& unitId) = 0;
  virtual void onInterstitialAdFailedToShow(const std::string& unitId) = 0;
  virtual void onInterstitialAdClose(const std::string& unitId) = 0;
  virtual void onInterstitialAdClicked(const std::string& unitId) = 0;
  virtual void onInterstitialAdVideoStart(const std::string& unitId) = 0;
  virtual void onInterstitialAdVideoEnd(const std::string& unitId) = 0;
  virtual void onInterstitialAdVideoError(const std::string& unitId, int code,
                                          const std::string& message) = 0;
};

class RewardVideoListener {
 public:
  virtual ~RewardVideoListener() = default;
  virtual void onRewardedVideoAdLoaded(const std::string& unitId) = 0;
  virtual void onRewardedVideoAdFailed(const std::string& unitId, int code,
                                       const std::string& message) = 0;
  virtual void onRewardedVideoAdPlayStart(const std::string& unitId) = 0;
  virtual void onRewardedVideoAdPlayEnd(const std::string& unitId) = 0;
  virtual void onRewardedVideoAdPlayFailed(const std::string& unitId, int code,
                                           const std::string& message) = 0;
  virtual void onRewardedVideoAdClosed(const std::string& unitId, bool rewarded) = 0;
  virtual void onRewardedVideoAdPlayClicked(const std::string& unitId) = 0;
  virtual void onReward(const std::string& unitId) = 0;
};

class BannerListener {
 public:
  virtual ~BannerListener() = default;
  virtual void onBannerLoaded(const std::string& unitId) = 0;
  virtual void onBannerFailed(const std::string& unitId, int code, const std::string& message) = 0;
  virtual void onBannerShow(const std::string& unitId) = 0;
  virtual void onBannerClicked(const std::string& unitId) = 0;
  virtual void onBannerAutoRefreshed(const std::string& unitId) = 0;
  virtual void onBannerAutoRefreshFail(const std::string& unitId, int code,
                                       const std::string& message) = 0;
  virtual void onBannerClose(const std::string& unitId) = 0;
  virtual void onBannerCloseButtonTapped(const std::string& unitId) = 0;
};

class NativeAdListener {
 public:
  virtual ~NativeAdListener() = default;
  virtual void onNativeAdLoaded(const std::string& unitId) = 0;
  virtual void onNativeAdLoadFail(const std::string& unitId, int code,
                                  const std::string& message) = 0;
  virtual void onAdImpressed(const std::string& unitId) = 0;
  virtual void onAdClicked(const std::string& unitId) = 0;
  virtual void onAdVideoStart(const std::string& unitId) = 0;
  virtual void onAdVideoEnd(const std::string& unitId) = 0;
  virtual void onAdVideoProgress(const std::string& unitId, int progress) = 0;
  virtual void onAdCloseButtonClick(const std::string& unitId) = 0;
};

// A frame in screen pixels, origin top-left as mediation layouts give it.
struct NativeFrame {
  int x = 0, y = 0, width = 0, height = 0;
  std::string backgroundColor = "#ffffffff";
  std::string textColor = "#ffffffff";
  int textSize = 10;
};
struct NativeLayout {
  NativeFrame parent;
  NativeFrame mainImage;
};
// Where a native ad is rendered; the network owns what it draws in it.
struct NativeAdView {
  NativeLayout layout;
};

struct AdFormatBehaviour {
  double latency = 0.5;   // seconds from the load request to its answer
  double fillRate = 1.0;  // chance that a load fills
  int failCode = 3001;
  std::string failMessage = "no fill";
};

struct AdNetworkOptions {
  AdFormatBehaviour formats[kAdFormatCount];
  uint32_t seed = 1;
  bool neverFills = false;
  double interstitialCountdown = 5;  // seconds before the close button appears
  double rewardedCountdown = 15;     // seconds until the reward
  bool lockstep = true;
  // Keys "ads.network.seed", "ads.network.never_fills", "ads.network.<format>.latency",
  // ".fill_rate", ".fail_code", "ads.network.interstitial.countdown",
  // "ads.network.rewarded.countdown". Values out of range are logged and clamped.
  static AdNetworkOptions fromSettings(const eng::Settings& settings);
};

class AdNetwork : public eng::EngineModule {
 public:
  explicit AdNetwork(eng::Engine& engine, AdNetworkOptions options);
  ~AdNetwork() override;

  // The engine's network, installed on first use with options from the engine's settings.
  static AdNetwork& of(eng::Engine& engine);
  // Installs the network with these options, or gives a running one these options.
  static AdNetwork& install(eng::Engine& engine, AdNetworkOptions options);
  void setOptions(AdNetworkOptions options);
  static AdNetwork* find(eng::Engine& engine);

  void start(const std::string& appId, const std::string& appKey);
  bool started() const;

  void setInterstitialListener(InterstitialListener* l);
  void setRewardVideoListener(RewardVideoListener* l);
  void setBannerListener(BannerListener* l);
  void setNativeAdListener(NativeAdListener* l);
  // Detaches every listener; returns once no callback is running. Not from a callback.
  void clearListeners();

  void loadInterstitial(const std::string& unitId, const AdExtras& extras);
  bool hasInterstitialAdReady(const std::string& unitId) const;
  void showInterstitialAd(const std::string& unitId);

  void loadRewardedVideo(const std::string& unitId, const AdExtras& extras);
  bool hasRewardedVideoAdReady(const std::string& unitId) const;
  void showRewardedVideoAd(const std::string& unitId);

  // Sizes in screen pixels.
  void loadBanner(const std::string& unitId, int width, int height);
  void showBannerAtBottom(const std::string& unitId);
  void showBanner(const std::string& unitId);
  void hideBanner(const std::string& unitId);

  void loadNativeAd(const std::string& unitId, int width, int height);
  bool hasNativeAdReady(const std::string& unitId) const;
  void renderNativeAd(const std::string& unitId, NativeAdView& view);
  void cleanNativeView(const std::string& unitId, NativeAdView& view);
  void onAppFocus(const std::string& unitId, NativeAdView& view, bool focused);
  void onAppPause(const std::string& unitId, NativeAdView& view, bool paused);

  // What was asked of the network, for tests.
  int loadRequests(AdFormat f) const;
  bool bannerVisible() const;
  // Callbacks delivered so far, and those waiting (or being delivered).
  int64_t delivered() const;
  size_t queued() const;
  // The banner's size in pixels as requested, or nullopt before any load.
  std::optional<std::pair<int, int>> bannerSize() const;
  std::optional<std::pair<int, int>> nativeSize() const;
  bool onNetworkThread() const;
  // The network's clock, seconds of unscaled engine time: the frame's on the main thread,
  // the delivering frame's on the network's thread.
  double now() const;
  // Runs `fn` on the network's thread `delaySeconds` of unscaled time from now.
  void deliver(double delaySeconds, std::function<void()> fn);

  // Called by a card when it ends; main thread.
  void cardEnded(AdFormat f, const std::string& unitId, bool completed);
  void cardClicked(AdFormat f, const std::string& unitId);

  // A card on screen takes the back key: a rewarded one closes without its reward, an
  // interstitial closes once its countdown allows.
  void processInput(eng::Engine& engine) override;
  void pump(eng::Engine& engine) override;

 private:
  struct Task {
    int64_t due;
    uint64_t seq;
    std::function<void()> fn;
  };
  void run();
  int64_t nowTicks() const;
  void schedule(int64_t due, std::function<void()> fn);
  bool dueLocked() const;
  // Decides the load's answer now, delivers it after the latency.
  void answerLoad(AdFormat f, const std::string& unitId);
  void onMain(std::function<void()> fn);
  void showCard(AdFormat f, const std::string& unitId);
  void placeBanner(bool visible);
  eng::GameObject* layer(eng::Ref<eng::GameObject>& slot, const char* name, int order, bool scaled);
  eng::GameObject* overlay();
  eng::GameObject* pixelLayer();

  eng::Engine& engine_;
  AdNetworkOptions options_;

  mutable std::mutex mutex_;
  std::condition_variable workCv_, idleCv_;
  std::vector<Task> queue_;
  uint64_t seq_ = 0;
  int64_t delivered_ = 0;
  int64_t publishedNow_ = 0;
  bool running_ = false;  // a task is being delivered
  bool stop_ = false;
  bool started_ = false;
  std::mt19937 rng_;
  std::set<std::string> ready_[kAdFormatCount];
  int loadRequests_[kAdFormatCount] = {};
  std::optional<std::pair<int, int>> bannerSize_, nativeSize_;
  bool bannerVisible_ = false;

  // Held while a callback runs, so detaching waits for it. Setting a listener takes no lock:
  // a controller sets one while holding its own lock, which its callbacks also take.
  std::mutex deliveryMutex_;
  std::atomic<InterstitialListener*> interstitialListener_{nullptr};
  std::atomic<RewardVideoListener*> rewardListener_{nullptr};
  std::atomic<BannerListener*> bannerListener_{nullptr};
  std::atomic<NativeAdListener*> nativeListener_{nullptr};

  // Main thread only.
  eng::Ref<eng::GameObject> overlay_, pixelLayer_, banner_, native_;
  bool cardShowing_ = false;

  std::thread thread_;
};

}  // namespace sdk
