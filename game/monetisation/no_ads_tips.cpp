/*
 * Plays the notice's animation on request and keeps the latest one reachable through Instance.
 */
#include "game/monetisation/no_ads_tips.h"

#include "engine/core/log.h"

eng::Ref<NoAdsTips> NoAdsTips::instance_;

void NoAdsTips::describe(eng::Fields<NoAdsTips>& f) {
  f.method("show", &NoAdsTips::show);
}

void NoAdsTips::awake() {
  instance_.reset(this);
  animator.reset(getComponent<eng::Animator>());
}

void NoAdsTips::onDestroy() {
  // An older tip destroyed late must not clear a newer one's registration.
  if (instance_.raw() == this) instance_.reset();
}

void NoAdsTips::show() {
  ++shown;
  if (eng::Animator* a = animator.get()) {
    a->setTrigger("show");
  } else {
    eng::logError("kvt NoAdsTips: no animator to show the tip");
  }
}
