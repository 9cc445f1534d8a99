#pragma once
// Destroys its object `time` seconds after it first becomes active (real time when
// inDependenceTimeScale, so it still ends under a frozen game).
#include "engine/assets/fields.h"
#include "engine/core/component.h"

class DestroyOnTime : public eng::Component {
 public:
  DestroyOnTime() { setHooks(0); }
  static void describe(eng::Fields<DestroyOnTime>& f);
  void awake() override;

  float time = 1.0f;
  bool inDependenceTimeScale = false;
};

// Deactivates its object `time` seconds after every activation; re-activating restarts the
// wait from zero.
class DisableOnTime : public eng::Component {
 public:
  DisableOnTime() { setHooks(0); }
  static void describe(eng::Fields<DisableOnTime>& f);
  void onEnable() override;
  void onDisable() override;

  float time = 1.0f;
  bool inDependenceTimeScale = false;
};
