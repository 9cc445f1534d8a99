/*
 * Initialises analytics in awake, then has start set a timer of kDelay seconds whose callback,
 * goLoading, asks for the next scene.
 */
#include "game/level_play/splash.h"

#include "engine/core/engine.h"
#include "sdk/analytics/game_analytics.h"

void Splash::describe(eng::Fields<Splash>& f) {
  f.method("goLoading", &Splash::goLoading);
}

void Splash::awake() {
  sdk::GameAnalytics::initialize();
}

void Splash::start() {
  engine().timers().after(
      kDelay, [this] { goLoading(); }, this);
}

void Splash::goLoading() {
  engine().scenes().loadScene("Loading");
}
