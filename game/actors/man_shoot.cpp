/*
 * Turns touches into a hand position, an aiming line and finally a shot. start measures the arm,
 * onTouch uses that length and stores the aim in lastDir, and shoot fires along it, so a shot
 * needs a touch before it. Die sets isDead, which blocks both.
 */
#include "game/actors/man_shoot.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "game/level_play/game_controller.h"
#include "game/level_play/game_controller_for_video.h"
#include "game/level_play/scene_anim_cover_manager.h"
#include "sdk/ik/arm_ik.h"

void ManShoot::describe(eng::Fields<ManShoot>& f) {
  f.field("shoulderTransform", &ManShoot::shoulderTransform);
  f.field("handTransform", &ManShoot::handTransform);
  f.field("handGun", &ManShoot::handGun);
  f.field("blood", &ManShoot::blood);
  f.field("getGunEffect", &ManShoot::getGunEffect);
}

void ManShoot::awake() {
  animator.reset(getComponent<eng::Animator>());
  if (gun* g = handGun.get()) g->gameObject().setActive(false);
}

// The arm's length is measured once, in the starting pose, before any touch moves the hand.
// Without a hand it stays 0.
void ManShoot::start() {
  eng::GameObject* h = handTransform.get();
  if (h) handShoulderDis = eng::distance(shoulderPos(), h->transform().position());
}

eng::Vec3 ManShoot::shoulderPos() const {
  eng::GameObject* s = shoulderTransform.get();
  return s ? s->transform().position() : transform().position();
}

// A gun under an inactive parent counts as missing, even if its own object is active.
bool ManShoot::hasGun() const {
  gun* g = handGun.get();
  return g && g->gameObject().activeInHierarchy();
}

void ManShoot::haveGun() {
  if (gun* g = handGun.get()) g->gameObject().setActive(true);
  if (eng::GameObject* e = getGunEffect.get()) e->setActive(true);
}

// With the shoulder at (0, 1, 0), the touch at (3, 5, 0) and an arm of 0.5, dir is (0.6, 0.8, 0):
// the hand goes to (0.3, 1.4, 0) and the line ends at (30, 41, 0).
void ManShoot::onTouch() {
  if (isDead) return;
  eng::Vec3 s = shoulderPos();
  eng::Vec3 d = GameController::getRealTouchPos() - s;
  eng::Vec3 dir = d.normalized();
  eng::GameObject* h = handTransform.get();
  if (h) {
    h->transform().setPosition(s + dir * handShoulderDis);
    // The gun in the hand looks where it will fire.
    if (d.length() > 1e-6f) h->transform().lookAt(s + dir * kAimLineLength, eng::Vec3::up());
  }
  // Kept at full length, not normalized, so the gun receives the finger's distance as well as the
  // direction.
  lastDir = d;
  if (gun* g = handGun.get()) {
    g->setLineVisibility(true);
    g->updateLine(h ? h->transform().position() : s, s + dir * kAimLineLength);
  }
}

void ManShoot::shoot() {
  if (isDead) return;
  gun* g = handGun.get();
  if (!g) return;
  g->setLineVisibility(false);
  eng::GameObject* h = handTransform.get();
  g->shoot(h ? h->transform().position() : shoulderPos(), lastDir);
}

void ManShoot::Die() {
  isDead = true;
  if (eng::GameObject* b = blood.get()) b->setActive(true);
  if (eng::Animator* a = animator.get()) a->setEnabled(false);
  // Disabled along with the animator, so that neither goes on posing the dead hero's arm.
  if (auto* ik = getComponent<sdk::ArmIK>()) ik->setEnabled(false);
  if (gun* g = handGun.get()) g->setLineVisibility(false);
  GameControllerForVideo::reportOutcome(engine(), "fail");
  engine().timers().after(
      kReloadDelay,
      [this] {
        // The scene name is read when the timer fires, so the scene active at that moment is
        // loaded.
        if (SceneAnimCoverManager* cover = SceneAnimCoverManager::Instance())
          cover->LoadScene(engine().scenes().activeSceneName());
      },
      this);
}
