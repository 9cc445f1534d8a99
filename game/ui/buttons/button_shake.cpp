/*
 * Runs as a chain of timers and routines: the start timer launches a routine, and the routine's
 * last step sets the timer that launches the next one.
 */
#include "game/ui/buttons/button_shake.h"

#include "engine/core/engine.h"
#include "engine/core/tween.h"

void ButtonShake::describe(eng::Fields<ButtonShake>& f) {
  f.field("delay", &ButtonShake::delay);
}

void ButtonShake::start() {
  engine().timers().after(
      delay, [this] { shakeRewardBtn(); }, this, eng::TimeMode::Real);
}

void ButtonShake::shakeRewardBtn() {
  startRoutine("shake", realShakeRewardBtn());
}

// Each wait is as long as the tween before it, so a scale change starts only once the previous one
// has had its time.
eng::Routine ButtonShake::realShakeRewardBtn() {
  ++pulses;
  auto& tweens = engine().tweens();
  tweens.scale(transform(), 0.8f, 0.1).setRealTime();
  co_await eng::waitRealSeconds(0.1);
  tweens.scale(transform(), 1.1f, 0.1).setRealTime();
  co_await eng::waitRealSeconds(0.1);
  tweens.scale(transform(), 1.0f, 0.067).setRealTime();
  co_await eng::waitRealSeconds(0.067);
  engine().timers().after(
      2, [this] { shakeRewardBtn(); }, this, eng::TimeMode::Real);
}
