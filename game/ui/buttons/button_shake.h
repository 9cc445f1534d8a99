#pragma once
// Makes its object pulse (squeeze, overshoot, settle) after `delay` and then every 2.267 s,
// all in real time, for as long as it lives.
#include "engine/assets/fields.h"
#include "engine/core/component.h"
#include "engine/core/routine.h"

class ButtonShake : public eng::Component {
 public:
  ButtonShake() { setHooks(0); }
  static void describe(eng::Fields<ButtonShake>& f);

  void start() override;
  void shakeRewardBtn();
  eng::Routine realShakeRewardBtn();

  float delay = 0;
  int pulses = 0;  // squeezes started, for tests
};
