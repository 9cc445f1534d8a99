/*
 * Runs one shooting scene: awake publishes the controller, then start finds the hero and creates
 * the gun tool. Pointer events go to that tool until the hero holds a gun, and to the hero from
 * then on. Each enemy's death leads to onEnemyDead, which starts a timer once none is left alive;
 * if the hero survives the wait, advance reports the win and goes on through onSkip, the same path
 * as the skip button. The static levelIndex carries the position in the run from scene to scene.
 */
#include "game/level_play/game_controller_for_video_shoot.h"

#include "engine/core/engine.h"
#include "game/actors/enemy2.h"
#include "game/actors/man_shoot.h"
#include "game/level_play/game_controller_for_video.h"
#include "game/tools/hand.h"

eng::Ref<GameControllerForVideoShoot> GameControllerForVideoShoot::instance_;

void GameControllerForVideoShoot::describe(eng::Fields<GameControllerForVideoShoot>& f) {
  f.base<BaseController>();
  f.field("handBtn", &GameControllerForVideoShoot::handBtn);
  f.method("changeHand", &GameControllerForVideoShoot::changeHand);
  f.method("onPointerDown", &GameControllerForVideoShoot::onPointerDown);
  f.method("onDrag", &GameControllerForVideoShoot::onDrag);
  f.method("onPointerUp", &GameControllerForVideoShoot::onPointerUp);
  f.method("onReplay", &GameControllerForVideoShoot::onReplay);
  f.method("onSkip", &GameControllerForVideoShoot::onSkip);
}

void GameControllerForVideoShoot::awake() {
  BaseController::awake();
  instance_.reset(this);
}

void GameControllerForVideoShoot::onDestroy() {
  // A newer controller may have registered itself in awake before this one goes, and its entry
  // must stay.
  if (instance_.raw() == this) instance_.reset();
}

void GameControllerForVideoShoot::start() {
  manShoot.reset(engine().findObjectOfType<ManShoot>());
  hand.reset(GameControllerForVideo::makeTool(engine(), "Hand/HandGun"));
  for (auto& b : handBtn)
    if (HandBtnStatus* btn = b.get()) btn->updateStatus();
}

void GameControllerForVideoShoot::changeHand(std::string /*handStr*/) {}

bool GameControllerForVideoShoot::heroArmed() const {
  const ManShoot* m = manShoot.get();
  return m && m->hasGun();
}

bool GameControllerForVideoShoot::heroAlive() const {
  const ManShoot* m = manShoot.get();
  return m && !m->isDead;
}

// All three pointer handlers ask heroArmed afresh, so a press begun with the tool can end as a
// shot if the hero gets his gun in between.
void GameControllerForVideoShoot::onPointerDown() {
  if (heroArmed()) {
    manShoot->onTouch();
  } else if (Hand* h = hand.get()) {
    h->onPointerDown();
  }
}

void GameControllerForVideoShoot::onDrag() {
  if (heroArmed()) {
    manShoot->onTouch();
  } else if (Hand* h = hand.get()) {
    h->onDrag();
  }
}

void GameControllerForVideoShoot::onPointerUp() {
  if (heroArmed()) {
    manShoot->shoot();
  } else if (Hand* h = hand.get()) {
    h->onPointerUp();
  }
}

void GameControllerForVideoShoot::onReplay() {
  GameControllerForVideo::loadThroughCover(engine(), engine().scenes().activeSceneName());
}

std::string GameControllerForVideoShoot::nextSceneName() {
  // The remainder wraps the run: levelIndex 5 gives ForVideoShoot6, and 6 gives ForVideoShoot1
  // again.
  return "ForVideoShoot" + std::to_string(levels[static_cast<size_t>(levelIndex) % levels.size()]);
}

void GameControllerForVideoShoot::onSkip() {
  // The index moves first because nextSceneName reads it as it stands.
  ++levelIndex;
  GameControllerForVideo::loadThroughCover(engine(), nextSceneName());
}

void GameControllerForVideoShoot::onEnemyDead() {
  // The dying enemy must already have isDead set when it calls, or it would count as alive here.
  for (const Enemy2* e : engine().findObjectsOfType<Enemy2>())
    if (!e->isDead) return;
  if (!heroAlive()) return;
  // Two enemies can fall in one step; the run moves on once.
  if (advanceTimer_.pending()) return;
  advanceTimer_ = engine().timers().after(
      kAdvanceDelay,
      [this] {
        // The hero can still die during the delay, so he is checked again.
        if (heroAlive()) advance();
      },
      this);
}

void GameControllerForVideoShoot::advance() {
  GameControllerForVideo::reportOutcome(engine(), "win");
  onSkip();
}
