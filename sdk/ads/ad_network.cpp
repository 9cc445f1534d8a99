/*
 * Answers ad requests locally from a seeded random draw and reports the outcome to listeners.
 * Requests put timed tasks in queue_; run() takes them out on the network's own thread and calls
 * the listeners there, while work on scene objects goes through onMain(). mutex_ guards the queue,
 * the ready sets and the counters and is free when a task starts; deliveryMutex_ is held while the
 * task runs. In lockstep, pump() publishes the frame's time and blocks the frame until the tasks
 * due by then are done.
 */
#include "sdk/ads/ad_network.h"

#include <algorithm>

#include "engine/assets/resources.h"
#include "engine/core/log.h"
#include "engine/platform/input.h"
#include "engine/platform/settings.h"
#include "engine/render/sprite.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "sdk/ads/ad_card.h"

namespace sdk {

namespace {

// Above every layer the game sorts its screens in.
constexpr int kBannerOrder = 32000;
// Above the banner's layer, so an open card also covers the banner and the native ad.
constexpr int kCardOrder = 32100;

// The order has to match the values of AdFormat, which index this table, the options and ready_.
const char* kSettingNames[kAdFormatCount] = {"interstitial", "rewarded", "banner", "native"};

double clampSetting(const eng::Settings& s, const std::string& key, double def, double lo,
                    double hi) {
  double v = s.getDouble(key, def);
  if (v < lo || v > hi) {
    double c = std::clamp(v, lo, hi);
    eng::logError("kvt ads: setting {} = {} is outside [{}, {}]; using {}", key, v, lo, hi, c);
    return c;
  }
  return v;
}

}  // namespace

const char* adFormatName(AdFormat f) {
  return kSettingNames[static_cast<int>(f)];
}

AdNetworkOptions AdNetworkOptions::fromSettings(const eng::Settings& s) {
  AdNetworkOptions o;
  // Read as 64 bits, because the upper half of the unsigned 32-bit range does not fit a signed
  // int.
  o.seed = static_cast<uint32_t>(s.getInt64("ads.network.seed", o.seed));
  o.neverFills = s.getBool("ads.network.never_fills", false);
  for (int i = 0; i < kAdFormatCount; ++i) {
    // Gives keys such as "ads.network.rewarded.fill_rate"; the value already in o serves as the
    // default for each.
    const std::string prefix = std::string("ads.network.") + kSettingNames[i] + ".";
    AdFormatBehaviour& f = o.formats[i];
    f.latency = clampSetting(s, prefix + "latency", f.latency, 0, 3600);
    f.fillRate = clampSetting(s, prefix + "fill_rate", f.fillRate, 0, 1);
    f.failCode = s.getInt(prefix + "fail_code", f.failCode);
  }
  o.interstitialCountdown =
      clampSetting(s, "ads.network.interstitial.countdown", o.interstitialCountdown, 0, 600);
  o.rewardedCountdown =
      clampSetting(s, "ads.network.rewarded.countdown", o.rewardedCountdown, 0, 600);
  return o;
}

AdNetwork::AdNetwork(eng::Engine& engine, AdNetworkOptions options)
    : engine_(engine), options_(std::move(options)), rng_(options_.seed) {
  // Started in the body, once the other members are initialised, because run() uses them at once.
  thread_ = std::thread([this] { run(); });
}

AdNetwork::~AdNetwork() {
  {
    // Taking the lock keeps the network thread from missing the wake-up between testing stop_ and
    // going to sleep. Tasks still queued are dropped; one already running finishes before join()
    // returns.
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  workCv_.notify_all();
  if (thread_.joinable()) thread_.join();
}

AdNetwork* AdNetwork::find(eng::Engine& engine) {
  return engine.module<AdNetwork>();
}

AdNetwork& AdNetwork::of(eng::Engine& engine) {
  if (AdNetwork* n = find(engine)) return *n;
  return install(engine, AdNetworkOptions::fromSettings(engine.settings()));
}

AdNetwork& AdNetwork::install(eng::Engine& engine, AdNetworkOptions options) {
  // There is one network per engine: a second install changes the options of the running one and
  // keeps its queue and ready ads.
  if (AdNetwork* running = find(engine)) {
    running->setOptions(std::move(options));
    return *running;
  }
  return *engine.addModule(std::make_unique<AdNetwork>(engine, std::move(options)));
}

void AdNetwork::setOptions(AdNetworkOptions options) {
  {
    std::lock_guard lock(mutex_);
    options_ = std::move(options);
    // Reseeding restarts the draw sequence, so the same seed and the same requests give the same
    // fills again.
    rng_.seed(options_.seed);
  }
  // Both waits depend on options_.lockstep, which may just have changed.
  workCv_.notify_all();
  idleCv_.notify_all();
}

void AdNetwork::start(const std::string& appId, const std::string& appKey) {
  std::lock_guard lock(mutex_);
  if (appId.empty() || appKey.empty())
    eng::logError("kvt ads: the network was started without {}",
                  appId.empty() ? "an app id" : "an app key");
  started_ = true;
}

bool AdNetwork::started() const {
  std::lock_guard lock(mutex_);
  return started_;
}

// Swapping a listener does not wait for a call in progress on the old one; clearListeners() does.
void AdNetwork::setInterstitialListener(InterstitialListener* l) {
  interstitialListener_ = l;
}
void AdNetwork::setRewardVideoListener(RewardVideoListener* l) {
  rewardListener_ = l;
}
void AdNetwork::setBannerListener(BannerListener* l) {
  bannerListener_ = l;
}
void AdNetwork::setNativeAdListener(NativeAdListener* l) {
  nativeListener_ = l;
}
void AdNetwork::clearListeners() {
  // Waits for a delivery in progress to finish. Tasks that run later find null and skip their
  // calls, so the former listeners are not called again.
  std::lock_guard lock(deliveryMutex_);
  interstitialListener_ = nullptr;
  rewardListener_ = nullptr;
  bannerListener_ = nullptr;
  nativeListener_ = nullptr;
}

bool AdNetwork::onNetworkThread() const {
  return std::this_thread::get_id() == thread_.get_id();
}

// Needs mutex_ held, because pump() writes publishedNow_ under it.
int64_t AdNetwork::nowTicks() const {
  // The network's thread runs while the frame waits in pump, at the published time.
  if (onNetworkThread()) return publishedNow_;
  return engine_.time().realTicks();
}

double AdNetwork::now() const {
  std::lock_guard lock(mutex_);
  return eng::ticksToSeconds(nowTicks());
}

void AdNetwork::schedule(int64_t due, std::function<void()> fn) {
  queue_.push_back({due, seq_++, std::move(fn)});
  // The caller holds mutex_. The standard heap keeps its largest element in front, so the
  // comparison is reversed to bring up the earliest due time, and seq keeps equal times in the
  // order they were scheduled. Tasks added as (due 500, seq 3), (500, 4) and (200, 5) leave in the
  // order 5, 3, 4.
  std::push_heap(queue_.begin(), queue_.end(), [](const Task& a, const Task& b) {
    return a.due != b.due ? a.due > b.due : a.seq > b.seq;
  });
  workCv_.notify_all();
}

void AdNetwork::deliver(double delaySeconds, std::function<void()> fn) {
  std::lock_guard lock(mutex_);
  schedule(nowTicks() + eng::secondsToTicks(delaySeconds), std::move(fn));
}

bool AdNetwork::dueLocked() const {
  // In lockstep a task waits until pump() publishes a time that has reached it. Outside lockstep a
  // queued task is ready at once, and its due time only decides the order.
  return !queue_.empty() && (!options_.lockstep || queue_.front().due <= publishedNow_);
}

void AdNetwork::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    workCv_.wait(lock, [this] { return stop_ || dueLocked(); });
    if (stop_) return;
    // Has to use the same ordering as schedule(), or the heap is no longer valid. The first task
    // is moved to the back, where it can be taken off.
    std::pop_heap(queue_.begin(), queue_.end(), [](const Task& a, const Task& b) {
      return a.due != b.due ? a.due > b.due : a.seq > b.seq;
    });
    Task task = std::move(queue_.back());
    queue_.pop_back();
    // Set before the lock is released, so pump() does not mistake an emptied queue for an idle
    // network while the task still runs.
    running_ = true;
    // Tasks lock mutex_ themselves, and a listener may request another load from its callback, so
    // it must be free here.
    lock.unlock();
    {
      std::lock_guard delivery(deliveryMutex_);
      task.fn();
    }
    lock.lock();
    ++delivered_;
    running_ = false;
    idleCv_.notify_all();
  }
}

void AdNetwork::processInput(eng::Engine& engine) {
  eng::Input* input = engine.module<eng::Input>();
  if (!input || !input->backKeyDown()) return;
  auto cards = engine.findObjectsOfType<AdCard>();
  if (cards.empty()) return;
  // Consumed whenever a card is open, even if close() then refuses, so the press does not also act
  // on the screen behind.
  input->consumeBackKey();
  for (AdCard* card : cards) card->close();
}

void AdNetwork::pump(eng::Engine& engine) {
  std::unique_lock lock(mutex_);
  publishedNow_ = engine.time().realTicks();
  if (!options_.lockstep) return;
  workCv_.notify_all();
  // The wait releases mutex_ so the network thread can work. A listener must not wait for the main
  // thread, which is blocked here until it returns. A task scheduled from a callback without delay
  // is already due and runs within the same pump.
  idleCv_.wait(lock, [this] { return stop_ || (!running_ && !dueLocked()); });
}

void AdNetwork::onMain(std::function<void()> fn) {
  // Any thread but the network's is taken for the main thread and runs fn at once. Callers release
  // mutex_ first, because placeBanner() locks it again.
  if (onNetworkThread())
    engine_.dispatcher().post(std::move(fn));
  else
    fn();
}

void AdNetwork::answerLoad(AdFormat f, const std::string& unitId) {
  const int i = static_cast<int>(f);
  const AdFormatBehaviour& b = options_.formats[i];
  std::uniform_real_distribution<double> draw(0.0, 1.0);
  // The draw lies in [0, 1), so a rate of 1 fills every time and a rate of 0 never does. With
  // neverFills set no draw is made, and the random sequence does not advance.
  const bool fills = !options_.neverFills && draw(rng_) < b.fillRate;
  ++loadRequests_[i];
  // The outcome is settled now but told later. In lockstep with a latency of 2 s, a request made
  // at 10 s is answered by the first pump at 12 s or after.
  const int64_t due = nowTicks() + eng::secondsToTicks(b.latency);
  const int code = b.failCode;
  const std::string message = options_.neverFills ? "never fills" : b.failMessage;
  schedule(due, [this, f, i, unitId, fills, code, message] {
    if (fills) {
      // The unit becomes ready before the listener hears of it, so the ad can be shown from that
      // callback. The lock ends with this block, because such a call takes it again.
      std::lock_guard lock(mutex_);
      ready_[i].insert(unitId);
    }
    switch (f) {
      case AdFormat::Interstitial:
        if (auto* l = interstitialListener_.load())
          fills ? l->onInterstitialAdLoaded(unitId)
                : l->onInterstitialAdLoadFail(unitId, code, message);
        break;
      case AdFormat::RewardedVideo:
        if (auto* l = rewardListener_.load())
          fills ? l->onRewardedVideoAdLoaded(unitId)
                : l->onRewardedVideoAdFailed(unitId, code, message);
        break;
      case AdFormat::Banner:
        if (auto* l = bannerListener_.load())
          fills ? l->onBannerLoaded(unitId) : l->onBannerFailed(unitId, code, message);
        break;
      case AdFormat::Native:
        if (auto* l = nativeListener_.load())
          fills ? l->onNativeAdLoaded(unitId) : l->onNativeAdLoadFail(unitId, code, message);
        break;
    }
  });
}

void AdNetwork::loadInterstitial(const std::string& unitId, const AdExtras&) {
  std::lock_guard lock(mutex_);
  answerLoad(AdFormat::Interstitial, unitId);
}

bool AdNetwork::hasInterstitialAdReady(const std::string& unitId) const {
  std::lock_guard lock(mutex_);
  return ready_[static_cast<int>(AdFormat::Interstitial)].count(unitId) > 0;
}

void AdNetwork::loadRewardedVideo(const std::string& unitId, const AdExtras&) {
  std::lock_guard lock(mutex_);
  answerLoad(AdFormat::RewardedVideo, unitId);
}

bool AdNetwork::hasRewardedVideoAdReady(const std::string& unitId) const {
  std::lock_guard lock(mutex_);
  return ready_[static_cast<int>(AdFormat::RewardedVideo)].count(unitId) > 0;
}

void AdNetwork::showInterstitialAd(const std::string& unitId) {
  {
    std::lock_guard lock(mutex_);
    // Erasing uses up the fill, so the next show needs a new load. Without a fill the listener is
    // told of the failure and no card opens.
    if (ready_[0].erase(unitId) == 0) {
      schedule(nowTicks(), [this, unitId] {
        if (auto* l = interstitialListener_.load()) l->onInterstitialAdFailedToShow(unitId);
      });
      return;
    }
    schedule(nowTicks(), [this, unitId] {
      if (auto* l = interstitialListener_.load()) l->onInterstitialAdShow(unitId);
    });
  }
  // Called after the lock is released. From a listener's callback this passes the work to the main
  // thread, where scene objects can be built.
  onMain([this, unitId] { showCard(AdFormat::Interstitial, unitId); });
}

void AdNetwork::showRewardedVideoAd(const std::string& unitId) {
  {
    std::lock_guard lock(mutex_);
    if (ready_[1].erase(unitId) == 0) {
      schedule(nowTicks(), [this, unitId] {
        if (auto* l = rewardListener_.load())
          l->onRewardedVideoAdPlayFailed(unitId, 4001, "not ready");
      });
      return;
    }
    schedule(nowTicks(), [this, unitId] {
      if (auto* l = rewardListener_.load()) l->onRewardedVideoAdPlayStart(unitId);
    });
  }
  onMain([this, unitId] { showCard(AdFormat::RewardedVideo, unitId); });
}

eng::GameObject* AdNetwork::layer(eng::Ref<eng::GameObject>& slot, const char* name, int order,
                                  bool scaled) {
  // Built on first use and then reused, also across scene loads; a layer that was destroyed is
  // built anew.
  if (auto* o = slot.get()) return o;
  eng::GameObject* go = engine_.createObject(name);
  go->dontDestroyOnLoad();
  eng::RectTransform::ensure(*go);
  go->addComponent<eng::Canvas>()->setSortingOrder(order);
  // Cards lay out in the game's reference units; the banner and native ad are screen pixels.
  if (scaled) go->addComponent<eng::CanvasScaler>();
  go->addComponent<eng::GraphicRaycaster>();
  slot.reset(go);
  return go;
}

eng::GameObject* AdNetwork::overlay() {
  return layer(overlay_, "AdNetworkOverlay", kCardOrder, true);
}

eng::GameObject* AdNetwork::pixelLayer() {
  return layer(pixelLayer_, "AdNetworkPixels", kBannerOrder, false);
}

void AdNetwork::showCard(AdFormat f, const std::string& unitId) {
  const double countdown =
      f == AdFormat::RewardedVideo ? options_.rewardedCountdown : options_.interstitialCountdown;
  AdCard::create(engine_, overlay(), this, f, unitId, countdown);
}

void AdNetwork::cardEnded(AdFormat f, const std::string& unitId, bool completed) {
  std::lock_guard lock(mutex_);
  const int64_t now = nowTicks();
  if (f == AdFormat::RewardedVideo) {
    if (completed) {
      // Both tasks carry the same due time, so seq keeps their order: a completed video reports
      // its end, the reward and then the close with true. A skipped one reports only the close,
      // with false.
      schedule(now, [this, unitId] {
        if (auto* l = rewardListener_.load()) {
          l->onRewardedVideoAdPlayEnd(unitId);
          l->onReward(unitId);
        }
      });
    }
    schedule(now, [this, unitId, completed] {
      if (auto* l = rewardListener_.load()) l->onRewardedVideoAdClosed(unitId, completed);
    });
  } else {
    schedule(now, [this, unitId] {
      if (auto* l = interstitialListener_.load()) l->onInterstitialAdClose(unitId);
    });
  }
}

void AdNetwork::cardClicked(AdFormat f, const std::string& unitId) {
  std::lock_guard lock(mutex_);
  schedule(nowTicks(), [this, f, unitId] {
    if (f == AdFormat::RewardedVideo) {
      if (auto* l = rewardListener_.load()) l->onRewardedVideoAdPlayClicked(unitId);
    } else if (f == AdFormat::Interstitial) {
      if (auto* l = interstitialListener_.load()) l->onInterstitialAdClicked(unitId);
    } else if (f == AdFormat::Banner) {
      if (auto* l = bannerListener_.load()) l->onBannerClicked(unitId);
    } else if (auto* l = nativeListener_.load()) {
      l->onAdClicked(unitId);
    }
  });
}

void AdNetwork::loadBanner(const std::string& unitId, int width, int height) {
  std::lock_guard lock(mutex_);
  // Kept for placeBanner(), which builds the strip later.
  bannerSize_ = {width, height};
  answerLoad(AdFormat::Banner, unitId);
}

void AdNetwork::showBannerAtBottom(const std::string& unitId) {
  {
    std::lock_guard lock(mutex_);
    // The fill is tested but not erased, so the banner can be hidden and shown again. Without a
    // fill the call does nothing and no listener is told.
    if (ready_[2].count(unitId) == 0) return;
    bannerVisible_ = true;
    schedule(nowTicks(), [this, unitId] {
      if (auto* l = bannerListener_.load()) l->onBannerShow(unitId);
    });
  }
  onMain([this] { placeBanner(true); });
}

// Unlike showBannerAtBottom(), this sends no onBannerShow.
void AdNetwork::showBanner(const std::string& unitId) {
  {
    std::lock_guard lock(mutex_);
    if (ready_[2].count(unitId) == 0) return;
    bannerVisible_ = true;
  }
  onMain([this] { placeBanner(true); });
}

void AdNetwork::hideBanner(const std::string&) {
  {
    std::lock_guard lock(mutex_);
    bannerVisible_ = false;
  }
  onMain([this] { placeBanner(false); });
}

int64_t AdNetwork::delivered() const {
  std::lock_guard lock(mutex_);
  return delivered_;
}

size_t AdNetwork::queued() const {
  std::lock_guard lock(mutex_);
  // The running task has left queue_ but is not finished, so it is counted separately.
  return queue_.size() + (running_ ? 1 : 0);
}

bool AdNetwork::bannerVisible() const {
  std::lock_guard lock(mutex_);
  return bannerVisible_;
}

std::optional<std::pair<int, int>> AdNetwork::bannerSize() const {
  std::lock_guard lock(mutex_);
  return bannerSize_;
}

std::optional<std::pair<int, int>> AdNetwork::nativeSize() const {
  std::lock_guard lock(mutex_);
  return nativeSize_;
}

int AdNetwork::loadRequests(AdFormat f) const {
  std::lock_guard lock(mutex_);
  return loadRequests_[static_cast<int>(f)];
}

void AdNetwork::placeBanner(bool visible) {
  // Once built, the strip is only switched on or off; a later loadBanner() with another size does
  // not resize it.
  if (auto* b = banner_.get()) {
    b->setActive(visible);
    return;
  }
  if (!visible) return;
  std::pair<int, int> size;
  {
    std::lock_guard lock(mutex_);
    if (!bannerSize_) return;
    size = *bannerSize_;
  }
  engine_.beginBuild();
  eng::GameObject* root = engine_.createObject("AdNetworkBanner", pixelLayer());
  auto& rootRt = eng::RectTransform::ensure(*root);
  rootRt.setAnchors({0, 0}, {1, 1});
  rootRt.setSizeDelta({0, 0});
  eng::GameObject* strip = engine_.createObject("Strip", root);
  auto& rt = eng::RectTransform::ensure(*strip);
  // Screen pixels: this layer has no scaler.
  rt.setAnchors({0.5f, 0}, {0.5f, 0});
  rt.setPivot({0.5f, 0});
  rt.setSizeDelta({static_cast<float>(size.first), static_cast<float>(size.second)});
  rt.setAnchoredPosition({0, 0});
  auto* bg = strip->addComponent<eng::Image>();
  if (auto sprite = houseArt(engine_, "Ads/house_banner"))
    bg->setSprite(std::move(sprite));
  else
    bg->setColor({0.16f, 0.2f, 0.32f, 1});
  eng::GameObject* tag = engine_.createObject("Tag", strip);
  auto& tagRt = eng::RectTransform::ensure(*tag);
  tagRt.setAnchors({0, 1}, {0, 1});
  tagRt.setPivot({0, 1});
  // The tag scales with the banner: a height of 100 gives a tag 28 high and 50.4 wide, with its
  // font size cut from 19.6 to 19.
  const float tagH = static_cast<float>(size.second) * 0.28f;
  tagRt.setSizeDelta({tagH * 1.8f, tagH});
  tag->addComponent<eng::Image>()->setColor({0, 0, 0, 0.35f});
  eng::GameObject* tagText = engine_.createObject("Label", tag);
  auto& labelRt = eng::RectTransform::ensure(*tagText);
  labelRt.setAnchors({0, 0}, {1, 1});
  labelRt.setSizeDelta({0, 0});
  auto* text = tagText->addComponent<eng::Text>();
  text->setText("广告");
  text->setFontSize(static_cast<int>(tagH * 0.7f));
  text->setAlignment(eng::TextAnchor::MiddleCenter);
  text->setRaycastTarget(false);
  engine_.endBuild();
  banner_.reset(root);
}

void AdNetwork::loadNativeAd(const std::string& unitId, int width, int height) {
  std::lock_guard lock(mutex_);
  nativeSize_ = {width, height};
  answerLoad(AdFormat::Native, unitId);
}

bool AdNetwork::hasNativeAdReady(const std::string& unitId) const {
  std::lock_guard lock(mutex_);
  return ready_[3].count(unitId) > 0;
}

void AdNetwork::renderNativeAd(const std::string& unitId, NativeAdView& view) {
  {
    std::lock_guard lock(mutex_);
    // One fill serves one render. Without it the previous native ad stays on screen and nothing is
    // reported.
    if (ready_[3].erase(unitId) == 0) return;
    schedule(nowTicks(), [this, unitId] {
      if (auto* l = nativeListener_.load()) l->onAdImpressed(unitId);
    });
  }
  // Copied by value, because the lambda may run later on the main thread, when the caller's view
  // may be gone.
  NativeFrame frame = view.layout.parent;
  onMain([this, frame] {
    // Only one native ad is tracked, so the former one is destroyed before its reference is
    // replaced.
    if (auto* old = native_.get()) old->destroy();
    engine_.beginBuild();
    eng::GameObject* go = engine_.createObject("AdNetworkNative", pixelLayer());
    auto& rt = eng::RectTransform::ensure(*go);
    // Layout frames count y from the top of the screen.
    rt.setAnchors({0, 1}, {0, 1});
    rt.setPivot({0, 1});
    rt.setSizeDelta({static_cast<float>(frame.width), static_cast<float>(frame.height)});
    // The frame's y grows downwards but the anchored position's grows upwards, so a frame at y 200
    // is placed at -200.
    rt.setAnchoredPosition({static_cast<float>(frame.x), -static_cast<float>(frame.y)});
    auto* img = go->addComponent<eng::Image>();
    if (auto sprite = houseArt(engine_, "Ads/house_native"))
      img->setSprite(std::move(sprite));
    else
      img->setColor({0.95f, 0.95f, 0.95f, 1});
    engine_.endBuild();
    native_.reset(go);
  });
}

void AdNetwork::cleanNativeView(const std::string&, NativeAdView&) {
  // Neither the unit id nor the view is needed, because native_ holds the single native ad.
  onMain([this] {
    if (auto* old = native_.get()) old->destroy();
    native_.reset();
  });
}

void AdNetwork::onAppFocus(const std::string&, NativeAdView&, bool) {}
void AdNetwork::onAppPause(const std::string&, NativeAdView&, bool) {}

}  // namespace sdk
