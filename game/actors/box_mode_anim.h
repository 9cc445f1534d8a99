#pragma once
// Sits on the object whose animation clip drives a box video scene; the clip's last event
// calls onAnimFinish (the hero collapses) or onAnimFinish2 (the hero wins at his door).
// In a box scene the scale tool counts as unlocked from then on.
#include "engine/assets/fields.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/actors/man_box.h"

class BoxModeAnim : public eng::Component {
 public:
  BoxModeAnim() { setHooks(0); }
  static void describe(eng::Fields<BoxModeAnim>& f);

  void awake() override;
  void onAnimFinish();
  void onAnimFinish2();

  eng::Ref<ManBox> manBox;
};
