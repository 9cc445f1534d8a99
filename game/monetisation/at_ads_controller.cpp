/*
 * Runs the ads of four formats over the mediation SDK: interstitial, rewarded video, banner and
 * native. A load call checks a flag for a load in flight and a retry deadline, then either asks
 * the SDK or, with no network, sets the deadline. The SDK's answer reaches the format's listener,
 * which clears the flag and, on failure, sets the deadline that update later turns into a new
 * load. Flags, deadlines and the reward claim are shared between threads under mutex_, which is
 * not recursive. awake has to run first, since it sets network_ and the placement ids.
 */
#include "game/monetisation/at_ads_controller.h"

#include <algorithm>
#include <cctype>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/app_info.h"
#include "engine/platform/network.h"
#include "engine/platform/settings.h"
#include "engine/render/screen.h"

using sdk::AdFormat;

eng::Ref<ATAdsController> ATAdsController::instance_;

// Ties the base class's factory to this controller. The result is null while no engine exists, so
// callers have to check it.
AdsControllerBase* AdsControllerBase::getAdsController() {
  return ATAdsController::instance();
}

// --- Listeners: each step under the controller's lock, callbacks raised after it ---

class ATAdsController::InterstitialListener : public sdk::InterstitialListener {
 public:
  explicit InterstitialListener(ATAdsController& c) : c_(c) {}
  void onInterstitialAdLoaded(const std::string& id) override {
    {
      std::lock_guard lock(c_.mutex_);
      // Removes every entry equal to id and does nothing if there is none, so a repeated report
      // does no harm.
      std::erase(c_.isLoadingInterstitial1, id);
    }
    // Ordinary events go through logError as well, so a line at this level does not by itself mean
    // a failure.
    eng::logError("kvt 插页加载成功 {}", id);
  }
  void onInterstitialAdLoadFail(const std::string& id, int code, const std::string& msg) override {
    eng::logError("kvt 插页加载失败 {} {} {}", msg, id, code);
    std::lock_guard lock(c_.mutex_);
    std::erase(c_.isLoadingInterstitial1, id);
    c_.interstitialTimer1.erase(id);
    // The deadline is kept under the id the SDK reported, while update looks only at the entry for
    // the current interstitialID.
    c_.interstitialTimer1[id] = c_.now() + retryTimeInterval;
  }
  void onInterstitialAdShow(const std::string& id) override {
    eng::logError("kvt 插页展示 {}", id);
  }
  void onInterstitialAdFailedToShow(const std::string& id) override {
    eng::logError("kvt 插页展示失败 {}", id);
  }
  void onInterstitialAdClose(const std::string& id) override {
    eng::logError("kvt 插页关闭 {}", id);
    c_.onInterstitialClosed.raise();
    // The next interstitial is requested as soon as this one closes. loadInterstitial takes the
    // lock itself, so it must not be held here.
    c_.loadInterstitial();
  }
  void onInterstitialAdClicked(const std::string& id) override {
    eng::logError("kvt 插页点击 {}", id);
    c_.onInterstitialClick.raise();
  }
  void onInterstitialAdVideoStart(const std::string& id) override {
    eng::logError("kvt 插页视频开始 {}", id);
  }
  void onInterstitialAdVideoEnd(const std::string& id) override {
    eng::logError("kvt 插页视频结束 {}", id);
  }
  void onInterstitialAdVideoError(const std::string& id, int code, const std::string&) override {
    eng::logError("kvt 插页视频出错 {} {}", id, code);
  }

 private:
  ATAdsController& c_;
};

// Reports a finished video through two callbacks, onReward and onRewardedVideoAdClosed, in
// whichever order the SDK sends them; claimReward lets one of them raise onRewardVideoComplete.
class ATAdsController::RewardVideoListener : public sdk::RewardVideoListener {
 public:
  explicit RewardVideoListener(ATAdsController& c) : c_(c) {}
  void onRewardedVideoAdLoaded(const std::string& id) override {
    {
      std::lock_guard lock(c_.mutex_);
      // Cleared before the callback is raised, so a handler that asks loadingRewardVideo already
      // sees the load as finished.
      c_.isLoadingRewardVideo = false;
    }
    eng::logError("kvt 激励视频加载成功 {}", id);
    c_.onRewardVideoLoaded.raise();
  }
  void onRewardedVideoAdFailed(const std::string& id, int code, const std::string& msg) override {
    eng::logError("kvt 激励视频加载失败 {} {} {}", msg, id, code);
    std::lock_guard lock(c_.mutex_);
    c_.isLoadingRewardVideo = false;
    // Clearing the flag and setting the deadline in one hold of the lock leaves no moment in which
    // another load call finds neither and sends a request at once.
    c_.startRetryLocked(AdFormat::RewardedVideo);
  }
  void onRewardedVideoAdPlayStart(const std::string& id) override {
    eng::logError("kvt 激励视频开始播放 {}", id);
  }
  void onRewardedVideoAdPlayEnd(const std::string& id) override {
    eng::logError("kvt 激励视频播放结束 {}", id);
  }
  void onRewardedVideoAdPlayFailed(const std::string& id, int code,
                                   const std::string& msg) override {
    eng::logError("kvt 激励视频播放失败 {} {} {}", msg, id, code);
    // A video that fails to play is reported as closed without a reward, so whoever waits for the
    // end of the video still hears of it.
    c_.onRewardVideoClose.raise();
  }
  void onRewardedVideoAdClosed(const std::string& id, bool rewarded) override {
    eng::logError("kvt 激励视频关闭 {} {}", id, rewarded ? 1 : 0);
    // The reward, if this report is the first, is raised before the close, so handlers of the
    // close find it already handled.
    if (rewarded && c_.claimReward()) c_.onRewardVideoComplete.raise();
    c_.onRewardVideoClose.raise();
    c_.loadRewardedVideo();
  }
  void onRewardedVideoAdPlayClicked(const std::string& id) override {
    eng::logError("kvt 激励视频点击 {}", id);
    c_.onRewardVideoClick.raise();
  }
  void onReward(const std::string& id) override {
    eng::logError("kvt 激励视频奖励 {}", id);
    if (c_.claimReward()) c_.onRewardVideoComplete.raise();
  }

 private:
  ATAdsController& c_;
};

// Shows a banner as soon as it has loaded, which is why showBanner on the controller only has to
// request one.
class ATAdsController::BannerListener : public sdk::BannerListener {
 public:
  explicit BannerListener(ATAdsController& c) : c_(c) {}
  void onBannerLoaded(const std::string& id) override {
    eng::logError("kvt 横幅加载成功 {}", id);
    // Called before the lock is taken, so the SDK is not entered with the lock held. network() is
    // null once the controller has been destroyed.
    if (sdk::AdNetwork* n = c_.network()) n->showBannerAtBottom(id);
    std::lock_guard lock(c_.mutex_);
    // Nothing in this class sets this back to false. After the first loaded banner showBanner
    // stops at its guard, and setBannerVisibility is the way to hide the strip and bring it back.
    c_.isBannerShowing = true;
    c_.isLoadingBanner = false;
  }
  void onBannerFailed(const std::string& id, int code, const std::string& msg) override {
    eng::logError("kvt 横幅加载失败 {} {} {}", id, code, msg);
    std::lock_guard lock(c_.mutex_);
    c_.isLoadingBanner = false;
    c_.startRetryLocked(AdFormat::Banner);
  }
  void onBannerShow(const std::string& id) override { eng::logError("kvt 横幅展示 {}", id); }
  void onBannerClicked(const std::string& id) override { eng::logError("kvt 横幅点击 {}", id); }
  void onBannerAutoRefreshed(const std::string& id) override {
    eng::logError("kvt 横幅刷新 {}", id);
  }
  void onBannerAutoRefreshFail(const std::string& id, int code, const std::string&) override {
    eng::logError("kvt 横幅刷新失败 {} {}", id, code);
  }
  void onBannerClose(const std::string& id) override { eng::logError("kvt 横幅关闭 {}", id); }
  void onBannerCloseButtonTapped(const std::string&) override {}

 private:
  ATAdsController& c_;
};

// Turns the native ad's load and click reports into callbacks; the click is the one callback
// raised in these listeners that passes the placement id on.
class ATAdsController::NativeAdListener : public sdk::NativeAdListener {
 public:
  explicit NativeAdListener(ATAdsController& c) : c_(c) {}
  void onNativeAdLoaded(const std::string& id) override {
    {
      std::lock_guard lock(c_.mutex_);
      c_.isLoadingNative = false;
    }
    eng::logError("kvt 原生广告加载成功 {}", id);
    c_.onNativeAdLoaded.raise();
  }
  void onNativeAdLoadFail(const std::string& id, int code, const std::string& msg) override {
    eng::logError("kvt 原生广告加载失败 {} {} {}", id, code, msg);
    std::lock_guard lock(c_.mutex_);
    c_.isLoadingNative = false;
    c_.startRetryLocked(AdFormat::Native);
  }
  void onAdImpressed(const std::string& id) override { eng::logError("kvt 原生广告展示 {}", id); }
  void onAdClicked(const std::string& id) override { c_.onNativeAdClick.raise(id); }
  void onAdVideoStart(const std::string&) override {}
  void onAdVideoEnd(const std::string&) override {}
  void onAdVideoProgress(const std::string&, int) override {}
  void onAdCloseButtonClick(const std::string&) override {}

 private:
  // A plain reference: the controller owns this listener, and onDestroy detaches it from the SDK
  // before the controller goes.
  ATAdsController& c_;
};

// --- The controller ---

ATAdsController::ATAdsController() = default;
ATAdsController::~ATAdsController() = default;

ATAdsController* ATAdsController::instance() {
  if (ATAdsController* live = instance_.get()) return live;
  eng::Engine* engine = eng::Engine::current();
  if (!engine) return nullptr;
  eng::GameObject* go = engine->createObject("ATAdsController");
  go->dontDestroyOnLoad();
  // instance_ is not written here; awake does that, for a component made here as for one added
  // elsewhere.
  return go->addComponent<ATAdsController>();
}

void ATAdsController::awake() {
  instance_.reset(this);
  const eng::Settings& s = engine().settings();
  videoID = s.getString("ads.placement.rewarded");
  interstitialID = s.getString("ads.placement.interstitial");
  bannerID = s.getString("ads.placement.banner");
  nativeID = s.getString("ads.placement.native");
  deviceModel = eng::AppInfo(s).deviceModel();
  // Has to be set before initSDK, which uses the pointer without a check.
  network_ = &sdk::AdNetwork::of(engine());
  initSDK();
}

void ATAdsController::onDestroy() {
  // No callback may reach a controller that is gone.
  if (network_) network_->clearListeners();
  network_ = nullptr;
  // Cleared only if it still points here, so destroying an older controller does not unregister a
  // newer one that has taken its place.
  if (instance_.raw() == this) instance_.reset();
}

void ATAdsController::initSDK() {
  const eng::Settings& s = engine().settings();
  network_->start(s.getString("ads.app_id"), s.getString("ads.app_key"));
}

sdk::AdNetwork* ATAdsController::network() {
  return network_;
}

// The clock for retry deadlines. update compares them with the engine's real time, so both have to
// count from the same start.
double ATAdsController::now() {
  return network_ ? network_->now() : 0.0;
}

// Tests and sets hasRewarded in one hold of the lock, so of two reports arriving together exactly
// one gets true. showRewardVideo opens the next claim.
bool ATAdsController::claimReward() {
  std::lock_guard lock(mutex_);
  if (hasRewarded) return false;
  hasRewarded = true;
  return true;
}

// The caller must already hold mutex_; locking it again here would block the thread on itself. A
// deadline that is already set is replaced: called at 100.0 s, the retry is due at 111.0 s.
void ATAdsController::startRetryLocked(AdFormat format) {
  const double due = now() + retryTimeInterval;
  switch (format) {
    case AdFormat::Interstitial:
      interstitialTimer1[interstitialID] = due;
      break;
    case AdFormat::RewardedVideo:
      rewardVideoTimer = due;
      break;
    case AdFormat::Banner:
      bannerTimer = due;
      break;
    case AdFormat::Native:
      nativeTimer = due;
      break;
  }
}

// Retries fire on the main thread in the first frame whose real time reaches them, whatever
// the time scale; each calls the load again so every guard runs again.
void ATAdsController::update() {
  const double t = engine().time().realtimeSinceStartup();
  bool interstitial = false, video = false, banner = false, native = false;
  {
    // Due deadlines are only collected here. The loads run after this block because each of them
    // takes the same lock.
    std::lock_guard lock(mutex_);
    // True once per deadline: an empty timer or one still ahead gives false, and one that has
    // come, even exactly at t, is emptied. With 111.0 stored, a frame at 110.9 leaves it and one
    // at 111.2 fires it.
    auto due = [t](std::optional<double>& timer) {
      if (!timer || *timer > t) return false;
      timer.reset();
      return true;
    };
    video = due(rewardVideoTimer);
    banner = due(bannerTimer);
    native = due(nativeTimer);
    auto it = interstitialTimer1.find(interstitialID);
    if (it != interstitialTimer1.end() && it->second <= t) {
      // The entry must go before loadInterstitial runs, because that call returns early while an
      // entry for the placement exists.
      interstitialTimer1.erase(it);
      interstitial = true;
    }
  }
  if (interstitial) loadInterstitial();
  if (video) loadRewardedVideo();
  if (banner) showBanner();
  if (native) loadNativeAd();
}

bool ATAdsController::loadingRewardVideo() const {
  std::lock_guard lock(mutex_);
  return isLoadingRewardVideo;
}

// Looks only for the current interstitialID; loads of other ids in the list do not count.
bool ATAdsController::loadingInterstitial() const {
  std::lock_guard lock(mutex_);
  return std::find(isLoadingInterstitial1.begin(), isLoadingInterstitial1.end(), interstitialID) !=
         isLoadingInterstitial1.end();
}

bool ATAdsController::retryPending(AdFormat format) const {
  std::lock_guard lock(mutex_);
  switch (format) {
    case AdFormat::Interstitial:
      return interstitialTimer1.count(interstitialID) > 0;
    case AdFormat::RewardedVideo:
      return rewardVideoTimer.has_value();
    case AdFormat::Banner:
      return bannerTimer.has_value();
    case AdFormat::Native:
      return nativeTimer.has_value();
  }
  // Reached only for a value that none of the cases names.
  return false;
}

bool ATAdsController::bannerShowing() const {
  std::lock_guard lock(mutex_);
  return isBannerShowing;
}

// --- Interstitial ---

void ATAdsController::loadInterstitial() {
  if (!network_) return;
  std::lock_guard lock(mutex_);
  if (std::find(isLoadingInterstitial1.begin(), isLoadingInterstitial1.end(), interstitialID) !=
      isLoadingInterstitial1.end()) {
    eng::logError("kvt 插页 {} 正在请求，该请求跳过", interstitialID);
    return;
  }
  // A waiting retry blocks direct calls too, so asking again during the wait does not shorten it.
  if (interstitialTimer1.count(interstitialID)) return;
  if (eng::Network::reachable()) {
    // The mark is set and the request sent in one hold of the lock the listener also takes, so an
    // answer from the SDK's thread cannot clear the mark before it is there.
    isLoadingInterstitial1.push_back(interstitialID);
    // Made once, with the first request, and registered before it so that the answer has a
    // receiver. The SDK gets a bare pointer; the controller keeps ownership.
    if (!interstitialListener) {
      interstitialListener = std::make_unique<InterstitialListener>(*this);
      network_->setInterstitialListener(interstitialListener.get());
    }
    // Sent with the lock held, which relies on the SDK answering on its own thread: a listener
    // called from inside this call would wait for the lock forever.
    network_->loadInterstitial(interstitialID, {});
  } else {
    startRetryLocked(AdFormat::Interstitial);
  }
}

bool ATAdsController::isInterstitialReady() {
  return network_ && network_->hasInterstitialAdReady(interstitialID);
}

// False means no ad was ready, and no load is started then. True means the show was requested.
bool ATAdsController::showInterstitial() {
  if (!isInterstitialReady()) return false;
  network_->showInterstitialAd(interstitialID);
  return true;
}

// --- Rewarded video ---

void ATAdsController::loadRewardedVideo() {
  if (!network_) return;
  std::lock_guard lock(mutex_);
  // Either a request in flight or a waiting retry ends the call, so repeated calls cannot stack up
  // requests.
  if (isLoadingRewardVideo || rewardVideoTimer) return;
  if (eng::Network::reachable()) {
    isLoadingRewardVideo = true;
    if (!rewardVideoListener) {
      rewardVideoListener = std::make_unique<RewardVideoListener>(*this);
      network_->setRewardVideoListener(rewardVideoListener.get());
    }
    network_->loadRewardedVideo(videoID, {});
  } else {
    startRetryLocked(AdFormat::RewardedVideo);
  }
}

bool ATAdsController::isRewardVideoReady() {
  return network_ && network_->hasRewardedVideoAdReady(videoID);
}

bool ATAdsController::showRewardVideo() {
  if (!isRewardVideoReady()) return false;
  {
    std::lock_guard lock(mutex_);
    // Has to come before the show. Reset afterwards, it could wipe out a claim already made from
    // the SDK's thread and let a second report pay again.
    hasRewarded = false;
  }
  network_->showRewardedVideoAd(videoID);
  return true;
}

// --- Banner ---

int ATAdsController::bannerHeight(int screenHeight) {
  // Scales the strip with the screen's height against a base of 1920 and drops the fraction: 1920
  // gives 160 and 2400 gives 200.
  return static_cast<int>(static_cast<float>(screenHeight) * kBannerAdaptHeight / 1920.0f);
}

void ATAdsController::showBanner() {
  if (!network_) return;
  const eng::Vec2 screen = eng::screenSize(engine());
  std::lock_guard lock(mutex_);
  if (isLoadingBanner || isBannerShowing || bannerTimer) return;
  if (eng::Network::reachable()) {
    isLoadingBanner = true;
    if (!bannerListener) {
      bannerListener = std::make_unique<BannerListener>(*this);
      network_->setBannerListener(bannerListener.get());
    }
    // Asks for the full screen width and the height BannerUIHelper also reserves: 1080 by 160 on a
    // 1080 by 1920 screen.
    network_->loadBanner(bannerID, static_cast<int>(screen.x),
                         bannerHeight(static_cast<int>(screen.y)));
  } else {
    startRetryLocked(AdFormat::Banner);
  }
}

// Works on the placement's existing banner and starts no load.
void ATAdsController::setBannerVisibility(bool visible) {
  if (!network_) return;
  if (visible) {
    eng::logError("kvt 横幅显示 {}", bannerID);
    network_->showBanner(bannerID);
  } else {
    eng::logError("kvt 横幅隐藏 {}", bannerID);
    removeBanner();
  }
}

void ATAdsController::removeBanner() {
  if (network_) network_->hideBanner(bannerID);
}

// --- Native ---

bool ATAdsController::isIpad(const std::string& model) {
  // Trims white space at both ends, then compares the first three characters without regard to
  // case. " iPad8,1" gives "ipa" and true, "iPhone" gives "iph" and false, and fewer than three
  // characters give false.
  auto b = model.begin(), e = model.end();
  while (b != e && std::isspace(static_cast<unsigned char>(*b))) ++b;
  while (e != b && std::isspace(static_cast<unsigned char>(*(e - 1)))) --e;
  if (e - b < 3) return false;
  std::string head(b, b + 3);
  for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return head == "ipa";
}

int ATAdsController::getNativeWidth(int screenWidth, bool ipad) {
  // Four fifths of the screen's width, or three fifths on an iPad, cut to whole pixels: 1080 gives
  // 864, and 1536 on an iPad gives 921.
  return static_cast<int>(static_cast<float>(screenWidth) * (ipad ? 0.6f : 0.8f));
}

int ATAdsController::getNativeHeight(int nativeWidth) {
  // Keeps a width to height ratio of 1.52: 864 wide gives 568 high.
  return static_cast<int>(static_cast<float>(nativeWidth) / 1.52f);
}

void ATAdsController::loadNativeAd() {
  if (!network_) return;
  // An ad that is ready is kept until shown, so no second one is requested over it.
  if (isNativeAdReady()) return;
  const int w = getNativeWidth(eng::screenWidth(engine()), isIpad(deviceModel));
  std::lock_guard lock(mutex_);
  if (isLoadingNative || nativeTimer) return;
  if (eng::Network::reachable()) {
    isLoadingNative = true;
    if (!nativeAdListener) {
      nativeAdListener = std::make_unique<NativeAdListener>(*this);
      network_->setNativeAdListener(nativeAdListener.get());
    }
    // The size comes from the same helpers showNativeAd uses, so the ad is requested at the size
    // it will be drawn.
    network_->loadNativeAd(nativeID, w, getNativeHeight(w));
  } else {
    startRetryLocked(AdFormat::Native);
  }
}

bool ATAdsController::isNativeAdReady() {
  return network_ && network_->hasNativeAdReady(nativeID);
}

void ATAdsController::showNativeAd(int rootY) {
  if (!isNativeAdReady()) return;
  const int screenW = eng::screenWidth(engine());
  const int w = getNativeWidth(screenW, isIpad(deviceModel));
  const int h = getNativeHeight(w);
  auto view = std::make_unique<sdk::NativeAdView>();
  // Centred across the screen with rootY as its vertical position: 1080 wide gives x = (1080 -
  // 864) / 2 = 108. The main image fills this rectangle, in coordinates relative to it.
  view->layout.parent = {(screenW - w) / 2, rootY, w, h};
  view->layout.mainImage = {0, 0, w, h};
  // The controller keeps the view because the focus, pause and dismiss calls hand the same object
  // to the SDK later.
  nativeView = std::move(view);
  network_->renderNativeAd(nativeID, *nativeView);
}

void ATAdsController::dismissNativeAd() {
  if (nativeView && network_) {
    // The SDK must let go of the view while it still exists, so the reset comes after.
    network_->cleanNativeView(nativeID, *nativeView);
    nativeView.reset();
  }
  // Runs even if no view was up; loadNativeAd's own guards decide whether a request goes out.
  loadNativeAd();
}

void ATAdsController::onApplicationFocus(bool focused) {
  // Passed on only while a native view is held; otherwise there is nothing to tell the SDK about.
  if (nativeView && network_) network_->onAppFocus(nativeID, *nativeView, focused);
}

void ATAdsController::onApplicationPause(bool paused) {
  if (nativeView && network_) network_->onAppPause(nativeID, *nativeView, paused);
}
