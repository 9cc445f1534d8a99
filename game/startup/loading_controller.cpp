/*
 * Runs start-up as a countdown: start() sets off a timer and a download, each ends in one
 * complete() call, and the call that brings the count to eventCount opens the gate. The gate's
 * callback leads to startGame(), which loads the level scene. Meanwhile update() draws the bar
 * from target(), which reads the flags and start times those steps leave behind.
 */
#include "game/startup/loading_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/app_info.h"
#include "engine/platform/input.h"
#include "engine/platform/network.h"
#include "engine/platform/settings.h"
#include "engine/platform/stored_settings.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/compliance/cn_auth_manager.h"
#include "game/compliance/net_manager.h"
#include "game/data/pref_manager.h"
#include "game/level_play/level_manager.h"
#include "game/monetisation/ads_manager.h"
#include "game/startup/file_helper.h"
#include "game/startup/path_helper.h"
#include "game/startup/remote_config.h"

namespace {

// Shares of the bar: the one-second wait, the download, the gate.
constexpr float kTimerShare = 0.3f;
constexpr float kDownloadShare = 0.5f;
// The three shares add up to 1, so changing one means changing another to keep the bar's full
// range.
constexpr float kGateShare = 0.2f;

}  // namespace

void LoadingController::describe(eng::Fields<LoadingController>& f) {
  f.base<BaseController>();
  f.field("cNAuthManager", &LoadingController::cNAuthManager);
  f.field("eventCount", &LoadingController::eventCount);
  f.field("progressBar", &LoadingController::progressBar);
  f.field("progressText", &LoadingController::progressText);
}

void LoadingController::awake() {
  BaseController::awake();
  engine().time().setTargetFrameRate(60);
  if (auto* input = engine().module<eng::Input>()) input->setMultiTouchEnabled(false);
}

void LoadingController::start() {
  startReal_ = engine().time().realtimeSinceStartup();
  startGame_ = engine().time().time();
  checkClientUpdate();
  engine().timers().after(
      kMinimumSeconds, [this] { complete(); }, this);

  if (!eng::Network::reachable()) {
    eng::logError("kvt 无网络,不加载云配");
    // No answer will come, so this branch makes the download's complete() call itself; otherwise
    // the count would stop at 1 of 2 and the gate would not run.
    downloadDone_ = true;
    complete();
    return;
  }
  std::string url = engine().settings().getString("remote_config.url");
  eng::logError("kvt 云配地址:{}", url);
  NetManager* net = NetManager::Instance();
  if (!net) {
    downloadDone_ = true;
    complete();
    return;
  }
  // NetManager outlives this scene: the answer reaches us only while we still stand.
  eng::Ref<LoadingController> self(this);
  net->loadUrl(url, kDownloadTimeoutSeconds, [self](const std::optional<std::string>& text) {
    if (LoadingController* c = self.get()) c->onConfigLoaded(text);
  });
}

void LoadingController::checkClientUpdate() {
  eng::StoredSettings& store = eng::StoredSettings::current();
  std::string version = eng::AppInfo(engine().settings()).version();
  std::string stored = store.getString(kVersionKey);
  // An empty stored version means a first run; an update leaves the install time as it was.
  if (stored.empty()) {
    PrefManager::setUserInstallTime();
    store.setString(kVersionKey, version);
  } else if (stored != version) {
    store.setString(kVersionKey, version);
  }
}

void LoadingController::onConfigLoaded(const std::optional<std::string>& text) {
  // Set for a failed download too, which ends the wait and leaves the held configuration in force.
  downloadDone_ = true;
  if (text) {
    std::string url = engine().settings().getString("remote_config.url");
    if (std::optional<RemoteConfig> config = RemoteConfig::parse(*text, url)) {
      // Must come before complete() below, since that call may run the gate, which reads
      // RemoteConfig::Instance().
      RemoteConfig::setInstance(std::move(*config));
      // Byte for byte: the next run reads exactly what the server sent.
      if (FileHelper::WriteAllText(PathHelper::CACHE_REMOTE_CONFIG_FILE(), *text))
        eng::logError("kvt 云端配置数据更新成功");
    } else {
      eng::logError("kvt 云配数据无法读取, 沿用已有配置");
    }
  }
  complete();
}

void LoadingController::complete() {
  eventFinishCount += 1;
  // Tests for equality, so the gate runs on exactly one call, the second by default; further calls
  // return here.
  if (eventFinishCount != eventCount) return;
  runGate();
}

void LoadingController::runGate() {
  gateStarted_ = true;
  gateStartReal_ = engine().time().realtimeSinceStartup();
  CNAuthManager* gate = cNAuthManager.get();
  if (!gate) {
    eng::logError("kvt LoadingController: no compliance gate in this scene; starting play");
    startGame();
    return;
  }
  RemoteConfig& config = RemoteConfig::Instance();
  eng::Ref<LoadingController> self(this);
  gate->DoProgress2(config.isForceShiming != 0, config.fangjia, config.shimingCity, [self] {
    if (LoadingController* c = self.get()) c->startGame();
  });
}

void LoadingController::startGame() {
  // A repeated answer from the gate stops here, so the scene is loaded once.
  if (gatePassed_) return;
  gatePassed_ = true;
  shown_ = 1;
  update();
  if (AdsManager* ads = AdsManager::Instance()) ads->check();
  // The first level after start-up loads directly; only later changes go through the cover.
  engine().scenes().loadScene(LevelManager::playableScene(LevelManager::currentLevelSceneName()));
}

// Adds the three shares, each scaled by a fraction from 0 to 1. With the timer done, the download
// 2 seconds into its 4 and no gate yet, that is 0.3 + 0.5 * 0.45 = 0.525.
float LoadingController::target() const {
  if (gatePassed_) return 1;
  double real = engine().time().realtimeSinceStartup() - startReal_;
  double game = engine().time().time() - startGame_;
  float timer = static_cast<float>(std::min(1.0, game / kMinimumSeconds));
  // Creeps toward (never reaches) its end while the answer is awaited.
  float download = downloadDone_
                       ? 1.0f
                       : static_cast<float>(0.9 * std::min(1.0, real / kDownloadTimeoutSeconds));
  float gate = 0;
  if (gateStarted_) {
    double waited = engine().time().realtimeSinceStartup() - gateStartReal_;
    // Rises fast, then flattens toward 0.6, as the gate's length is not known: after 2 seconds it
    // is about 0.38. The last part of the bar is kept for startGame().
    gate = static_cast<float>(0.6 * (1 - std::exp(-waited / 2)));
  }
  return kTimerShare * timer + kDownloadShare * download + kGateShare * gate;
}

void LoadingController::update() {
  float t = target();
  float dt = engine().time().unscaledDeltaTime();
  // Moves only forward, by part of the gap each frame: with dt 0.02, a gap of 0.5 closes by 0.1.
  // The 0.002 minimum step lets the bar arrive, and the outer min keeps it from passing the
  // target.
  if (t > shown_)
    shown_ = std::min(t, shown_ + std::max(0.002f, (t - shown_) * std::min(1.0f, dt * 10)));
  if (gatePassed_) shown_ = 1;
  if (eng::Image* bar = progressBar.get()) bar->setFillAmount(shown_);
  if (eng::Text* label = progressText.get())
    label->setText(std::to_string(static_cast<int>(std::floor(shown_ * 100))) + "%");
}
