#pragma once
// The button that leads to the skin screen; it advertises itself ("show") while a draw is
// affordable and something is left to draw, and calms down ("hide") otherwise.
#include "engine/anim/animator.h"
#include "engine/assets/fields.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

class SkinEntranse : public eng::Component {
 public:
  SkinEntranse() { setHooks(0); }
  static void describe(eng::Fields<SkinEntranse>& f);

  void awake() override;
  void start() override;
  void onDestroy() override;
  void onCoinUpdate();

  eng::Ref<eng::Animator> animator;
  bool showing = false;  // the trigger fired last was "show"
};
