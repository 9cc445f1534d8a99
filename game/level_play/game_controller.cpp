#include "game/level_play/game_controller.h"

#include <cctype>
#include <cmath>

#include "engine/assets/instantiate.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/input.h"
#include "engine/render/camera.h"
#include "game/actors/door.h"
#include "game/actors/man.h"
#include "game/data/pref_manager.h"
#include "game/data/util.h"
#include "game/level_play/level_manager.h"
#include "game/level_play/scene_anim_cover_manager.h"
#include "game/localization/localization_manager.h"
#include "game/monetisation/ads_manager.h"
#include "game/monetisation/no_ads_tips.h"
#include "game/startup/analytics_imp.h"
#include "game/tools/hand.h"
#include "game/ui/dialog_controller.h"
#include "game/ui/dialogs/dialog_win.h"
#include "game/ui/message_manager.h"
#include "game/ui/no_internet_tips.h"
#include "sdk/analytics/game_analytics.h"

eng::Ref<GameController> GameController::instance_;

namespace {

using Status = sdk::GameAnalytics::ProgressionStatus;

// Both sent with the video request and compared in onVideoReward, so the two uses have to stay the
// same string.
constexpr const char* kSkipPlacement = "skiprv";
constexpr const char* kLevelInterstitial = "level";
constexpr int kDebugClicksBeforeWindow = 9;

// Searching backwards from position 0 can only match at the very start, which makes this a prefix
// test.
bool isBonusSceneName(const std::string& name) {
  return name.rfind("Bonus", 0) == 0;
}

// The stored level counts from 0. With 4 stored, the app event carries 5 while the progression
// event carries "level004".
void levelEvent(const char* name, Status status) {
  const int level = PrefManager::getCurrentLevel();
  AnalyticsImp::LogAppEvent(name, {{"level", level + 1}});
  sdk::GameAnalytics::addProgressionEvent(status, GameController::GetGALevelIndex(level));
}

void showOverCurrent(DialogType type) {
  if (DialogController* dc = DialogController::instance()) {
    dc->ShowDialog(type, DialogShow::OVER_CURRENT, "");
  } else {
    eng::logError("kvt GameController: no dialog controller for the {} dialog",
                  dialogTypeName(type));
  }
}

// Replaces `old` by a copy of the prefab in the same place; null when the prefab is missing,
// and then the old object stays.
eng::GameObject* replaceWith(eng::Engine& engine, eng::GameObject& old, const std::string& path) {
  eng::PrefabRef prefab = eng::loadPrefab(engine, path);
  if (!prefab) {
    eng::logError("kvt GameController: no skin asset {}; keeping {}", path, old.name());
    return nullptr;
  }
  eng::Transform& t = old.transform();
  eng::GameObject* parent = t.parent() ? &t.parent()->gameObject() : nullptr;
  eng::GameObject* made = eng::instantiate(engine, prefab, t.position(), t.rotation(), parent);
  // Instantiation takes only position, rotation and parent, so the scale is copied separately.
  if (made) made->transform().setLocalScale(t.localScale());
  return made;
}

}  // namespace

void GameController::describe(eng::Fields<GameController>& f) {
  f.base<BaseController>();
  f.field("handBtn", &GameController::handBtn);
  f.field("handDraw", &GameController::handDraw);
  f.field("levelTxt", &GameController::levelTxt);
  f.field("SkipAdsIcon", &GameController::SkipAdsIcon);
  f.field("hintObj", &GameController::hintObj);
  f.field("handRest", &GameController::handRest);
  f.method("clickChangeHand", &GameController::clickChangeHand);
  f.method("onPointerDown", &GameController::onPointerDown);
  f.method("onDrag", &GameController::onDrag);
  f.method("onPointerUp", &GameController::onPointerUp);
  f.method("onSkipClick", &GameController::onSkipClick);
  f.method("onReplay", &GameController::onReplay);
  f.method("onDebugBtnClick", &GameController::onDebugBtnClick);
  f.method("checkPromotion", &GameController::checkPromotion);
}

void GameController::resetStaticsForTests() {
  isNewSkillOpen = false;
  showHintObj = false;
  isBonus = false;
}

void GameController::awake() {
  BaseController::awake();
  instance_.reset(this);
  if (AdsManager* ads = AdsManager::Instance())
    ads->onRewardVideoComplete.add(this, &GameController::onVideoReward);
  MessageManager::instance().Subscribe(MessageManager::Event::BRUSH_CHANGE, this,
                                       &GameController::onManChanged);
}

void GameController::onDestroy() {
  if (AdsManager* ads = AdsManager::existing())
    ads->onRewardVideoComplete.remove(this, &GameController::onVideoReward);
  MessageManager::instance().Unsubscribe(MessageManager::Event::BRUSH_CHANGE, this,
                                         &GameController::onManChanged);
  // A newer controller may already have registered itself in awake; the check keeps this one's
  // destruction from clearing that entry.
  if (instance_.raw() == this) instance_.reset();
}

bool GameController::inBonusScene() const {
  return isBonusSceneName(engine().scenes().activeSceneName());
}

void GameController::start() {
  if (!isNewSkillOpen)
    if (auto* draw = handDraw.get()) draw->setActive(false);
  // The hint is hidden unless the fail screen's replay asked for it.
  if (auto* hint = hintObj.get()) hint->setActive(showHintObj);
  // The request is used up here, so the next start hides the hint unless it is asked for again.
  showHintObj = false;

  // Comes before checkHandUnlock, whose callback may replace this default tool with another one.
  changeHand(HandManager::HandType::MOVE);

  auto& texts = LocalizationManager::Instance();
  if (inBonusScene()) {
    if (auto* txt = levelTxt.get()) txt->setText(texts.getLocalizeString("bonus"));
    // isBonus still holds the value of the previous start. The dialog therefore appears on
    // entering a bonus scene from a normal level, but not when the bonus scene is replayed.
    if (!isBonus) showOverCurrent(DialogType::Bonus);
    isBonus = true;
  } else {
    HandManager::checkHandUnlock([this](HandManager::HandType t) { changeHand(t); });
    isBonus = false;
    const int level = PrefManager::getCurrentLevel();
    if (auto* txt = levelTxt.get()) txt->setText(texts.getLocalizeStringFormat("level", level + 1));
    levelEvent("Level_Started", Status::Start);
    // Normal levels offer the promotion once, after their first frame is on screen.
    if (engine().scenes().activeSceneName().starts_with("Level"))
      startRoutine("promotion", checkPromotionAfterFirstFrame());
  }

  for (auto& b : handBtn)
    if (auto* btn = b.get()) btn->updateStatus();
  onManChanged();
  // Relies on isBonus having been updated above. The icon is hidden in bonus scenes because
  // skipping there needs no video.
  if (auto* icon = SkipAdsIcon.get()) icon->setActive(!isBonus);
  if (AdsManager* ads = AdsManager::Instance()) ads->showBanner();
}

void GameController::changeHand(HandManager::HandType handType) {
  if (Hand* old = hand.get()) old->gameObject().destroy();
  hand.reset();
  const std::string path = std::string("Hand/Hand") + HandManager::handTypeName(handType);
  if (eng::GameObject* made = eng::instantiatePrefab(engine(), path)) {
    if (eng::GameObject* rest = handRest.get())
      made->transform().setPosition(rest->transform().position());
    hand.reset(made->getComponent<Hand>());
    if (!hand) eng::logError("kvt GameController: {} carries no tool", path);
  }
  currentHandType = handType;
  for (auto& b : handBtn)
    if (auto* btn = b.get()) btn->setSelected(btn->type == handType);
}

void GameController::clickChangeHand(const std::string& handStr) {
  std::string upper = handStr;
  // toupper is undefined for negative values other than EOF, so the char goes through unsigned
  // char first.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  HandManager::HandType type;
  if (!HandManager::parseHandType(upper, type)) {
    eng::logError("kvt GameController: '{}' names no tool", handStr);
    return;
  }
  changeHand(type);
}

void GameController::onPointerDown() {
  if (Hand* h = hand.get()) h->onPointerDown();
  if (auto* hint = hintObj.get()) hint->setActive(false);
}

void GameController::onDrag() {
  if (Hand* h = hand.get()) h->onDrag();
}

void GameController::onPointerUp() {
  if (Hand* h = hand.get()) h->onPointerUp();
}

eng::Vec3 GameController::getRealTouchPos() {
  eng::Engine* engine = eng::Engine::current();
  if (!engine) return {};
  eng::Camera* camera = eng::Camera::main(*engine);
  eng::Input* input = engine->module<eng::Input>();
  if (!camera || !input) return {};
  eng::Ray ray = camera->screenPointToRay(input->pointerPosition());
  // A ray along the plane never meets it; keep the point under the camera then.
  if (std::fabs(ray.direction.z) < 1e-6f) return {ray.origin.x, ray.origin.y, Depth};
  // Scales the ray to reach the plane: with origin z -10, direction z 0.5 and Depth 0 the factor
  // is 20, and origin plus 20 times the direction has z 0.
  return ray.origin + ray.direction * ((Depth - ray.origin.z) / ray.direction.z);
}

eng::Vec3 GameController::getTouchPos(bool /*fromOnDown*/) {
  return getRealTouchPos();
}

// Leaving a bonus scene is free. Elsewhere the level changes only when the reward arrives in
// onVideoReward. Without a ready video the offline tip is tried first, then the no-video tip;
// showIfOffline both tests and shows, which is why its branch is empty.
void GameController::onSkipClick() {
  if (isBonus) {
    LevelManager::Instance().goToCurrentLevel(false);
    return;
  }
  AdsManager* ads = AdsManager::Instance();
  if (ads && ads->isRewardVideoReady()) {
    ads->showRewardVideo(kSkipPlacement);
  } else if (NoInternetTips::showIfOffline()) {
  } else if (NoAdsTips* tip = NoAdsTips::Instance()) {
    tip->show();
  } else {
    eng::logError("kvt GameController: no video and no no-video tip in this scene");
  }
}

void GameController::onVideoReward(std::string videoFrom) {
  // The event also reports videos from other placements, which must not advance the level.
  if (videoFrom != kSkipPlacement) return;
  // Stored before the jump, because goToCurrentLevel is not told which level to open.
  PrefManager::setCurrentLevel(PrefManager::getCurrentLevel() + 1);
  LevelManager::Instance().goToCurrentLevel(true);
}

void GameController::onReplay() {
  const std::string scene = engine().scenes().activeSceneName();
  if (SceneAnimCoverManager* cover = SceneAnimCoverManager::Instance()) {
    cover->LoadScene(scene);
  } else {
    eng::logError("kvt GameController: no scene cover; reloading {} directly", scene);
    engine().scenes().loadScene(scene);
  }
  if (AdsManager* ads = AdsManager::Instance()) ads->showInterstitial(kLevelInterstitial);
}

void GameController::onWin() {
  if (isOver) return;
  // Set before any reporting, so a second win or a late fail in the same attempt returns at the
  // check above and is not counted.
  isOver = true;
  if (!inBonusScene()) {
    levelEvent("Level_Complete", Status::Complete);
    // The level-count alternative of the interstitial pacing counts wins of normal levels.
    if (AdsManager* ads = AdsManager::Instance()) ads->onLevelWon();
  }
  auto& report = engine().runReport();
  report.outcome = "win";
  report.coins = bonusCoinCount;
  // Only a headless run is asked to stop; with a display the game goes on to the dialog.
  report.stop = engine().headless();

  DialogController* dc = DialogController::instance();
  if (!dc) {
    eng::logError("kvt GameController: no dialog controller for the Win dialog");
    return;
  }
  // The dialog is fetched first and shown last, so that it has its coin count before it opens.
  Dialog* dialog = dc->GetDialog(DialogType::Win, "");
  if (!dialog) return;
  if (auto* win = dynamic_cast<DialogWin*>(dialog)) {
    win->bonusCoinCount = bonusCoinCount;
  } else {
    eng::logError("kvt GameController: the Win dialog template carries no DialogWin");
  }
  dc->ShowDialog(dialog, DialogShow::OVER_CURRENT);
}

void GameController::onFail() {
  if (isOver) return;
  isOver = true;
  if (!inBonusScene()) levelEvent("Level_Failed", Status::Fail);
  auto& report = engine().runReport();
  report.outcome = "fail";
  report.coins = bonusCoinCount;
  report.stop = engine().headless();
  showOverCurrent(DialogType::Fail);
}

// Called from start and again on each BRUSH_CHANGE. The brush id is appended to the asset path, so
// brush "3" looks for Man/Man3 and Man/Door3. Hero and door are swapped independently: if one
// asset is missing, that object stays while the other can still change.
void GameController::onManChanged() {
  if (isOver) return;
  eng::Engine& e = engine();
  const std::string brush = PrefManager::getCurrentBrush();
  if (Man* oldMan = e.findObjectOfType<Man>()) {
    if (eng::GameObject* made = replaceWith(e, oldMan->gameObject(), "Man/Man" + brush)) {
      if (Man* newMan = made->getComponent<Man>()) {
        // Has to happen while the old hero still exists, so that the new one carries on from its
        // state.
        newMan->copyStatusFromOther(oldMan);
      } else {
        eng::logError("kvt GameController: Man/Man{} carries no Man", brush);
      }
      oldMan->gameObject().destroy();
    }
  }
  if (Door* oldDoor = e.findObjectOfType<Door>()) {
    if (replaceWith(e, oldDoor->gameObject(), "Man/Door" + brush)) oldDoor->gameObject().destroy();
  }
}

eng::Routine GameController::checkPromotionAfterFirstFrame() {
  // Waits one frame, so start has finished before the promotion can open over the level.
  co_await eng::nextFrame();
  checkPromotion();
}

void GameController::checkPromotion() {
  if (PrefManager::isIAPPackPurchased()) return;
  const int level = PrefManager::getCurrentLevel();
  const int installDay = PrefManager::getUserInstallTime();
  const int lastDay = PrefManager::getLastPromotionShowTime();
  const int today = Util::GetCurrentTimeInDays();
  bool show = false;
  // On the install day the offer needs stored level 10, shown to the player as 11, and no showing
  // stored for that day. On later days an older stored day is enough: last shown on 100, today
  // 101, so it opens. This method only reads the stored day.
  if (today == installDay) {
    show = level >= 10 && installDay > lastDay;
  } else {
    show = today > lastDay;
  }
  if (show) showOverCurrent(DialogType::promotion);
}

void GameController::onDebugBtnClick() {
  ++debugClickCount;
  // The count is raised before the test, so the tenth click opens the window, and so does each
  // later one in the same attempt.
  if (debugClickCount > kDebugClicksBeforeWindow) showOverCurrent(DialogType::DebugWindow);
}

// 7 gives "level007", 42 gives "level042" and 123 gives "level123"; longer numbers are not cut.
std::string GameController::GetGALevelIndex(int lvelIndex) {
  if (lvelIndex <= 9) return "level00" + std::to_string(lvelIndex);
  if (lvelIndex <= 99) return "level0" + std::to_string(lvelIndex);
  return "level" + std::to_string(lvelIndex);
}
